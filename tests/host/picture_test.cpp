// The window's picture with SDL's software renderer: made in our own code,
// it must be the picture the renderer's own scaling made on render targets
// (nearest-neighbour to a whole multiple, linear to the picture's size,
// copied into the output with black around), pixel for pixel, for text and
// graphics screens of both adapters, at many output sizes, at 4:3 and with
// square pixels, and after an update of a few rows as after a whole one.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/picture.h"
#include "host/window.h"
#include "pc/machine.h"

namespace {

// An output of w x h drawn by SDL's software renderer: 32-bit, or 16-bit
// as the window's surface may be when it cannot take the picture as it is.
struct Output {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    Output(int w, int h, int depth = 32) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, depth,
                                                 depth == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~Output() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    std::vector<uint32_t> pixels() const {
        std::vector<uint32_t> p(size_t(surface->w) * size_t(surface->h));
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, p.data(), surface->w * 4);
        for (uint32_t& v : p) v &= 0xFFFFFF;
        return p;
    }
};

pc::Frame old_frame;

// The picture as the window made it before it had a picture path of its
// own: the screen in a streaming texture, copied (nearest) into a render
// target of k times its size, that one (linear) into one of the picture's
// size, that one into the output.
std::vector<uint32_t> old_picture(int ow, int oh, bool square, bool blink_on, int depth = 32) {
    Output out(ow, oh, depth);
    SDL_Renderer* r = out.renderer;
    pc::render_frame(old_frame, blink_on);
    const int fw = old_frame.width, fh = old_frame.height;
    SDL_Texture* source = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, fw, fh);
    SDL_SetTextureScaleMode(source, SDL_ScaleModeNearest);
    SDL_UpdateTexture(source, nullptr, old_frame.rgb, fw * 4);
    const host::Rect rect = host::picture_rect(fw, fh, ow, oh, square);
    int k = std::max(1, std::max((rect.w + fw - 1) / fw, (rect.h + fh - 1) / fh));
    if (k > 8) k = 8;
    SDL_Texture* big = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, fw * k, fh * k);
    SDL_SetTextureScaleMode(big, SDL_ScaleModeLinear);
    SDL_Texture* fin = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, rect.w, rect.h);
    SDL_SetTextureScaleMode(fin, SDL_ScaleModeNearest);
    SDL_SetRenderTarget(r, big);
    SDL_RenderCopy(r, source, nullptr, nullptr);
    SDL_SetRenderTarget(r, fin);
    SDL_RenderCopy(r, big, nullptr, nullptr);
    SDL_SetRenderTarget(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    const SDL_Rect dst{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderCopy(r, fin, nullptr, &dst);
    std::vector<uint32_t> p = out.pixels();
    SDL_DestroyTexture(fin);
    SDL_DestroyTexture(big);
    SDL_DestroyTexture(source);
    return p;
}

// A simple pseudo-random sequence (the same in every run).
uint32_t next_random(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

enum class Screen { EgaText, EgaGraphics, CgaText, CgaGraphics, CgaHires };

const char* name_of(Screen s) {
    switch (s) {
    case Screen::EgaText: return "EGA text";
    case Screen::EgaGraphics: return "EGA mode 10h";
    case Screen::CgaText: return "CGA text";
    case Screen::CgaGraphics: return "CGA mode 4";
    default: return "CGA 640 x 200";
    }
}

// Random contents: every pixel against every neighbour colour.
void fill_screen(Screen s, uint32_t seed) {
    pc::MachineConfig config;
    config.adapter = s == Screen::EgaText || s == Screen::EgaGraphics ? pc::Adapter::Ega : pc::Adapter::Cga;
    pc::reset_machine(config);
    uint32_t r = seed;
    if (s == Screen::EgaText || s == Screen::CgaText) {
        pc::video_bios.set_mode(3);
        for (int i = 0; i < 80 * 25; ++i) {
            pc::b800[2 * i] = uint8_t(next_random(r));
            pc::b800[2 * i + 1] = uint8_t(next_random(r));  // blinking ones too
        }
        pc::video_bios.set_cursor(12, 40);
    } else if (s == Screen::EgaGraphics) {
        pc::video_bios.set_mode(0x10);
        for (uint32_t i = 0; i < 80 * 350; ++i) pc::ega.cells[i] = next_random(r) ^ next_random(r) << 8;
        ++pc::ega.generation;
    } else {
        pc::video_bios.set_mode(4);
        for (uint32_t i = 0; i < pc::B800_SIZE; ++i) pc::b800[i] = uint8_t(next_random(r));
        if (s == Screen::CgaHires) {
            pc::cga.mode_control = pc::CGA_MC_GRAPHICS | pc::CGA_MC_VIDEO_ON | pc::CGA_MC_HIRES;
            pc::cga.colour_select = 0x0E;  // yellow on black
        }
    }
}

// A few rows changed: a character and the cursor (text), a short band of
// pixel rows (graphics).
void change_a_few_rows(Screen s) {
    if (s == Screen::EgaText || s == Screen::CgaText) {
        pc::b800[2 * (7 * 80 + 3)] = 'X';
        pc::b800[2 * (7 * 80 + 3) + 1] = 0x1E;
        pc::video_bios.set_cursor(20, 5);
    } else if (s == Screen::EgaGraphics) {
        for (uint32_t i = 80 * 200; i < 80 * 203; ++i) pc::ega.cells[i] ^= 0x0F0F0F0F;
        ++pc::ega.generation;
    } else {
        for (uint32_t y = 100; y < 102; ++y)
            for (uint32_t b = 0; b < 80; ++b) pc::b800[pc::cga_row_offset(int(y)) + b] ^= 0x5A;
    }
}

struct Size {
    int w, h;
};
// Picture sizes below, at and above the screen's, at whole multiples and
// between them, with bars at the sides and above, and beyond eight times
// the CGA screen's width.
const Size SIZES[] = {{1280, 960}, {640, 480},  {1600, 960}, {1280, 1200}, {1000, 700},  {1920, 1080},
                      {801, 599},  {333, 250},  {2048, 1536}, {2700, 1700}, {1281, 961}, {1920, 1050}};
const Screen SCREENS[] = {Screen::EgaText, Screen::EgaGraphics, Screen::CgaText, Screen::CgaGraphics,
                          Screen::CgaHires};

// The index of the first pixel that differs, or -1.
long first_difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return long(i);
    return -1;
}

std::string where(long i, int w, const std::vector<uint32_t>& old_p, const std::vector<uint32_t>& new_p) {
    if (i < 0) return "";
    char text[160];
    std::snprintf(text, sizeof text, "first at x %ld y %ld: old %06x new %06x", i % w, i / w,
                  i < long(old_p.size()) ? old_p[size_t(i)] : 0u, i < long(new_p.size()) ? new_p[size_t(i)] : 0u);
    return text;
}

class PictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

TEST_F(PictureTest, TheSoftwarePathIsTheRenderersOwnScalingPixelForPixel) {
    int compared = 0;
    for (Screen s : SCREENS)
        for (const Size& size : SIZES)
            for (bool square : {false, true}) {
                SCOPED_TRACE(std::string(name_of(s)) + " at " + std::to_string(size.w) + " x " +
                             std::to_string(size.h) + (square ? " square" : " 4:3"));
                fill_screen(s, uint32_t(size.w * 7 + size.h));
                Output out(size.w, size.h);
                ASSERT_NE(out.renderer, nullptr);
                host::Picture picture(out.renderer, square);
                ASSERT_TRUE(picture.software());
                // Both blink phases of text, one after the other in one picture.
                for (bool blink_on : {true, false}) {
                    ASSERT_TRUE(picture.draw(blink_on, true) || !blink_on);
                    const std::vector<uint32_t> old_p = old_picture(size.w, size.h, square, blink_on);
                    const std::vector<uint32_t> new_p = out.pixels();
                    const long d = first_difference(old_p, new_p);
                    ASSERT_EQ(d, -1) << (blink_on ? "blink on: " : "blink off: ") << where(d, size.w, old_p, new_p);
                    ++compared;
                }
            }
    EXPECT_EQ(compared, 2 * 5 * 12 * 2);
}

TEST_F(PictureTest, AFewRowsChangedGiveTheSamePictureAsAWholeOne) {
    for (Screen s : SCREENS)
        for (const Size& size : {Size{1280, 960}, Size{1000, 700}, Size{1920, 1080}}) {
            SCOPED_TRACE(std::string(name_of(s)) + " at " + std::to_string(size.w) + " x " + std::to_string(size.h));
            fill_screen(s, 99);
            Output out(size.w, size.h);
            host::Picture picture(out.renderer, false);
            ASSERT_TRUE(picture.draw(true, true));
            const std::vector<uint32_t> before = out.pixels();
            change_a_few_rows(s);
            // The output keeps what was drawn: only the changed band is drawn again.
            ASSERT_TRUE(picture.draw(true, false));
            const std::vector<uint32_t> partial = out.pixels();
            const std::vector<uint32_t> whole = old_picture(size.w, size.h, false, true);
            const long d = first_difference(whole, partial);
            ASSERT_EQ(d, -1) << where(d, size.w, whole, partial);
            // Something did change, and not everything.
            size_t changed = 0;
            for (size_t i = 0; i < before.size(); ++i) changed += before[i] != partial[i];
            EXPECT_GT(changed, 0u);
            EXPECT_LT(changed, before.size() / 4);
            // Nothing changed since: nothing to draw.
            EXPECT_FALSE(picture.draw(true, false));
        }
}

// The smallest outputs, one pixel wide or high or both, of both adapters'
// screens at both aspects, drawn by the software renderer into 32-bit and
// 16-bit outputs that still hold an earlier picture: every pixel outside
// the picture's rectangle is black, and inside it the picture is the
// renderer's own.  One pixel wide, the CGA's 640 x 200 screens with square
// pixels have a rectangle 0 pixels tall: all of the output is black.
TEST_F(PictureTest, TheSmallestOutputsAreBlackAroundThePictureAndKeepNothingOld) {
    ASSERT_EQ(host::picture_rect(640, 200, 1, 600, true).h, 0);
    const Size sizes[] = {{1, 1}, {1, 2}, {1, 3}, {1, 200}, {1, 961}, {2, 1}, {3, 1}, {320, 1}, {1281, 1}, {2, 2}};
    for (int depth : {32, 16})
        for (Screen s : SCREENS)
            for (const Size& size : sizes)
                for (bool square : {false, true}) {
                    SCOPED_TRACE(std::string(name_of(s)) + " at " + std::to_string(size.w) + " x " +
                                 std::to_string(size.h) + (square ? " square, " : " 4:3, ") + std::to_string(depth) +
                                 "-bit");
                    fill_screen(s, uint32_t(size.w * 3 + size.h));
                    Output out(size.w, size.h, depth);
                    ASSERT_NE(out.renderer, nullptr);
                    // What an earlier picture left in the output.
                    SDL_FillRect(out.surface, nullptr, SDL_MapRGB(out.surface->format, 0xFF, 0xFF, 0xFF));
                    host::Picture picture(out.renderer, square);
                    ASSERT_TRUE(picture.draw(true, true));
                    const std::vector<uint32_t> p = out.pixels();
                    pc::render_frame(old_frame, true);
                    const host::Rect r = host::picture_rect(old_frame.width, old_frame.height, size.w, size.h, square);
                    const bool has_picture = r.w > 0 && r.h > 0;
                    const std::vector<uint32_t> expected =
                        has_picture ? old_picture(size.w, size.h, square, true, depth) : std::vector<uint32_t>();
                    for (int y = 0; y < size.h; ++y)
                        for (int x = 0; x < size.w; ++x) {
                            const size_t i = size_t(y) * size_t(size.w) + size_t(x);
                            const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                            if (inside) ASSERT_EQ(p[i], expected[i]) << "in the picture at " << x << "," << y;
                            else ASSERT_EQ(p[i], 0u) << "around the picture at " << x << "," << y;
                        }
                    // Drawn: nothing changed since, nothing to draw.
                    EXPECT_FALSE(picture.draw(true, false));
                }
}

// The weights of one direction: a whole multiple copies pixels, a picture
// between two multiples mixes neighbours, and the mixes run in order.
TEST(PictureWeights, NearestThenLinearMapsRunInOrderWithinTheScreen) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    std::vector<uint16_t> a(1280), b(1280);
    std::vector<uint8_t> w(1280);
    host::picture_weights(640, 2, 1280, true, a.data(), b.data(), w.data());
    for (int i = 0; i < 1280; i += 97) {
        EXPECT_EQ(a[size_t(i)], i / 2);
        EXPECT_TRUE(w[size_t(i)] == 0 || a[size_t(i)] == b[size_t(i)]) << i;
    }
    host::picture_weights(350, 3, 960, false, a.data(), b.data(), w.data());
    int mixed = 0;
    for (size_t i = 0; i < 960; ++i) {
        EXPECT_LT(b[i], 350);
        EXPECT_LE(a[i], b[i]);
        EXPECT_LE(b[i], a[i] + 1);
        if (i > 0) {
            EXPECT_GE(a[i], a[i - 1]);
        }
        mixed += a[i] != b[i] && w[i] != 0;
    }
    EXPECT_GT(mixed, 100);
    EXPECT_EQ(a[959], 349);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
