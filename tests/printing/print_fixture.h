// A fresh EGA machine, design and settings for the printing tests, the
// printer's memory sink as a byte vector, and builders of the expected
// byte streams.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "pc/machine.h"
#include "pc/printer.h"
#include "printing/printing.h"
#include "render/render_fixture.h"
#include "ui/menu.h"

namespace print_test {

using Bytes = std::vector<uint8_t>;

inline void fresh_print() {
    render_test::fresh_render();
    reset_menu_state();
    reset_print_state();
    set_replace_mode();
    view.zoom_shift = 6;
    view.view_origin_x = -16320;
    view.view_origin_y = -6656;
    settings.user_defaults.print_scale = 0;
    block.block_box_shown = 1;
}

inline void select_block(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    block.block_x1 = x1;
    block.block_y1 = y1;
    block.block_x2 = x2;
    block.block_y2 = y2;
    block.block_box_shown = 1;
}

// A one-unit-wide horizontal track on layer 1 (drawn in colour 1, which
// prints) from x1 to x2 at y.
inline void add_hline(uint16_t x1, uint16_t x2, uint16_t y, uint8_t layer = 1) {
    render_test::add_track({{x1, y, layer, 0}, {x2, y, layer, 0}});
}
inline void add_vline(uint16_t x, uint16_t y1, uint16_t y2, uint8_t layer = 1) {
    render_test::add_track({{x, y1, layer, 0}, {x, y2, layer, 0}});
}

inline Bytes printed() { return Bytes(pc::printer.memory, pc::printer.memory + pc::printer.memory_count); }

inline void put(Bytes& b, std::initializer_list<uint8_t> v) { b.insert(b.end(), v); }
inline void put_n(Bytes& b, size_t n, uint8_t v) { b.insert(b.end(), n, v); }
inline void feed(Bytes& b, uint8_t n) { put(b, {0x1B, 'J', n, 0x0D}); }

// ESC @ and the 20 single feeds of the dot-matrix start.
inline Bytes dot_matrix_start() {
    Bytes b = {0x1B, '@'};
    for (int i = 0; i < 20; ++i) feed(b, 1);
    return b;
}
inline void dot_matrix_end(Bytes& b) { put(b, {0x0C, 0x1B, '@'}); }

// The position of the first difference, for readable failures.
inline ::testing::AssertionResult same_stream(const Bytes& want, const Bytes& got) {
    size_t n = std::min(want.size(), got.size());
    for (size_t i = 0; i < n; ++i)
        if (want[i] != got[i])
            return ::testing::AssertionFailure()
                   << "first difference at byte " << i << ": want " << int(want[i]) << ", got " << int(got[i])
                   << " (sizes " << want.size() << ", " << got.size() << ")";
    if (want.size() != got.size())
        return ::testing::AssertionFailure() << "sizes differ: want " << want.size() << ", got " << got.size();
    return ::testing::AssertionSuccess();
}

}  // namespace print_test
