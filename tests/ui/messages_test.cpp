// The message table, showing messages with the waits of their kinds, key
// waits, the Yes/No question and the width prompt.
#include <cstring>
#include <string>
#include <vector>

#include "ui/ui_fixture.h"

namespace {

std::string text_of(int n) {
    std::string s(message_table[n - 1].text, MESSAGE_TEXT_SIZE);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

}  // namespace

TEST(MessageTable, HoldsEveryNumberWithItsKind) {
    const int reserved_blank[] = {35, 36, 49, 65, 85, 91, 92, 94, 95, 96, 98, 99, 100, 101, 102};
    for (int n : reserved_blank) {
        EXPECT_EQ(text_of(n), "") << n;
    }
    int prompts = 0, errors = 0, warnings = 0;
    for (const MessageRecord& r : message_table) {
        prompts += r.kind == MESSAGE_KIND_PROMPT;
        errors += r.kind == MESSAGE_KIND_ERROR;
        warnings += r.kind == MESSAGE_KIND_WARNING;
    }
    EXPECT_EQ(prompts + errors + warnings, MESSAGE_COUNT);

    struct Case {
        int n;
        char kind;
        const char* text;
    };
    const Case cases[] = {
        {1, '$', "Please key in layer."},
        {8, '#', "Memory is full. Check STATUS screen."},
        {13, 'W', "Copied item is now the current item."},
        {14, '$', "Please key in width for the whole track"},
        {27, '#', "The file was not a valid VORTEL file."},
        {43, '#', "Drive and/or disk problem. Abandoned."},
        {59, '#', "For this, select \"L\" on User Defs Scrn."},
        {89, '$', "Tolerance (Low/Med/High/<RET>=auto) ?"},
        {97, '#', "The points specified must be distinct."},
        // The reserved records that carry texts.
        {48, '$', "Create new library? Confirm (Y/N)."},
        {53, '#', "Duplicate symbol name. Refer to manual."},
        {54, '#', "Library is full. Cannot extend."},
        {55, '#', "Symbols may not be nested."},
        {66, '$', "All symbols are present."},
        {68, '#', "Symbol table incomplete. Cannot add."},
        {84, '$', "Have you set the origin? Confirm (Y/N)."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_of(c.n), c.text) << c.n;
        EXPECT_EQ(message_table[c.n - 1].kind, c.kind) << c.n;
    }
}

class MessageTest : public UiTest {};

TEST_F(MessageTest, AnswerColumnFollowsTheText) {
    EXPECT_EQ(ui.last_error_number, 6);
    struct Case {
        uint8_t n, column;
    };
    // 14 fills all 39 columns; 33 likewise; 28 is short.
    const Case cases[] = {{14, 38}, {41, 15}, {79, 13}, {20, 29}, {1, 21}, {33, 38}, {9, 36}};
    for (const Case& c : cases) {
        show_message(c.n);
        EXPECT_EQ(ui.answer_column, c.column) << int(c.n);
        EXPECT_EQ(message_row(), text_of(c.n)) << int(c.n);
    }
    EXPECT_EQ(ui.last_error_number, 6);  // prompts only
}

TEST_F(MessageTest, PromptReturnsAtOnceAndForcesAStatusRedraw) {
    const uint64_t t0 = fe->now;
    show_message(41);
    EXPECT_LT(ticks_since(t0), 1.0);
    EXPECT_EQ(pc::speaker.log_count, 0);
    EXPECT_EQ(ui.status_line_cache.status_refresh_flag, STATUS_FORCE_REDRAW);
    EXPECT_EQ(message_row(), "Editing text :");
}

TEST_F(MessageTest, MessageOverwritesTheRowButNotBeyondColumn38) {
    set_text_cursor(MESSAGE_ROW, 39);
    put_string("ZZ$", 7);
    show_message(14);
    EXPECT_EQ(message_row(), "Please key in width for the whole trackZZ");
    show_message(41);
    // The shorter text's blanks replace the longer one's characters; the
    // cells from column 39 on are left alone.
    EXPECT_EQ(message_row(), "Editing text :" + std::string(25, ' ') + "ZZ");
    set_text_cursor(MESSAGE_ROW, 39);
    put_string("  $", 7);
    // A message is never drawn in XOR mode.
    set_xor_mode();
    show_message(41);
    EXPECT_EQ(message_row(), "Editing text :");
}

TEST_F(MessageTest, WarningWaitsTenTicksAndKeepsTypedKeys) {
    type("ab");
    run_until(at);  // the keys are in the ring before the message
    const uint64_t t0 = fe->now;
    show_message(22);
    const double waited = ticks_since(t0);
    EXPECT_GE(waited, 9.0);
    EXPECT_LE(waited, 10.5);
    EXPECT_TRUE(sounded().empty());
    EXPECT_EQ(ui.last_error_number, 6);
    ASSERT_EQ(key_ring_count(), 2);
    EXPECT_EQ(get_key(), 'a');
    EXPECT_EQ(get_key(), 'b');
}

TEST_F(MessageTest, ErrorBeepsTwiceAndWaitsEightyTicks) {
    const uint64_t t0 = fe->now;
    show_message(6);
    EXPECT_EQ(ui.last_error_number, 6);
    show_message(43);
    EXPECT_EQ(ui.last_error_number, 43);
    EXPECT_EQ(message_row(), "Drive and/or disk problem. Abandoned.");
    // Two errors: four beeps, each pair 8 tick changes apart.
    ASSERT_EQ(beeps(), 4);
    const std::vector<pc::ToneLogEntry> t = sounded();
    const double gap_ticks = double(t[1].start_ns - t[0].start_ns) / TICK_NS;
    EXPECT_GE(gap_ticks, 7.0);
    EXPECT_LE(gap_ticks, 8.7);
    // 8 + 80 ticks each when no key comes.
    const double waited = ticks_since(t0);
    EXPECT_GE(waited, 2 * 86.0);
    EXPECT_LE(waited, 2 * 90.0);
}

TEST_F(MessageTest, ErrorDiscardsTypedAheadKeysAndKeepsTheOneThatEndsIt) {
    type("xyz");                 // typed before the error
    run_until(at);
    const uint64_t t0 = fe->now;
    ASSERT_EQ(key_ring_count(), 3);
    at = t0 + 1000 * MS;         // about 18 ticks in, during the long wait
    type("q");
    show_message(10);
    EXPECT_EQ(ui.last_error_number, 10);
    EXPECT_LT(ticks_since(t0), 30.0);  // cut short by the key
    ASSERT_EQ(key_ring_count(), 1);
    EXPECT_EQ(wait_key(), 'q');
}

TEST_F(MessageTest, WaitKeyInvertsLettersUnderCapsLock) {
    caps_lock();
    type("aA1");
    EXPECT_EQ(wait_key(), 'a');  // the keyboard delivers 'A' with Caps Lock
    EXPECT_EQ(wait_key(), 'A');
    EXPECT_EQ(wait_key(), '1');
}

TEST_F(MessageTest, FlushAndWaitKeyDropsWaitingKeys) {
    type("ab");
    run_until(at);
    at += 100 * MS;
    type("c");
    EXPECT_EQ(flush_and_wait_key(), 'c');
    EXPECT_EQ(key_ring_count(), 0);
}

TEST_F(MessageTest, WaitKeyReadsMouseButtons) {
    platform.has_mouse = 1;
    auto click = [&](int button) {
        fe->at(at, pc::VirtualFrontEnd::Event::MouseButton, button, 1);
        fe->at(at + 20 * MS, pc::VirtualFrontEnd::Event::MouseButton, button, 0);
        at += 100 * MS;
    };
    click(1);
    EXPECT_EQ(wait_key(), KEY_ESC);
    click(0);
    EXPECT_EQ(wait_key(), KEY_RETURN);
    // The middle button counts only on a three-button mouse; under Caps
    // Lock its "p" still reads as "p".
    click(2);
    type("k");
    EXPECT_EQ(wait_key(), 'k');
    platform.pointer_buttons = 3;
    caps_lock();
    click(2);
    EXPECT_EQ(wait_key(), 'p');
}

TEST_F(MessageTest, MouseButtonEndsAnErrorAndIsTheNextKey) {
    platform.has_mouse = 1;
    const uint64_t t0 = fe->now;
    at = t0 + 1000 * MS;
    fe->at(at, pc::VirtualFrontEnd::Event::MouseButton, 0, 1);
    fe->at(at + 20 * MS, pc::VirtualFrontEnd::Event::MouseButton, 0, 0);
    show_message(19);
    EXPECT_LT(ticks_since(t0), 30.0);
    ASSERT_EQ(key_ring_count(), 1);
    EXPECT_EQ(wait_key(), KEY_RETURN);
}

TEST_F(MessageTest, YesNoLoopsUntilYOrN) {
    gap = 300 * MS;  // longer than the refusal tone, whose keys would be flushed
    press("Esc");
    press("Return");
    type("x");
    type("y");
    EXPECT_TRUE(confirm_yes_no());
    EXPECT_EQ(tones(0x700, 5), 3);
    // The answer refreshes the status line, which redraws the row.
    EXPECT_NE(ui.status_line_cache.status_refresh_flag, STATUS_FORCE_REDRAW);

    pc::speaker.clear_log();
    type("N");
    show_message(72);
    EXPECT_EQ(message_row(), "Quit? Please confirm (Y/N).");
    EXPECT_FALSE(wait_yes_no());
    EXPECT_TRUE(sounded().empty());

    type("Yn");
    EXPECT_TRUE(wait_yes_no());
    EXPECT_FALSE(wait_yes_no());
}

TEST_F(MessageTest, YesNoDiscardsKeysTypedBeforeTheQuestion) {
    type("y");
    run_until(at);
    at += 100 * MS;
    type("n");
    EXPECT_FALSE(wait_yes_no());
}

TEST_F(MessageTest, WidthPromptStates) {
    struct Case {
        std::vector<const char*> keys;  // key names, or characters to type
        uint8_t result;
        int beeps;
        const char* row;                // the message row before the last key
    };
    const Case cases[] = {
        {{"1", "Return"}, 1, 0, "Please key in width (1-16) : 1"},
        {{"1", "6", "Return"}, 16, 0, "Please key in width (1-16) : 16"},
        {{"1", "0", "Return"}, 10, 0, "Please key in width (1-16) : 10"},
        {{"9", "Return"}, 9, 0, "Please key in width (1-16) : 9"},
        {{"1", "7", "Return"}, 1, 1, "Please key in width (1-16) : 1"},
        {{"2", "0", "Return"}, 2, 1, "Please key in width (1-16) : 2"},
        {{"0", "a", "Backspace", "Return"}, 0, 3, "Please key in width (1-16) :"},
        {{"Return"}, 0, 0, "Please key in width (1-16) :"},
        {{"Esc"}, 0, 0, "Please key in width (1-16) :"},
        {{"1", "Esc"}, 0, 0, "Please key in width (1-16) : 1"},
        {{"1", "5", "Esc"}, 0, 0, "Please key in width (1-16) : 15"},
        // Backspace after two digits removes only the second.
        {{"1", "2", "Backspace", "Return"}, 1, 0, "Please key in width (1-16) : 1"},
        {{"1", "2", "Backspace", "4", "Return"}, 14, 0, "Please key in width (1-16) : 14"},
        // Backspace after one digit shows the prompt again.
        {{"1", "2", "Backspace", "Backspace", "Return"}, 0, 0, "Please key in width (1-16) :"},
        {{"1", "2", "Backspace", "Backspace", "3", "Return"}, 3, 0,
         "Please key in width (1-16) : 3"},
        {{"1", "2", "3", "Return"}, 12, 1, "Please key in width (1-16) : 12"},
    };
    for (const Case& c : cases) {
        SetUp();
        std::string names;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            const std::string k = c.keys[i];
            if (i + 1 == c.keys.size()) snap_before_next_input();
            if (k.size() == 1) type(k);
            else press(k);
            names += k + " ";
        }
        EXPECT_EQ(read_width_1_16(), c.result) << names;
        EXPECT_EQ(snapped_row(), c.row) << names;
        EXPECT_EQ(beeps(), c.beeps) << names;
        EXPECT_EQ(ui.answer_column, 29);
        // Every way out refreshes the status line.
        EXPECT_NE(ui.status_line_cache.status_refresh_flag, STATUS_FORCE_REDRAW) << names;
    }
}
