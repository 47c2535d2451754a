// The window's picture: the emulated screen enlarged into the renderer's
// output, centred at 4:3 (or at the pixels' own aspect) with black around.
//
// The enlargement is nearest-neighbour to a whole multiple k of the screen
// at least as large as the picture, then a smooth (bilinear) scale down to
// the picture's size.  With a GPU both steps are the renderer's own, on
// render targets.  With SDL's software renderer they are done here in one
// step, exactly as that renderer's nearest and linear scaling would do them
// one after the other (its 7-bit fixed-point weights, vertical sums kept
// whole, then the horizontal ones), into a streaming texture of the
// picture's size: only the picture rows that changed screen rows reach are
// made again, and only those are copied to the window.  Without a renderer
// the same rows are made straight in the window's own surface, and only
// those rows are sent to the window system.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "pc/video.h"

namespace host {

class Picture {
  public:
    // The software path when the renderer is SDL's software renderer, or
    // when `software` forces it (tests).
    Picture(SDL_Renderer* renderer, bool square_pixels, bool software = false);
    // In a window: with its renderer, or without one (null) in the
    // window's own surface (see surface_usable()).
    Picture(SDL_Window* window, SDL_Renderer* renderer, bool square_pixels);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Draws the screen as it is (in the blink phase given) into the
    // renderer's output, not yet presented.  `whole`: the output may no
    // longer hold what was drawn before (a window event), so all of it is
    // drawn.  False when nothing needed drawing (the same pixels as before)
    // or nothing could be drawn.
    bool draw(bool blink_on, bool whole);

    // The renderer lost its render targets, or all its textures.
    void targets_reset();
    void device_reset();

    // Shows what draw() drew: the renderer's present, or the rows of the
    // window's surface that were drawn.
    void show();
    // The output's size, and its pixels (0xRRGGBB, w x h) as shown.
    void output_size(int* w, int* h) const;
    bool read_pixels(uint32_t* out, int w, int h) const;

    bool software() const { return software_; }

    // Whether the window's surface takes the picture as it is made
    // (32-bit 0xRRGGBB pixels).
    static bool surface_usable(SDL_Window* window);

  private:
    // known: per screen row whether it changed since the picture was made,
    // when that is known without comparing.
    bool draw_software(const pc::Frame& f, int ow, int oh, bool whole, const uint8_t* known = nullptr);
    bool draw_in_surface(const pc::Frame& f, int first, int last, bool whole);
    void remember_rows(const pc::Frame& f);
    bool draw_targets(const pc::Frame& f, int ow, int oh, int phase);
    void fill_borders(int ow, int oh);
    void fill_surface_borders(SDL_Surface* s);
    void build_tables(int fw, int fh);
    void horizontal(const pc::Frame& f, int row, uint64_t* out) const;
    void make_rows(const pc::Frame& f, int first, int last, uint32_t* out, int pitch);
    SDL_Texture* target_texture(SDL_Texture** t, int* tw, int* th, int w, int h, SDL_ScaleMode mode);
    void destroy_textures();

    SDL_Renderer* renderer_;
    SDL_Window* window_ = nullptr;  // when drawing in its surface
    SDL_Surface* surface_ = nullptr;  // the surface drawn in last
    SDL_Rect shown_ = {};             // what of it show() sends; empty: nothing
    bool square_;
    bool software_;
    std::unique_ptr<pc::Frame> frame_, last_;  // the screen (render targets); what the picture shows
    bool last_valid_ = false;
    // Software path: the screen in each blink phase ([1]: text blinked
    // off), valid while the fingerprint is the same.
    std::unique_ptr<pc::Frame> phases_[2];
    uint64_t phase_fingerprint_[2] = {};
    bool phase_valid_[2] = {};
    // The phase and screen the picture shows (-1: not known), and per
    // screen row whether the two phases differ (valid while both are of
    // one screen).
    int shown_phase_ = -1;
    bool last_is_frame_ = false;  // the last draw left last_ as its screen
    uint64_t shown_fingerprint_ = 0;
    std::vector<uint8_t> phase_diff_;
    bool diff_valid_ = false;

    // The geometry the tables and textures are for.
    int fw_ = 0, fh_ = 0, ow_ = 0, oh_ = 0;
    int rx_ = 0, ry_ = 0, rw_ = 0, rh_ = 0;

    // Software path: per picture column the two screen columns it mixes
    // and the second one's weight (0 to 128); the same per picture row.
    std::vector<uint16_t> col_a_, col_b_, row_a_, row_b_;
    std::vector<uint8_t> col_w_, row_w_;
    std::vector<uint32_t> col_pair_;    // per picture column: w << 16 | (128 - w)
    std::vector<uint8_t> row_changed_;  // per screen row
    std::vector<uint64_t> sums_[2];     // two screen rows' horizontal sums, per picture column
    SDL_Texture* picture_ = nullptr;    // rw_ x rh_, streaming

    // Render-target path: the source, the whole-multiple enlargement and
    // the finished pictures of the two blink phases ([1]: text blinked
    // off), valid for cache_fingerprint_ in an output of ow_ x oh_.
    SDL_Texture* source_ = nullptr;
    int source_w_ = 0, source_h_ = 0;
    SDL_Texture* scaled_ = nullptr;
    int scaled_w_ = 0, scaled_h_ = 0;
    SDL_Texture* final_[2] = {};
    int final_w_[2] = {}, final_h_[2] = {};
    bool cached_[2] = {};
    uint64_t cache_fingerprint_ = 0;
    int cache_ow_ = 0, cache_oh_ = 0;
};

// The two index maps and weights of one direction (for tests): picture
// pixel i of `to` mixes screen pixels a[i] and b[i], b with weight w[i] of
// 128, after nearest-neighbour from `from` to from * k and linear from
// there to `to`, as SDL's software renderer scales.
void picture_weights(int from, int k, int to, bool columns, uint16_t* a, uint16_t* b, uint8_t* w);

} // namespace host
