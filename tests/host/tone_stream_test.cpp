// The speaker's tones through the stream that feeds the sound device: the
// device's calls are simulated at given times (steady, jittered, filling
// its queue at the start, stalled, faster than the clock, opened late), the
// speaker's changes are handed over as the front end hands them (each
// before the first call after it), and the samples played are read back
// as runs of tone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/tone_stream.h"

namespace {

constexpr int RATE = 48000;
constexpr int BUFFER = 480;                    // 10 ms
constexpr uint64_t BUFFER_NS = 10000000;
constexpr uint64_t MS = 1000000;
constexpr uint64_t US = 1000;
constexpr uint64_t T0 = 1000 * MS;             // the device's first call
constexpr int64_t SAMPLE_NS = 1000000000 / RATE + 1;

struct Change {
    uint64_t at_ns;
    bool on;
    double hz;
};

struct Tone {
    uint64_t start_ns, length_ns;
    double hz;
};

struct Tune {
    std::string name;
    std::vector<Change> changes;
    std::vector<Tone> tones;  // as they should be heard
};

// Tones one after another: each is {start after the previous one's end (the
// first: after T0), length, frequency}.
Tune tones(const std::string& name, std::vector<Tone> spaced) {
    Tune t{name, {}, {}};
    uint64_t at = T0;
    for (const Tone& s : spaced) {
        at += s.start_ns;
        t.changes.push_back({at, true, s.hz});
        t.changes.push_back({at + s.length_ns, false, 0});
        t.tones.push_back({at, s.length_ns, s.hz});
        at += s.length_ns;
    }
    return t;
}

// The program's own way to sound a tone: gate on (the channel still holds
// the last divisor), the control word (the channel stops), the new count.
Tune reprogrammed_tone() {
    const uint64_t at = T0 + 33 * MS;
    Tune t{"reprogrammed", {}, {}};
    t.changes = {{at, true, 440}, {at + 3 * US, false, 0}, {at + 6 * US, true, 1165.2}, {at + 26 * MS, false, 0}};
    t.tones = {{at + 6 * US, 26 * MS - 6 * US, 1165.2}};
    return t;
}

struct Pattern {
    std::string name;
    std::function<uint64_t(int)> call_ns;  // the device's k-th call
    // How much faster than the clock the device asks for samples: a tone
    // lasts longer by as much as the device ran ahead during it.
    double pace;
    // How late a tone may be heard (0: not checked): a buffer, and the
    // spread of the device's calls about their steady pace.
    uint64_t delay_allowed_ns;
};

struct ToneRun {
    int64_t first, length;  // samples
    int flips;              // sign changes inside the run
};

struct Played {
    std::vector<int16_t> samples;
    std::vector<uint64_t> call_ns;
    std::vector<ToneRun> runs;
};

Played play(const Tune& tune, const Pattern& pattern, uint64_t opened_ns = T0) {
    host::ToneStream stream;
    stream.start(RATE);
    Played p;
    size_t next = 0;
    const uint64_t end = tune.changes.back().at_ns + 6 * BUFFER_NS;
    // A device opened later asks later: changes before its first call (the
    // one that opened it) are handed over before it.
    for (int k = 0; k < 100000; ++k) {
        const uint64_t now = pattern.call_ns(k) + (opened_ns - T0);
        if (now > end && stream.drained()) break;
        while (next < tune.changes.size() && tune.changes[next].at_ns <= now) {
            stream.change(tune.changes[next].at_ns, tune.changes[next].on, tune.changes[next].hz);
            ++next;
        }
        p.call_ns.push_back(now);
        p.samples.resize(p.samples.size() + BUFFER);
        stream.render(p.samples.data() + p.samples.size() - BUFFER, BUFFER, now);
    }
    EXPECT_TRUE(stream.drained());
    for (size_t i = 0; i < p.samples.size(); ++i) {
        if (p.samples[i] == 0) continue;
        if (i == 0 || p.samples[i - 1] == 0) p.runs.push_back({int64_t(i), 0, 0});
        ToneRun& r = p.runs.back();
        if (r.length > 0 && (p.samples[i] > 0) != (p.samples[i - 1] > 0)) ++r.flips;
        ++r.length;
    }
    return p;
}

// When the first sample of a run is heard: its buffer starts when the
// device asks for it.
uint64_t heard_ns(const Played& p, int64_t sample) {
    return p.call_ns[size_t(sample / BUFFER)] + uint64_t(sample % BUFFER) * 1000000000ull / RATE;
}

int64_t samples_of(uint64_t ns) { return int64_t(ns * RATE / 1000000000ull); }

std::vector<Tune> tunes() {
    return {
        tones("beep", {{33 * MS, 26 * MS, 1165.2}}),
        // Shorter than a buffer, 2 ms apart: neither lost nor merged.
        tones("two short tones", {{37 * MS, 3 * MS, 1165.2}, {2 * MS, 3 * MS, 776.8}}),
        // An error's two beeps.
        tones("double beep", {{33 * MS, 26 * MS, 1165.2}, {440 * MS, 26 * MS, 1165.2}}),
        // Notes 4 ms apart, none a whole buffer long.
        tones("notes", {{31 * MS, 7 * MS, 523.3},
                        {4 * MS, 7 * MS, 587.3},
                        {4 * MS, 7 * MS, 659.3},
                        {4 * MS, 7 * MS, 698.5},
                        {4 * MS, 7 * MS, 784.0},
                        {4 * MS, 7 * MS, 880.0}}),
        // A long tone.
        tones("long", {{36 * MS, 700 * MS, 300.0}}),
        reprogrammed_tone(),
    };
}

std::vector<Pattern> patterns() {
    const int64_t jitter[] = {4, 7, 0, 6, 8, 1, 3, 8, 0, 5};  // ms after the steady pace
    return {
        {"steady", [](int k) { return T0 + uint64_t(k) * BUFFER_NS; }, 1.0, BUFFER_NS},
        {"jittered", [jitter](int k) { return T0 + uint64_t(k) * BUFFER_NS + uint64_t(jitter[k % 10]) * MS; }, 1.0,
         BUFFER_NS + 8 * MS},
        // Three buffers at once to fill the device's queue, then one a buffer.
        {"filling its queue",
         [](int k) { return k < 3 ? T0 + uint64_t(k) * 50 * US : T0 + uint64_t(k - 2) * BUFFER_NS; }, 1.0, BUFFER_NS},
        // No call for 200 ms (the device's thread was not run), then steady
        // again: the tones after the stall are in time again.
        {"stalled", [](int k) { return T0 + uint64_t(k) * BUFFER_NS + (k < 10 ? 0 : 200 * MS); }, 1.0, BUFFER_NS},
        // SDL's dummy driver: a call every 9.5 ms for 10 ms of samples.
        {"faster than the clock", [](int k) { return T0 + uint64_t(k) * 9500 * US; }, 10.0 / 9.5, 0},
    };
}

} // namespace

