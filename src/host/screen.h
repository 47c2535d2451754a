// Reading the emulated screen back: PNG screenshots at the adapter's own
// resolution and the text on the screen, for tests and people.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/video.h"

namespace host {

inline constexpr int SCREEN_TEXT_ROWS = 25;

// A pixel of a rendered frame (rows of frame.width pixels).
inline uint8_t frame_index(const pc::Frame& f, int x, int y) { return f.index[y * f.width + x]; }
inline uint32_t frame_rgb(const pc::Frame& f, int x, int y) { return f.rgb[y * f.width + x]; }

// The current screen rendered into a frame of its own (shared; valid until
// the next call).  Blinking text and the hardware cursor are drawn in
// their visible phase.
const pc::Frame& render_screen();

// The text on the screen, 25 rows of code-page-437 bytes with trailing
// blanks removed.  Text modes: the characters in video memory (NUL as a
// blank).  Graphics modes: each character cell matched against the font
// in use (mode 10h: 8 x 14 cells against the font behind INT 43h; CGA
// modes: 8 x 8 cells against the ROM 8 x 8 font for 0-127 and the table
// behind INT 1Fh for 128-255).  A cell of one colour is a blank; a cell of
// two colours that form a glyph (foreground on its 1 bits) is that glyph;
// any other cell is '?'.
std::vector<std::string> screen_text_rows();

// Code-page-437 text as UTF-8 (control codes as their CP437 symbols).
std::string cp437_to_utf8(std::string_view text);

// The text dump: the 25 rows in UTF-8, one line each.
std::string screen_text_dump();
bool write_text_dump(const char* path);

// PNG files (8-bit RGB).
bool write_png(const char* path, const pc::Frame& f);
bool write_screenshot(const char* path);
// Reads an 8-bit RGB (or convertible) PNG: pixels as 0xRRGGBB.
bool read_png(const char* path, int* width, int* height, std::vector<uint32_t>* rgb);

} // namespace host
