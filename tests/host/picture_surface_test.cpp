// The window's picture made straight in the window's own surface (no
// renderer): the same pixels as the software renderer's path, borders and
// all, after a whole picture, after a few rows changed, and after the
// window's size changed (a new surface).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/picture.h"
#include "host/window.h"
#include "pc/machine.h"

namespace {

// The software renderer's path into an output of w x h.
std::vector<uint32_t> renderer_picture(int w, int h, bool square, bool blink_on = true) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    std::vector<uint32_t> p(size_t(w) * size_t(h));
    {
        host::Picture picture(renderer, square);
        picture.draw(blink_on, true);
        picture.read_pixels(p.data(), w, h);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return p;
}

std::vector<uint32_t> shown(const host::Picture& picture) {
    int w = 0, h = 0;
    picture.output_size(&w, &h);
    std::vector<uint32_t> p(size_t(w) * size_t(h));
    if (!picture.read_pixels(p.data(), w, h)) p.clear();
    return p;
}

uint32_t next_random(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

void graphics_screen(pc::Adapter adapter, uint32_t seed) {
    pc::MachineConfig config;
    config.adapter = adapter;
    pc::reset_machine(config);
    uint32_t r = seed;
    if (adapter == pc::Adapter::Ega) {
        pc::video_bios.set_mode(0x10);
        for (uint32_t i = 0; i < 80 * 350; ++i) pc::ega.cells[i] = next_random(r) ^ next_random(r) << 8;
        ++pc::ega.generation;
    } else {
        pc::video_bios.set_mode(4);
        for (uint32_t i = 0; i < pc::B800_SIZE; ++i) pc::b800[i] = uint8_t(next_random(r));
    }
}

void text_screen(pc::Adapter adapter, uint32_t seed) {
    pc::MachineConfig config;
    config.adapter = adapter;
    pc::reset_machine(config);
    uint32_t r = seed;
    pc::video_bios.set_mode(3);
    for (int i = 0; i < 80 * 25; ++i) {
        pc::b800[2 * i] = uint8_t(next_random(r));
        pc::b800[2 * i + 1] = uint8_t(next_random(r));
    }
    pc::video_bios.set_cursor(12, 40);
}

class PictureSurfaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override {
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Window* open(int w, int h) {
        window_ = SDL_CreateWindow("picture", 0, 0, w, h, SDL_WINDOW_RESIZABLE);
        return window_;
    }
    SDL_Window* window_ = nullptr;
};

struct Case {
    pc::Adapter adapter;
    bool text;
    int w, h;
    bool square;
};
const Case CASES[] = {
    {pc::Adapter::Ega, false, 1280, 960, false}, {pc::Adapter::Ega, true, 1280, 960, false},
    {pc::Adapter::Ega, false, 1000, 700, false}, {pc::Adapter::Ega, true, 1920, 1080, true},
    {pc::Adapter::Cga, false, 1280, 960, false}, {pc::Adapter::Cga, true, 801, 599, false},
    {pc::Adapter::Cga, false, 2700, 1700, true}, {pc::Adapter::Ega, false, 333, 250, true},
};

TEST_F(PictureSurfaceTest, TheWindowsSurfaceShowsTheRenderersPicture) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(std::string(c.adapter == pc::Adapter::Ega ? "EGA" : "CGA") + (c.text ? " text at " : " graphics at ") +
                     std::to_string(c.w) + " x " + std::to_string(c.h) + (c.square ? " square" : " 4:3"));
        if (c.text) text_screen(c.adapter, uint32_t(c.w));
        else graphics_screen(c.adapter, uint32_t(c.w));
        ASSERT_NE(open(c.w, c.h), nullptr) << SDL_GetError();
        ASSERT_TRUE(host::Picture::surface_usable(window_));
        {
            host::Picture picture(window_, nullptr, c.square);
            ASSERT_TRUE(picture.software());
            ASSERT_TRUE(picture.draw(true, true));
            picture.show();
            EXPECT_TRUE(shown(picture) == renderer_picture(c.w, c.h, c.square));
        }
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
}

TEST_F(PictureSurfaceTest, AFewRowsAndANewSizeGiveTheRenderersPicture) {
    graphics_screen(pc::Adapter::Ega, 5);
    ASSERT_NE(open(1280, 960), nullptr);
    host::Picture picture(window_, nullptr, false);
    ASSERT_TRUE(picture.draw(true, true));
    picture.show();
    const std::vector<uint32_t> before = shown(picture);
    // A band of rows changed: only that band is drawn.
    for (uint32_t i = 80 * 200; i < 80 * 203; ++i) pc::ega.cells[i] ^= 0x0F0F0F0F;
    ++pc::ega.generation;
    ASSERT_TRUE(picture.draw(true, false));
    picture.show();
    const std::vector<uint32_t> partial = shown(picture);
    EXPECT_TRUE(partial == renderer_picture(1280, 960, false));
    size_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i) changed += before[i] != partial[i];
    EXPECT_GT(changed, 0u);
    EXPECT_LT(changed, before.size() / 10);
    EXPECT_FALSE(picture.draw(true, false));
    // A new size: a new surface, drawn whole with its borders, though the
    // screen did not change.
    SDL_SetWindowSize(window_, 1600, 900);
    ASSERT_TRUE(picture.draw(true, false));
    picture.show();
    int w = 0, h = 0;
    picture.output_size(&w, &h);
    ASSERT_EQ(w, 1600);
    ASSERT_EQ(h, 900);
    EXPECT_TRUE(shown(picture) == renderer_picture(1600, 900, false));
}

