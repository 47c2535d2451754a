// The key ring: capacity, reading order, front pushes and the Caps Lock rule.
#include "platform_fixture.h"

namespace {

class KeyRingTest : public PlatformTest {
protected:
    // Types the first n distinct keys (make and release each).
    void fill(int n) {
        for (int i = 0; i < n; ++i) type({kDistinctScans[i], uint8_t(kDistinctScans[i] | 0x80)});
    }
};

TEST_F(KeyRingTest, NextSlotWrapsAtTheEnd) {
    EXPECT_EQ(next_ring_slot(0), 1);
    EXPECT_EQ(next_ring_slot(KEY_RING_SLOTS - 2), KEY_RING_SLOTS - 1);
    EXPECT_EQ(next_ring_slot(KEY_RING_SLOTS - 1), key_ring_start);
}

TEST_F(KeyRingTest, TwentyNineCodesFitTheThirtiethIsLostWithTheKeyErrorTone) {
    fill(29);
    EXPECT_EQ(key_ring_count(), 29);
    EXPECT_EQ(tones_with(KEY_ERROR_DIVISOR), 0);

    type({0x05});  // "4": no room
    EXPECT_EQ(key_ring_count(), 29);
    EXPECT_EQ(tones_with(KEY_ERROR_DIVISOR), 1);

    // The loss reset the repeat filter: the key's next auto-repeat counts.
    EXPECT_EQ(get_key(), 'q');
    type({0x05});
    std::vector<uint8_t> rest = drain();
    ASSERT_EQ(rest.size(), 29u);
    for (int i = 0; i < 28; ++i) EXPECT_EQ(rest[i], kDistinctChars[i + 1]) << i;
    EXPECT_EQ(rest[28], '4');
}

TEST_F(KeyRingTest, FrontPushIntoAFullRingIsRefusedAndChangesNothing) {
    fill(29);
    const PlatformState before = platform;
    push_key_front_raw('!');
    push_key_front('!');
    EXPECT_EQ(tones_with(KEY_ERROR_DIVISOR), 2);
    EXPECT_EQ(platform.key_ring_head, before.key_ring_head);
    EXPECT_EQ(platform.key_ring_tail, before.key_ring_tail);
    EXPECT_EQ(std::vector<uint8_t>(platform.key_ring, platform.key_ring + KEY_RING_SLOTS),
              std::vector<uint8_t>(before.key_ring, before.key_ring + KEY_RING_SLOTS));
    EXPECT_TRUE(pc::cpu.interrupts_enabled);
}

TEST_F(KeyRingTest, FrontPushIntoAnEmptyRingUsesTheLastSlotAndAppendsFollowIt) {
    ASSERT_EQ(platform.key_ring_head, key_ring_start);
    push_key_front_raw(KEY_F5);
    EXPECT_EQ(platform.key_ring_head, KEY_RING_SLOTS - 1);
    EXPECT_EQ(platform.key_ring[KEY_RING_SLOTS - 1], KEY_F5);
    EXPECT_TRUE(pc::cpu.interrupts_enabled);
    type({0x2D, 0xAD});  // x
    EXPECT_EQ(drain(), (std::vector<uint8_t>{KEY_F5, 'x'}));
}

// Records the interrupt flag at every change of what the speaker sounds.
struct ToneWatch : pc::VirtualFrontEnd {
    int changes = 0, changes_with_interrupts = 0;
    void speaker_changed(bool, double) override {
        ++changes;
        changes_with_interrupts += pc::cpu.interrupts_enabled;
    }
};
ToneWatch tone_watch;

TEST_F(KeyRingTest, RingOperationsEndWithInterruptsEnabledAndARefusalSoundsBeforeThat) {
    // As the keyboard interrupt calls them: with interrupts disabled.
    pc::cpu.cli();
    push_key_front_raw('a');
    EXPECT_TRUE(pc::cpu.interrupts_enabled);
    pc::cpu.cli();
    push_key_front('b');
    EXPECT_TRUE(pc::cpu.interrupts_enabled);
    pc::cpu.cli();
    EXPECT_TRUE(peek_key());
    EXPECT_TRUE(pc::cpu.interrupts_enabled);
    pc::cpu.cli();
    EXPECT_EQ(get_key(), 'b');
    EXPECT_TRUE(pc::cpu.interrupts_enabled);
    EXPECT_EQ(drain(), std::vector<uint8_t>{'a'});

    fill(29);
    static_cast<pc::VirtualFrontEnd&>(tone_watch) = *fe;
    pc::set_front_end(&tone_watch);
    push_key_front_raw('c');  // refused
    EXPECT_TRUE(pc::cpu.interrupts_enabled);
    pc::cpu.cli();
    push_key_front('d');  // refused
    EXPECT_TRUE(pc::cpu.interrupts_enabled);
    *fe = tone_watch;
    pc::set_front_end(fe);
    EXPECT_EQ(tones_with(KEY_ERROR_DIVISOR), 2);
    EXPECT_GE(tone_watch.changes, 4);  // on and off, twice
    EXPECT_EQ(tone_watch.changes_with_interrupts, 0);
}

TEST_F(KeyRingTest, PushedCodesAreReadLastPushedFirstBeforeQueuedOnes) {
    type({0x2D, 0xAD});  // x
    push_key_front('c');
    push_key_front('b');
    push_key_front('a');
    EXPECT_EQ(drain(), (std::vector<uint8_t>{'a', 'b', 'c', 'x'}));
}

TEST_F(KeyRingTest, PeekOnAnEmptyRingReportsEmptyAndChangesNothing) {
    uint8_t code = 0x5A;
    EXPECT_FALSE(peek_key(&code));
    EXPECT_EQ(code, 0x5A);
    EXPECT_EQ(platform.key_ring_head, platform.key_ring_tail);
    EXPECT_EQ(key_ring_count(), 0);

    push_key_front_raw('k');
    EXPECT_TRUE(peek_key(&code));
    EXPECT_EQ(code, 'k');
    EXPECT_EQ(key_ring_count(), 1);  // peeking leaves it there
}

TEST_F(KeyRingTest, CapsLockInvertsPushedLettersSoCommandReadersSeeThemAsPushed) {
    caps_lock_on();
    push_key_front('p');
    push_key_front('Q');
    uint8_t stored = 0;
    ASSERT_TRUE(peek_key(&stored));
    EXPECT_EQ(stored, 'q');
    EXPECT_EQ(caps_lock_adjust(get_key()), 'Q');  // as a command reader takes it
    EXPECT_EQ(get_key(), 'P');                    // get_key alone: as stored
}

TEST_F(KeyRingTest, RawPushAndCapsLockOffKeepTheCase) {
    push_key_front('p');
    EXPECT_EQ(get_key(), 'p');
    caps_lock_on();
    push_key_front_raw('p');
    EXPECT_EQ(get_key(), 'p');
}

TEST_F(KeyRingTest, CapsLockRuleTouchesLettersOnly) {
    caps_lock_on();
    struct Case {
        uint8_t in, out;
    } cases[] = {{'A', 'a'}, {'Z', 'z'}, {'a', 'A'}, {'z', 'Z'},  {KEY_RETURN, KEY_RETURN},
                 {KEY_QUIT, KEY_QUIT}, {KEY_F1, KEY_F1}, {'@', '@'}, {'[', '['}, {'`', '`'},
                 {'{', '{'}, {'5', '5'}, {0xC1, 0xC1}, {0xE1, 0xE1}};
    for (const Case& c : cases) {
        EXPECT_EQ(caps_lock_adjust(c.in), c.out) << int(c.in);
        push_key_front(c.in);
        EXPECT_EQ(caps_lock_adjust(get_key()), c.in) << int(c.in);
    }
}

TEST_F(KeyRingTest, LettersTypedWithCapsLockReachCommandReadersByShiftAlone) {
    caps_lock_on();
    type({0x1E, 0x9E, 0x2A, 0x1E, 0x9E, 0xAA});  // a, then Shift+a
    uint8_t first = get_key(), second = get_key();
    EXPECT_EQ(first, 'A');  // as the keyboard delivers them (line editor)
    EXPECT_EQ(second, 'a');
    EXPECT_EQ(caps_lock_adjust(first), 'a');  // as the command readers see them
    EXPECT_EQ(caps_lock_adjust(second), 'A');
}

TEST_F(KeyRingTest, GetKeyWaitsForAKeyThatArrivesLater) {
    fe->at(fe->now + 500000000ull, pc::VirtualFrontEnd::Event::KeyByte, 0x1F);  // s
    const uint64_t t0 = fe->now;
    EXPECT_EQ(get_key(), 's');
    EXPECT_GE(fe->now - t0, 500000000ull);
    EXPECT_TRUE(pc::cpu.interrupts_enabled);
}

TEST_F(KeyRingTest, PollingAnEmptyRingLetsTheMachineIdle) {
    fe->at(fe->now + 2000000000ull, pc::VirtualFrontEnd::Event::KeyByte, 0x1F);  // s
    int polls = 0;
    while (!peek_key()) ++polls;
    // The machine idles between polls: far fewer polls than the 10^6 that
    // two seconds of bare interrupt windows would take.
    EXPECT_LT(polls, 100000);
    EXPECT_EQ(get_key(), 's');
}

}  // namespace

