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
