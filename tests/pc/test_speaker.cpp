// The speaker: timer channel 2 and port 61h, the tone log and the front
// end's notifications.
#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"

namespace {

using namespace pc;

struct RecordingFrontEnd : VirtualFrontEnd {
    struct Change {
        bool on;
        double hz;
        uint64_t at;
    };
    std::vector<Change> changes;
    void speaker_changed(bool on, double hz) override { changes.push_back({on, hz, now}); }
};

RecordingFrontEnd recorder;

class SpeakerTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_machine(MachineConfig{});
        recorder.now = 0;
        recorder.changes.clear();
        set_front_end(&recorder);
    }
    void TearDown() override { set_front_end(nullptr); }

    // The program's tone: gate and data on, channel 2 square wave with the
    // divisor, a busy loop, gate and data off keeping the other bits.
    static void play_tone(uint16_t divisor, uint32_t units) {
        cpu.out(0x61, cpu.in(0x61) | 3);
        cpu.out(0x43, 0xB6);
        cpu.out(0x42, static_cast<uint8_t>(divisor));
        cpu.out(0x42, static_cast<uint8_t>(divisor >> 8));
        cpu.busy_loop(units * 6500);
        cpu.out(0x61, cpu.in(0x61) & ~3);
    }
};

TEST_F(SpeakerTest, Port61ReadsBackWhatWasWritten) {
    for (uint8_t v : {uint8_t(0x00), uint8_t(0x4C), uint8_t(0xFC), uint8_t(0x30)}) {
        cpu.out(0x61, v);
        EXPECT_EQ(cpu.in(0x61), v);
        cpu.out(0x61, cpu.in(0x61) | 3);
        EXPECT_EQ(cpu.in(0x61), v | 3);
        EXPECT_TRUE(speaker.sounding());
        cpu.out(0x61, cpu.in(0x61) & ~3);
        EXPECT_EQ(cpu.in(0x61), v & ~3);  // other bits kept
        EXPECT_FALSE(speaker.sounding());
    }
}

TEST_F(SpeakerTest, TonesAreLogged) {
    struct Tone {
        uint16_t divisor;
        uint32_t units;
    };
    const Tone tones[] = {{0x400, 1}, {0x600, 1}, {0x700, 5}, {0xC00, 5}};
    for (const Tone& t : tones) play_tone(t.divisor, t.units);
    ASSERT_EQ(speaker.log_count, 4);
    uint64_t previous_end = 0;
    for (int i = 0; i < 4; ++i) {
        const ToneLogEntry& e = speaker.log[i];
        EXPECT_EQ(e.divisor, tones[i].divisor);
        // The busy loop plus the window of the closing port accesses.
        const uint64_t loop = uint64_t(tones[i].units) * 6500 * BUSY_LOOP_ITERATION_NS;
        EXPECT_GE(e.duration_ns, loop);
        EXPECT_LE(e.duration_ns, loop + 10 * WINDOW_QUANTUM_NS);
        EXPECT_GE(e.start_ns, previous_end);
        previous_end = e.start_ns + e.duration_ns;
    }
    EXPECT_NEAR(speaker.log[0].frequency_hz(), 1165.2, 0.1);
    EXPECT_NEAR(speaker.log[0].duration_ns / 1e6, 26.0, 0.1);  // one tone unit
}

TEST_F(SpeakerTest, FrontEndHearsEveryChange) {
    play_tone(0x400, 1);
    ASSERT_EQ(recorder.changes.size(), 2u);
    EXPECT_TRUE(recorder.changes[0].on);
    EXPECT_FALSE(recorder.changes[1].on);
    EXPECT_EQ(recorder.changes[1].at - recorder.changes[0].at, speaker.log[0].duration_ns);

    // A new divisor while sounding: the old tone ends, the new one is heard.
    recorder.changes.clear();
    cpu.out(0x43, 0xB6);
    cpu.out(0x42, 0x00);
    cpu.out(0x42, 0x0A);
    cpu.out(0x61, 3);
    cpu.busy_loop(100);
    cpu.out(0x42, 0x00);
    cpu.out(0x42, 0x09);
    cpu.busy_loop(100);
    cpu.out(0x61, 0);
    ASSERT_EQ(recorder.changes.size(), 3u);
    EXPECT_NEAR(recorder.changes[0].hz, 1193182.0 / 0xA00, 0.01);
    EXPECT_NEAR(recorder.changes[1].hz, 1193182.0 / 0x900, 0.01);
    EXPECT_FALSE(recorder.changes[2].on);
    ASSERT_EQ(speaker.log_count, 3);
    EXPECT_EQ(speaker.log[1].divisor, 0xA00);
    EXPECT_EQ(speaker.log[2].divisor, 0x900);
}

TEST_F(SpeakerTest, OnlyGateAndDataTogetherSound) {
    cpu.out(0x43, 0xB6);
    cpu.out(0x42, 0x00);
    cpu.out(0x42, 0x04);
    cpu.out(0x61, 1);  // gate only
    cpu.out(0x61, 2);  // data only
    cpu.out(0x61, 0);
    EXPECT_EQ(speaker.log_count, 0);
    EXPECT_TRUE(recorder.changes.empty());
    // Channel 0 programming does not touch the speaker's divisor.
    cpu.out(0x43, 0x36);
    cpu.out(0x40, 0x12);
    EXPECT_EQ(speaker.divisor(), 0x400);
}

} // namespace