// The window made smaller than a picture can be drawn in, one pixel wide
// or high or both, after a picture at a usual size, in the window's own
// surface and with SDL's software renderer on the window (as when its
// surface cannot take the picture as it is), for both adapters' screens
// at both aspects: every pixel outside the picture's rectangle is black
// (all of the window when the rectangle is empty: the CGA's 640 x 200
// screens one pixel wide with square pixels), none of the earlier picture
// stays, and the picture is the renderer's own.
pc::Frame frame;

TEST_F(PictureSurfaceTest, TheSmallestWindowsAreBlackAroundThePictureAndKeepNothingOld) {
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{1, 1}, {1, 2}, {1, 200}, {1, 961}, {2, 1}, {320, 1}, {1281, 1}};
    for (bool with_renderer : {false, true})
        for (pc::Adapter adapter : {pc::Adapter::Ega, pc::Adapter::Cga})
            for (bool text : {true, false})
                for (bool square : {false, true})
                    for (const Size& size : sizes) {
                        SCOPED_TRACE(std::string(adapter == pc::Adapter::Ega ? "EGA" : "CGA") +
                                     (text ? " text at " : " graphics at ") + std::to_string(size.w) + " x " +
                                     std::to_string(size.h) + (square ? " square" : " 4:3") +
                                     (with_renderer ? ", software renderer" : ", window surface"));
                        if (text) text_screen(adapter, uint32_t(size.w + size.h));
                        else graphics_screen(adapter, uint32_t(size.w + size.h));
                        ASSERT_NE(open(640, 480), nullptr) << SDL_GetError();
                        SDL_Renderer* renderer =
                            with_renderer ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE) : nullptr;
                        ASSERT_TRUE(!with_renderer || renderer) << SDL_GetError();
                        {
                            host::Picture picture(window_, renderer, square);
                            ASSERT_TRUE(picture.software());
                            ASSERT_TRUE(picture.draw(true, true));
                            picture.show();
                            SDL_SetWindowSize(window_, size.w, size.h);
                            if (!with_renderer) {
                                // The new surface, as an earlier picture may leave it.
                                SDL_Surface* s = SDL_GetWindowSurface(window_);
                                ASSERT_NE(s, nullptr);
                                SDL_FillRect(s, nullptr, 0xFFFFFF);
                            }
                            // A window event: all of the window is drawn.
                            ASSERT_TRUE(picture.draw(true, true));
                            picture.show();
                            int w = 0, h = 0;
                            picture.output_size(&w, &h);
                            ASSERT_EQ(w, size.w);
                            ASSERT_EQ(h, size.h);
                            const std::vector<uint32_t> p = shown(picture);
                            ASSERT_EQ(p.size(), size_t(w) * size_t(h));
                            pc::render_frame(frame, true);
                            const host::Rect r = host::picture_rect(frame.width, frame.height, w, h, square);
                            const std::vector<uint32_t> expected = renderer_picture(w, h, square);
                            for (int y = 0; y < h; ++y)
                                for (int x = 0; x < w; ++x) {
                                    const size_t i = size_t(y) * size_t(w) + size_t(x);
                                    const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                                    if (inside) ASSERT_EQ(p[i], expected[i]) << "in the picture at " << x << "," << y;
                                    else ASSERT_EQ(p[i], 0u) << "around the picture at " << x << "," << y;
                                }
                        }
                        if (renderer) SDL_DestroyRenderer(renderer);
                        SDL_DestroyWindow(window_);
                        window_ = nullptr;
                    }
}

// The cursor blinking back and forth, then a character written between
// two blinks: each picture is the renderer's of that phase, and a blink
// changes only a few rows.
TEST_F(PictureSurfaceTest, BlinksShowEachPhaseAndOnlyItsRowsChange) {
    text_screen(pc::Adapter::Ega, 3);
    ASSERT_NE(open(1280, 960), nullptr);
    host::Picture picture(window_, nullptr, false);
    ASSERT_TRUE(picture.draw(true, true));
    picture.show();
    std::vector<uint32_t> previous = shown(picture);
    const std::vector<uint32_t> on = renderer_picture(1280, 960, false, true);
    const std::vector<uint32_t> off = renderer_picture(1280, 960, false, false);
    ASSERT_TRUE(previous == on);
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE("blink " + std::to_string(i));
        const bool blink_on = i % 2 == 0;
        if (i == 4) {
            pc::b800[2 * (3 * 80 + 7)] = '#';
            pc::b800[2 * (3 * 80 + 7) + 1] = 0x1F;
        }
        ASSERT_TRUE(picture.draw(blink_on, false));
        picture.show();
        const std::vector<uint32_t> now = shown(picture);
        if (i < 4) EXPECT_TRUE(now == (blink_on ? on : off));
        else EXPECT_TRUE(now == renderer_picture(1280, 960, false, blink_on));
        size_t changed = 0;
        for (size_t k = 0; k < now.size(); ++k) changed += now[k] != previous[k];
        EXPECT_GT(changed, 0u);
        EXPECT_LT(changed, now.size() / 4);
        previous = now;
    }
}

} // namespace