TEST_F(KeyRingTest, SequencePushedWholeOrNotAtAll) {
    struct Case {
        int waiting;
        bool pushed;
    };
    // Two codes need two free slots of the 29.
    const Case cases[] = {{0, true}, {26, true}, {27, true}, {28, false}, {29, false}};
    for (const Case& c : cases) {
        drain();
        pc::speaker.clear_log();
        fill(c.waiting);
        const PlatformState before = platform;
        const uint8_t codes[2] = {'C', 'v'};
        EXPECT_EQ(push_keys_front(codes, 2), c.pushed) << c.waiting;
        EXPECT_TRUE(pc::cpu.interrupts_enabled);
        if (!c.pushed) {
            EXPECT_EQ(platform.key_ring_head, before.key_ring_head) << c.waiting;
            EXPECT_EQ(platform.key_ring_tail, before.key_ring_tail) << c.waiting;
        }
        std::vector<uint8_t> read = drain();
        if (c.pushed) {
            EXPECT_EQ(tones_with(KEY_ERROR_DIVISOR), 0) << c.waiting;
            ASSERT_EQ(read.size(), size_t(c.waiting + 2));
            // The code pushed last is read first.
            EXPECT_EQ(read[0], 'v');
            EXPECT_EQ(read[1], 'C');
            for (int i = 0; i < c.waiting; ++i) EXPECT_EQ(read[i + 2], kDistinctChars[i]) << i;
        } else {
            EXPECT_EQ(tones_with(KEY_ERROR_DIVISOR), 1) << c.waiting;
            ASSERT_EQ(read.size(), size_t(c.waiting)) << c.waiting;
            for (int i = 0; i < c.waiting; ++i) EXPECT_EQ(read[i], kDistinctChars[i]) << i;
        }
    }
}

TEST_F(KeyRingTest, SequenceLettersAreCaseInvertedWithCapsLockLikeSinglePushes) {
    caps_lock_on();
    const uint8_t codes[3] = {'C', KEY_F9, 'v'};
    ASSERT_TRUE(push_keys_front(codes, 3));
    EXPECT_EQ(drain(), (std::vector<uint8_t>{'V', KEY_F9, 'c'}));
}