// Every tone is played whole, at its frequency and apart from the next,
// whatever the device's calls; where the device keeps time, each is heard
// at most a buffer (and the spread of the device's calls) after it
// started, and where it calls steadily, exactly one buffer after, to the
// sample, with its own length and the pauses' own.
TEST(ToneStream, TonesArePlayedWholeApartAndInTime) {
    for (const Pattern& pattern : patterns())
        for (const Tune& tune : tunes()) {
            SCOPED_TRACE(pattern.name + ", " + tune.name);
            const Played p = play(tune, pattern);
            ASSERT_EQ(p.runs.size(), tune.tones.size());
            const bool steady = pattern.name == "steady";
            for (size_t i = 0; i < tune.tones.size(); ++i) {
                SCOPED_TRACE("tone " + std::to_string(i));
                const Tone& t = tune.tones[i];
                const ToneRun& r = p.runs[i];
                const int64_t length = samples_of(t.length_ns);
                EXPECT_GE(r.length, length - 1);
                if (steady) {
                    EXPECT_LE(r.length, length + 1);
                } else {
                    EXPECT_LE(double(r.length), double(length) * pattern.pace + BUFFER + 1);
                }
                // Its frequency: two sign changes a period.
                const double flips = 2.0 * t.hz * double(r.length) / RATE;
                EXPECT_NEAR(r.flips, flips, 2.0);
                const int64_t delay = int64_t(heard_ns(p, r.first)) - int64_t(t.start_ns);
                EXPECT_GE(delay, 0);
                if (pattern.delay_allowed_ns) {
                    EXPECT_LE(delay, int64_t(pattern.delay_allowed_ns) + SAMPLE_NS);
                }
                if (steady) {
                    EXPECT_NEAR(double(delay), double(BUFFER_NS), double(SAMPLE_NS));
                }
                if (steady && i > 0) {
                    const Tone& before = tune.tones[i - 1];
                    const int64_t pause = samples_of(t.start_ns - before.start_ns - before.length_ns);
                    EXPECT_NEAR(double(r.first - (p.runs[i - 1].first + p.runs[i - 1].length)), double(pause), 1.0);
                }
            }
        }
}

