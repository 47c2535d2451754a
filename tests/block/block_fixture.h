// Block mode driven headless through the command loop: items put straight
// into the design, the box drawn with F10 and Return, then the function
// keys; the tests read the design and the messages shown.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "block/block.h"
#include "shell/loop_fixture.h"

namespace block_test {

class BlockTest : public loop_test::LoopTest {
protected:
    void configure() override {
        settings.user_defaults.snap_mode = SNAP_FREE;
        loop_test::record.record_messages = true;
        ui.last_error_number = 0;
    }

    // A track of points on layer 1, width 0 (x, y pairs).
    void put_track(std::initializer_list<std::pair<int, int>> pts) {
        ASSERT_TRUE(append_track(uint8_t(pts.size())));
        unsigned i = 0;
        for (auto [x, y] : pts) {
            const TrackPoint p = current_track_point(i++);
            p.set_x_word(uint16_t(x));
            p.set_y_word(uint16_t(y));
            p.set_attribute(track_attribute(1, 0));
        }
        current_track().set_count(uint8_t(pts.size()));
    }
    void put_pad(int x, int y, uint8_t flags = 0) { ASSERT_TRUE(append_pad(uint16_t(x), uint16_t(y), flags)); }
    void put_text(int x, int y, const char* s, uint8_t attr = 0) {
        const uint8_t n = uint8_t(std::char_traits<char>::length(s));
        ASSERT_TRUE(append_text(uint16_t(x), uint16_t(y), attr, n));
        std::copy(s, s + n, text_chars(current_text()));
        current_text().set_length(n);
    }
    void put_symbol(int x, int y, uint8_t orient = 0, const char* s = "") {
        const uint8_t n = uint8_t(std::char_traits<char>::length(s));
        ASSERT_TRUE(append_symbol(uint16_t(x), uint16_t(y), 0, orient, n));
        std::copy(s, s + n, symbol_text_chars(current_symbol()));
        current_symbol().set_length(n);
    }

    // F10 at (x1, y1), Return at (x2, y2): the block is selected and the
    // prompt waits.
    void select_box(int x1, int y1, int x2, int y2) {
        cursor_at(int16_t(x1), int16_t(y1));
        tap("F10");
        cursor_at(int16_t(x2), int16_t(y2));
        tap("Return");
    }
    // The function key at the cursor position given.
    void function_at(int x, int y, const char* key) {
        cursor_at(int16_t(x), int16_t(y));
        type(key);
    }

    // Whether message n was on the message row at some pass so far, or is
    // there now.
    bool saw_message(uint8_t n) const {
        const std::string text(message_table[n - 1].text, MESSAGE_TEXT_SIZE);
        const std::string want = text.substr(0, text.find_last_not_of(' ') + 1);
        if (message_row().compare(0, want.size(), want) == 0) return true;
        for (const std::string& row : loop_test::record.message_rows)
            if (row.compare(0, want.size(), want) == 0) return true;
        return false;
    }
    void forget_messages() { loop_test::record.message_rows.clear(); }
    // An error waits up to 80 ticks: let it end, then read its number.
    uint8_t error_shown() {
        runner.run_for(5000);
        settle();
        const uint8_t n = ui.last_error_number;
        ui.last_error_number = 0;
        return n;
    }

    static std::vector<int> pad_xs() {
        std::vector<int> v;
        for (uint16_t n = 1; n <= db.pad_count; ++n) v.push_back(pad_record(n).x());
        return v;
    }
    static std::vector<int> track_first_xs() {
        std::vector<int> v;
        for (uint16_t n = 1; n <= db.track_count; ++n) {
            const TrackIndexEntry e = track_entry(n);
            v.push_back(e.count() ? track_point(e, 0).x() : -1);
        }
        return v;
    }
    static std::vector<std::pair<int, int>> track_xy(uint16_t n) {
        std::vector<std::pair<int, int>> v;
        const TrackIndexEntry e = track_entry(n);
        for (unsigned i = 0; i < e.count(); ++i) v.push_back({track_point(e, i).x(), track_point(e, i).y()});
        return v;
    }
    static std::string text_of(uint16_t n) {
        const TextRecord t = text_record(n);
        return std::string(reinterpret_cast<const char*>(text_chars(t)), t.length());
    }
};

} // namespace block_test
