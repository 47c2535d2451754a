// The window front end under SDL's dummy video driver: a short run with
// host key events must draw, deliver the keys and end with the program.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>

#include "host/screen.h"
#include "host/window.h"
#include "pc/machine.h"

namespace {

std::vector<pc::KeyWord> window_keys;

void push_key(SDL_Scancode sc, bool down, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

// Draws in mode 10h, beeps, then "types" on the host keyboard and reads
// the keys back through the BIOS.
void window_program() {
    pc::video_bios.set_mode(0x10);
    pc::video_bios.set_cursor(10, 10);
    pc::video_bios.write_char_attr('W', 0x0F, 1);
    pc::cpu.out(0x61, pc::cpu.in(0x61) | 3);
    pc::cpu.out(0x43, 0xB6);
    pc::cpu.out(0x42, 0x00);
    pc::cpu.out(0x42, 0x04);
    pc::cpu.busy_loop(2500);  // 10 ms
    pc::cpu.out(0x61, pc::cpu.in(0x61) & ~3);
    // Alt+Enter is the host's (fullscreen): the program sees only the Alt.
    push_key(SDL_SCANCODE_LALT, true);
    push_key(SDL_SCANCODE_RETURN, true, KMOD_LALT);
    push_key(SDL_SCANCODE_RETURN, false, KMOD_LALT);
    push_key(SDL_SCANCODE_LALT, false);
    push_key(SDL_SCANCODE_Q, true);
    push_key(SDL_SCANCODE_Q, false);
    push_key(SDL_SCANCODE_UP, true);     // grey Up: E0 48
    push_key(SDL_SCANCODE_UP, false);
    push_key(SDL_SCANCODE_KP_8, true);   // keypad 8 / Up: 48
    push_key(SDL_SCANCODE_KP_8, false);
    for (int i = 0; i < 3; ++i) window_keys.push_back(pc::bios_keyboard.read());
    pc::video_bios.set_mode(3);
    pc::cpu.busy_loop(5000);
    pc::dos.terminate(7);
}

TEST(WindowFrontEnd, DummyDriverRunDeliversKeysAndEnds) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    window_keys.clear();
    host::WindowOptions options;
    options.time_limit_ms = 20000;
    pc::MachineConfig config;
    const auto start = std::chrono::steady_clock::now();
    const int code = host::run_window(window_program, config, options);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(code, 7);
    ASSERT_EQ(window_keys.size(), 3u);
    EXPECT_EQ(window_keys[0].scan, 0x10);
    EXPECT_EQ(window_keys[0].ch, 'q');
    EXPECT_EQ(window_keys[1].scan, 0x48);
    EXPECT_EQ(window_keys[2].scan, 0x48);
    EXPECT_EQ(pc::speaker.log_count, 1);
    EXPECT_GE(pc::speaker.log[0].duration_ns, 9000000u);
    // The real clock drove the run: the busy loops took their time.
    EXPECT_GE(took, std::chrono::milliseconds(30));
}

// A red block on black in mode 10h, held for a while on the screen.
void block_program() {
    pc::video_bios.set_mode(0x10);
    pc::cpu.out(0x3CE, pc::GC_SET_RESET);
    pc::cpu.out(0x3CF, 4);
    pc::cpu.out(0x3CE, pc::GC_ENABLE_SET_RESET);
    pc::cpu.out(0x3CF, 0x0F);
    for (int y = 100; y < 200; ++y)
        for (int b = 20; b < 40; ++b) {
            const uint16_t off = static_cast<uint16_t>(80 * y + b);
            pc::ega.read(off);
            pc::ega.write(off, 0xFF);
        }
    pc::cpu.out(0x3CF, 0);
    pc::cpu.busy_loop(25000);  // 100 ms on the screen
    pc::dos.terminate(0);
}

TEST(WindowFrontEnd, ShowsTheScreenAtFourToThree) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    host::WindowOptions options;
    options.time_limit_ms = 20000;
    options.keep_picture = true;
    ASSERT_EQ(host::run_window(block_program, pc::MachineConfig{}, options), 0);
    const host::WindowPicture& pic = host::last_window_picture();
    ASSERT_GT(pic.width, 0);
    const pc::Frame& f = host::render_screen();
    ASSERT_EQ(f.width, 640);
    const host::Rect r = host::picture_rect(f.width, f.height, pic.width, pic.height, false);
    EXPECT_EQ(r.w * 3, r.h * 4);
    int compared = 0;
    for (int y = 3; y < f.height - 3; y += 7)
        for (int x = 3; x < f.width - 3; x += 7) {
            // Away from the block's edges, where the smoothing mixes colours.
            const bool near_edge = (std::abs(x - 160) < 3 || std::abs(x - 320) < 3) ||
                                   (std::abs(y - 100) < 3 || std::abs(y - 200) < 3);
            if (near_edge) continue;
            const int wx = r.x + static_cast<int>((x + 0.5) * r.w / f.width);
            const int wy = r.y + static_cast<int>((y + 0.5) * r.h / f.height);
            ASSERT_EQ(pic.pixels[wy * pic.width + wx], host::frame_rgb(f, x, y)) << x << "," << y;
            ++compared;
        }
    EXPECT_GT(compared, 4000);
    EXPECT_EQ(host::frame_rgb(f, 200, 150), pc::ega_colour_rgb(0x04));
}

TEST(WindowFrontEnd, PictureShapeAndStartSize) {
    struct Case {
        int fw, fh, ow, oh;
        bool square;
        host::Rect r;
    };
    const Case cases[] = {
        {640, 350, 1280, 960, false, {0, 0, 1280, 960}},
        {640, 350, 1600, 960, false, {160, 0, 1280, 960}},   // bars left and right
        {640, 350, 1280, 1200, false, {0, 120, 1280, 960}},  // bars above and below
        {640, 350, 1280, 700, true, {0, 0, 1280, 700}},
        {320, 200, 1000, 1000, true, {0, 187, 1000, 625}},
        {640, 350, 0, 0, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        host::Rect r = host::picture_rect(c.fw, c.fh, c.ow, c.oh, c.square);
        EXPECT_EQ(r.x, c.r.x) << c.ow << "x" << c.oh;
        EXPECT_EQ(r.y, c.r.y) << c.ow << "x" << c.oh;
        EXPECT_EQ(r.w, c.r.w) << c.ow << "x" << c.oh;
        EXPECT_EQ(r.h, c.r.h) << c.ow << "x" << c.oh;
    }
    host::WindowOptions o;
    int w, h;
    host::initial_window_size(640, 350, o, &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 960);
    host::initial_window_size(320, 200, o, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    o.square_pixels = true;
    o.scale = 3;
    host::initial_window_size(640, 350, o, &w, &h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1050);
}

} // namespace