// A device that takes longer than a buffer to open (its first call comes
// late): the tone that opened it starts the first buffer, whole.
TEST(ToneStream, ADeviceOpenedLateStartsWithTheWholeTone) {
    const Pattern steady{"steady", [](int k) { return T0 + uint64_t(k) * BUFFER_NS; }, 1.0, BUFFER_NS};
    for (const Tune& tune : {tones("beep", {{0, 26 * MS, 1165.2}}),
                             tones("two short tones", {{0, 3 * MS, 1165.2}, {2 * MS, 3 * MS, 776.8}})})
        for (uint64_t late : {15 * MS, 40 * MS}) {
            SCOPED_TRACE(tune.name + ", " + std::to_string(late / MS) + " ms");
            const Played p = play(tune, steady, T0 + late);
            ASSERT_EQ(p.runs.size(), tune.tones.size());
            EXPECT_EQ(p.runs[0].first, 0);
            for (size_t i = 0; i < tune.tones.size(); ++i)
                EXPECT_NEAR(double(p.runs[i].length), double(samples_of(tune.tones[i].length_ns)), 1.0);
            if (tune.tones.size() == 2) {
                EXPECT_NEAR(double(p.runs[1].first - p.runs[0].length), double(samples_of(2 * MS)), 1.0);
            }
        }
}

// Drained (the device may be closed) only once the last tone was played
// to its end.
TEST(ToneStream, DrainedOnlyAfterTheLastToneWasPlayed) {
    host::ToneStream stream;
    stream.start(RATE);
    EXPECT_TRUE(stream.drained());
    int16_t out[BUFFER];
    stream.render(out, BUFFER, T0);
    stream.change(T0 + 2 * MS, true, 1000);
    stream.change(T0 + 17 * MS, false, 0);
    EXPECT_FALSE(stream.drained());
    // Each buffer is the one before its call: the tone's end is in the
    // buffer asked for at 20 ms.
    stream.render(out, BUFFER, T0 + 10 * MS);
    EXPECT_FALSE(stream.drained());
    EXPECT_NE(out[BUFFER - 1], 0);
    stream.render(out, BUFFER, T0 + 20 * MS);
    EXPECT_TRUE(stream.drained());
    EXPECT_NE(out[samples_of(6 * MS)], 0);
    EXPECT_EQ(out[samples_of(7 * MS) + 1], 0);
    EXPECT_EQ(stream.tones(), 1u);
    EXPECT_EQ(stream.tone_samples(), uint64_t(samples_of(15 * MS)));
}

// The time the device stood still (the program waiting for the close
// box) is no part of the tone: it sounds on for what is left of it.
TEST(ToneStream, SkippedTimeIsNotPlayed) {
    host::ToneStream stream;
    stream.start(RATE);
    int16_t out[BUFFER];
    stream.render(out, BUFFER, T0);
    stream.change(T0 + 5 * MS, true, 1000);
    for (uint64_t k = 1; k <= 3; ++k) stream.render(out, BUFFER, T0 + k * BUFFER_NS);
    stream.skip(2000 * MS);
    const uint64_t after = T0 + 2000 * MS;
    stream.change(after + 38 * MS, false, 0);
    for (uint64_t k = 4; k <= 8; ++k) stream.render(out, BUFFER, after + k * BUFFER_NS);
    EXPECT_TRUE(stream.drained());
    EXPECT_EQ(stream.tones(), 1u);
    EXPECT_NEAR(double(stream.tone_samples()), double(samples_of(33 * MS)), 1.0);
}

// More changes than the stream holds before the device asks: the
// speaker's last state is the one played.
TEST(ToneStream, AFullStreamKeepsTheLastState) {
    for (bool last_on : {false, true}) {
        host::ToneStream stream;
        stream.start(RATE);
        const int changes = host::ToneStream::CAPACITY + 10 + (last_on ? 1 : 0);
        for (int i = 0; i < changes; ++i) stream.change(T0 + uint64_t(i) * 10 * US, i % 2 == 0, 1000);
        int16_t out[BUFFER];
        for (uint64_t k = 0; k < 4; ++k) stream.render(out, BUFFER, T0 + 10 * MS + k * BUFFER_NS);
        EXPECT_EQ(stream.drained(), !last_on) << last_on;
        EXPECT_EQ(out[BUFFER - 1] != 0, last_on) << last_on;
    }
}
