// The window's picture: the screen enlarged into the renderer's output.
#include "host/picture.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/window.h"

namespace host {
namespace {

bool text_mode() {
    const uint8_t m = pc::video_bios.mode_;
    return m <= 3 || m == 7;
}

// The whole multiple the screen is first enlarged to: at least the
// picture's size, at most 8.
int whole_multiple(int fw, int fh, int w, int h) {
    int k = std::max(1, std::max((w + fw - 1) / fw, (h + fh - 1) / fh));
    return k > 8 ? 8 : k;
}

// Where the software renderer's nearest-neighbour scaling from `from` to
// `to` pixels takes each of its pixels from, in map[0..to): asked of SDL
// itself, on a surface of one row (columns) or one column (rows).
void nearest_map(int from, int to, bool columns, std::vector<uint16_t>& map) {
    map.assign(size_t(to), 0);
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, columns ? from : 1, columns ? 1 : from, 32,
                                                      SDL_PIXELFORMAT_RGB888);
    SDL_Surface* dst =
        SDL_CreateRGBSurfaceWithFormat(0, columns ? to : 1, columns ? 1 : to, 32, SDL_PIXELFORMAT_RGB888);
    if (src && dst) {
        for (int i = 0; i < from; ++i)
            *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(src->pixels) + (columns ? 4 * i : i * src->pitch)) =
                uint32_t(i);
        if (SDL_SoftStretch(src, nullptr, dst, nullptr) == 0)
            for (int i = 0; i < to; ++i)
                map[size_t(i)] = uint16_t(*reinterpret_cast<const uint32_t*>(
                    static_cast<const uint8_t*>(dst->pixels) + (columns ? 4 * i : i * dst->pitch)));
    }
    if (src) SDL_FreeSurface(src);
    if (dst) SDL_FreeSurface(dst);
}

// The software renderer's linear scaling from `from` to `to` pixels: each
// pixel i mixes pixels index[i] and index[i] + 1 of the source, the second
// with weight frac[i] of 128.  16.16 fixed point: the step is from / to,
// the first pixel's centre at half a step, less half a source pixel.
// Columns before the first source pixel take it alone, those past the last
// but one take the last alone; rows outside take the first or the last.
void linear_weights(int from, int to, bool columns, std::vector<int>& index, std::vector<int>& second,
                    std::vector<uint8_t>& frac) {
    index.assign(size_t(to), 0);
    second.assign(size_t(to), 0);
    frac.assign(size_t(to), 0);
    if (to <= 0) return;
    const int step = int((int64_t(from) << 16) / to);
    const int start = int((int64_t(step) * 0x8000 + 0x8000) >> 16) - 0x8000;
    int fp = start;
    for (int i = 0; i < to; ++i, fp += step) {
        const size_t n = size_t(i);
        if (fp < 0) {
            index[n] = second[n] = 0;
        } else if (int(uint32_t(fp) >> 16) > from - 2) {
            if (columns) {
                index[n] = from - 2;
                second[n] = from - 1;
                frac[n] = 128;
            } else {
                index[n] = second[n] = from - 1;
            }
        } else {
            index[n] = int(uint32_t(fp) >> 16);
            second[n] = index[n] + 1;
            frac[n] = uint8_t((uint32_t(fp) >> 9) & 127);
        }
        if (from < 2) index[n] = second[n] = 0;
    }
}

// A pixel 0xRRGGBB as three 16-bit lanes.
inline uint64_t spread(uint32_t p) {
    return (p & 0xFFu) | uint64_t(p & 0xFF00u) << 8 | uint64_t(p & 0xFF0000u) << 16;
}
// Three lanes of 0 to 255 back to a pixel.
inline uint32_t pack(uint64_t v) {
    return uint32_t(v & 0xFFu) | uint32_t((v >> 8) & 0xFF00u) | uint32_t((v >> 16) & 0xFF0000u);
}
constexpr uint64_t LANES = 0x00FF00FF00FFull;

} // namespace

void picture_weights(int from, int k, int to, bool columns, uint16_t* a, uint16_t* b, uint8_t* w) {
    std::vector<uint16_t> near;
    nearest_map(from, from * k, columns, near);
    std::vector<int> index, second;
    std::vector<uint8_t> frac;
    linear_weights(from * k, to, columns, index, second, frac);
    for (int i = 0; i < to; ++i) {
        a[i] = near[size_t(index[size_t(i)])];
        b[i] = near[size_t(second[size_t(i)])];
        w[i] = frac[size_t(i)];
    }
}

Picture::Picture(SDL_Renderer* renderer, bool square_pixels, bool software)
    : renderer_(renderer), square_(square_pixels), software_(software), frame_(new pc::Frame), last_(new pc::Frame),
      phases_{std::make_unique<pc::Frame>(), std::make_unique<pc::Frame>()} {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0)
        software_ = true;
    if (!software_ && SDL_RenderTargetSupported(renderer) != SDL_TRUE) software_ = true;
}

Picture::Picture(SDL_Window* window, SDL_Renderer* renderer, bool square_pixels)
    : renderer_(renderer), window_(renderer ? nullptr : window), square_(square_pixels), software_(!renderer),
      frame_(new pc::Frame), last_(new pc::Frame),
      phases_{std::make_unique<pc::Frame>(), std::make_unique<pc::Frame>()} {
    if (!renderer) return;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0)
        software_ = true;
    if (!software_ && SDL_RenderTargetSupported(renderer) != SDL_TRUE) software_ = true;
}

Picture::~Picture() { destroy_textures(); }

bool Picture::surface_usable(SDL_Window* window) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s || !s->format || s->format->BytesPerPixel != 4) return false;
    const SDL_PixelFormat& f = *s->format;
    return f.Rmask == 0xFF0000u && f.Gmask == 0xFF00u && f.Bmask == 0xFFu;
}

void Picture::output_size(int* w, int* h) const {
    *w = *h = 0;
    if (!window_) {
        SDL_GetRendererOutputSize(renderer_, w, h);
    } else if (surface_) {
        *w = surface_->w;
        *h = surface_->h;
    }
}

bool Picture::read_pixels(uint32_t* out, int w, int h) const {
    if (!window_) {
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, out, w * 4) != 0) return false;
        for (size_t i = 0; i < size_t(w) * size_t(h); ++i) out[i] &= 0xFFFFFF;
        return true;
    }
    if (!surface_ || surface_->w != w || surface_->h != h) return false;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface_->pixels) + size_t(y) * size_t(surface_->pitch));
        for (int x = 0; x < w; ++x) out[size_t(y) * size_t(w) + size_t(x)] = row[x] & 0xFFFFFF;
    }
    return true;
}

void Picture::show() {
    if (!window_) {
        SDL_RenderPresent(renderer_);
        return;
    }
    if (shown_.w > 0 && shown_.h > 0) SDL_UpdateWindowSurfaceRects(window_, &shown_, 1);
    shown_ = SDL_Rect{};
}

void Picture::targets_reset() {
    shown_phase_ = -1;
    cached_[0] = cached_[1] = false;
    phase_valid_[0] = phase_valid_[1] = false;
    last_valid_ = false;
}

void Picture::device_reset() { destroy_textures(); }

void Picture::destroy_textures() {
    SDL_Texture** all[] = {&picture_, &source_, &scaled_, &final_[0], &final_[1]};
    for (SDL_Texture** t : all) {
        if (*t) SDL_DestroyTexture(*t);
        *t = nullptr;
    }
    source_w_ = source_h_ = scaled_w_ = scaled_h_ = 0;
    final_w_[0] = final_h_[0] = final_w_[1] = final_h_[1] = 0;
    cached_[0] = cached_[1] = false;
    phase_valid_[0] = phase_valid_[1] = false;
    last_valid_ = false;
    shown_phase_ = -1;
    fw_ = fh_ = ow_ = oh_ = 0;
}

bool Picture::draw(bool blink_on, bool whole) {
    int ow = 0, oh = 0;
    if (window_) {
        // A new surface (the window's size changed) holds nothing drawn.
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        if (!s) return false;
        if (s != surface_ || s->w != ow_ || s->h != oh_) whole = true;
        surface_ = s;
        ow = s->w;
        oh = s->h;
    } else {
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    }
    const uint64_t fingerprint = pc::video_fingerprint();
    if (software_) {
        // The screen of each blink phase is kept while the screen stays
        // the same: a blink only compares the two.
        const int phase = text_mode() && !blink_on ? 1 : 0;
        if (!phase_valid_[phase] || phase_fingerprint_[phase] != fingerprint) {
            pc::render_frame(*phases_[phase], blink_on);
            phase_fingerprint_[phase] = fingerprint;
            phase_valid_[phase] = true;
            diff_valid_ = false;
        }
        // While the picture shows the other phase of the same screen, the
        // rows that change are those where the two phases differ (the
        // cursor's, the blinking characters'): found once, not at every
        // blink.
        const uint8_t* known = nullptr;
        const int other = 1 - phase;
        if (shown_phase_ == other && shown_fingerprint_ == fingerprint && phase_valid_[other] &&
            phase_fingerprint_[other] == fingerprint) {
            if (!diff_valid_) {
                const pc::Frame& a = *phases_[0];
                const pc::Frame& b = *phases_[1];
                phase_diff_.assign(size_t(a.height), 1);
                if (a.width == b.width && a.height == b.height)
                    for (int y = 0; y < a.height; ++y) {
                        const size_t row = size_t(y) * size_t(a.width);
                        phase_diff_[size_t(y)] =
                            std::memcmp(a.rgb + row, b.rgb + row, size_t(a.width) * sizeof(uint32_t)) != 0;
                    }
                diff_valid_ = true;
            }
            known = phase_diff_.data();
        }
        const bool drawn = draw_software(*phases_[phase], ow, oh, whole, known);
        // What the picture shows now, unless nothing could be drawn.
        shown_phase_ = last_valid_ && last_is_frame_ ? phase : -1;
        shown_fingerprint_ = fingerprint;
        return drawn;
    }
    if (fingerprint != cache_fingerprint_ || ow != cache_ow_ || oh != cache_oh_) {
        cached_[0] = cached_[1] = false;
        cache_fingerprint_ = fingerprint;
        cache_ow_ = ow;
        cache_oh_ = oh;
    }
    // The graphics modes do not blink: one picture serves both phases.
    const int phase = text_mode() && !blink_on ? 1 : 0;
    if (!cached_[phase]) pc::render_frame(*frame_, blink_on);
    return draw_targets(*frame_, ow, oh, phase);
}

void Picture::fill_surface_borders(SDL_Surface* s) {
    const int ow = s->w, oh = s->h;
    const SDL_Rect borders[4] = {{0, 0, ow, ry_},
                                 {0, ry_ + rh_, ow, oh - ry_ - rh_},
                                 {0, ry_, rx_, rh_},
                                 {rx_ + rw_, ry_, ow - rx_ - rw_, rh_}};
    for (const SDL_Rect& b : borders)
        if (b.w > 0 && b.h > 0) SDL_FillRect(s, &b, 0);
}

void Picture::fill_borders(int ow, int oh) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // Black only around the picture: the picture covers the rest.
    const SDL_Rect borders[4] = {{0, 0, ow, ry_},
                                 {0, ry_ + rh_, ow, oh - ry_ - rh_},
                                 {0, ry_, rx_, rh_},
                                 {rx_ + rw_, ry_, ow - rx_ - rw_, rh_}};
    for (const SDL_Rect& b : borders)
        if (b.w > 0 && b.h > 0) SDL_RenderFillRect(renderer_, &b);
}

// -- software: our own scaling into a streaming texture ----------------------

void Picture::build_tables(int fw, int fh) {
    const int k = whole_multiple(fw, fh, rw_, rh_);
    col_a_.resize(size_t(rw_));
    col_b_.resize(size_t(rw_));
    col_w_.resize(size_t(rw_));
    row_a_.resize(size_t(rh_));
    row_b_.resize(size_t(rh_));
    row_w_.resize(size_t(rh_));
    picture_weights(fw, k, rw_, true, col_a_.data(), col_b_.data(), col_w_.data());
    picture_weights(fh, k, rh_, false, row_a_.data(), row_b_.data(), row_w_.data());
    col_pair_.resize(size_t(rw_));
    for (size_t x = 0; x < size_t(rw_); ++x) col_pair_[x] = uint32_t(col_w_[x]) << 16 | (128u - col_w_[x]);
    row_changed_.assign(size_t(fh), 1);
    sums_[0].assign(size_t(rw_), 0);
    sums_[1].assign(size_t(rw_), 0);
}

// The horizontal step of screen row `row` of f: per picture column, per
// channel, a * (128 - w) + b * w of its two screen pixels, not shifted.
void Picture::horizontal(const pc::Frame& f, int row, uint64_t* out) const {
    const uint32_t* s = f.rgb + size_t(row) * size_t(f.width);
    const uint16_t* ca = col_a_.data();
    const uint16_t* cb = col_b_.data();
    const uint8_t* cw = col_w_.data();
    int x = 0;
#if defined(__SSE2__)
    // Four columns at a time: the two pixels' channels side by side as
    // 16-bit pairs, multiplied by the pair of weights and summed.
    const uint32_t* wp = col_pair_.data();
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= rw_; x += 4) {
        const __m128i a = _mm_and_si128(
            _mm_set_epi32(int(s[ca[x + 3]]), int(s[ca[x + 2]]), int(s[ca[x + 1]]), int(s[ca[x]])), rgb);
        const __m128i b = _mm_and_si128(
            _mm_set_epi32(int(s[cb[x + 3]]), int(s[cb[x + 2]]), int(s[cb[x + 1]]), int(s[cb[x]])), rgb);
        const __m128i ab01 = _mm_unpacklo_epi8(a, b), ab23 = _mm_unpackhi_epi8(a, b);
        const __m128i m0 = _mm_madd_epi16(_mm_unpacklo_epi8(ab01, zero), _mm_set1_epi32(int(wp[x])));
        const __m128i m1 = _mm_madd_epi16(_mm_unpackhi_epi8(ab01, zero), _mm_set1_epi32(int(wp[x + 1])));
        const __m128i m2 = _mm_madd_epi16(_mm_unpacklo_epi8(ab23, zero), _mm_set1_epi32(int(wp[x + 2])));
        const __m128i m3 = _mm_madd_epi16(_mm_unpackhi_epi8(ab23, zero), _mm_set1_epi32(int(wp[x + 3])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packs_epi32(m0, m1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 2), _mm_packs_epi32(m2, m3));
    }
#endif
    for (; x < rw_; ++x) {
        const uint32_t a = s[ca[x]], b = s[cb[x]];
        const uint32_t w = cw[x];
        out[x] = a == b ? spread(a) << 7 : spread(a) * (128 - w) + spread(b) * w;
    }
}

namespace {

// A picture row from one screen row's horizontal sums: each shifted right by 7.
void single_row(const uint64_t* h, int n, uint32_t* out) {
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= n; x += 4) {
        const __m128i h01 = _mm_srli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + x)), 7);
        const __m128i h23 = _mm_srli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + x + 2)), 7);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(h01, h23));
    }
#endif
    for (; x < n; ++x) out[x] = pack((h[x] >> 7) & LANES);
}

// A picture row from two screen rows' horizontal sums, the second with
// weight wv of 128: per channel (a * (128 - wv) + b * wv) >> 14.
void mixed_row(const uint64_t* h0, const uint64_t* h1, uint32_t wv, int n, uint32_t* out) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i w = _mm_set1_epi32(int(wv << 16 | (128 - wv)));
    for (; x + 4 <= n; x += 4) {
        const __m128i a01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h0 + x));
        const __m128i b01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h1 + x));
        const __m128i a23 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h0 + x + 2));
        const __m128i b23 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h1 + x + 2));
        const __m128i p0 = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a01, b01), w), 14);
        const __m128i p1 = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a01, b01), w), 14);
        const __m128i p2 = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a23, b23), w), 14);
        const __m128i p3 = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a23, b23), w), 14);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3)));
    }
#endif
    // Lanes 0 and 2 in 32 bits each, lane 1 alone.
    constexpr uint64_t EVEN = 0x0000FFFF0000FFFFull;
    for (; x < n; ++x) {
        const uint64_t a = h0[x], b = h1[x];
        const uint64_t even = (a & EVEN) * (128 - wv) + (b & EVEN) * wv;
        const uint64_t odd = ((a >> 16) & 0xFFFF) * (128 - wv) + ((b >> 16) & 0xFFFF) * wv;
        out[x] = uint32_t((even & 0xFFFFFFFFu) >> 14) | uint32_t(odd >> 14) << 8 | uint32_t(even >> 46) << 16;
    }
}

} // namespace

// Picture rows first to last (of the picture) from the screen f into out.
// The renderer's linear step sums per channel a * (128 - w) + b * w
// vertically, the same of two such sums horizontally, and shifts the
// result right by 14: the same sum in the other order, horizontal first,
// gives the same pixels.  A picture row from one screen row is its
// horizontal sums shifted right by 7.
void Picture::make_rows(const pc::Frame& f, int first, int last, uint32_t* out, int pitch) {
    int held[2] = {-1, -1};  // the screen rows in sums_[0] and sums_[1]
    auto sums = [&](int row) -> const uint64_t* {
        for (int i = 0; i < 2; ++i)
            if (held[i] == row) return sums_[i].data();
        // Rows come in order: the lower one held is no longer needed.
        const int i = held[0] < held[1] ? 0 : 1;
        held[i] = row;
        horizontal(f, row, sums_[i].data());
        return sums_[i].data();
    };
    const uint32_t* previous = nullptr;
    int previous_row = -1;  // the screen row of `previous`, when of one row
    for (int y = first; y <= last; ++y, out = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) + pitch)) {
        const size_t n = size_t(y);
        const int top = row_a_[n], bottom = row_b_[n];
        const uint32_t wv = row_w_[n];
        if (top == bottom || wv == 0) {
            if (previous && previous_row == top) {
                std::memcpy(out, previous, size_t(rw_) * sizeof(uint32_t));
            } else {
                single_row(sums(top), rw_, out);
            }
            previous = out;
            previous_row = top;
            continue;
        }
        const uint64_t* h0 = sums(top);
        const uint64_t* h1 = sums(bottom);
        mixed_row(h0, h1, wv, rw_, out);
        previous = nullptr;
    }
}

// What the picture now shows: the screen rows that changed.
void Picture::remember_rows(const pc::Frame& f) {
    const int fw = f.width;
    for (int y = 0; y < f.height; ++y)
        if (row_changed_[size_t(y)])
            std::memcpy(last_->rgb + size_t(y) * size_t(fw), f.rgb + size_t(y) * size_t(fw), size_t(fw) * sizeof(uint32_t));
    last_valid_ = true;
    last_is_frame_ = true;
}

bool Picture::draw_software(const pc::Frame& f, int ow, int oh, bool whole, const uint8_t* known) {
    last_is_frame_ = false;
    const int fw = f.width, fh = f.height;
    if (fw <= 0 || fh <= 0 || ow <= 0 || oh <= 0) return false;
    // An output too narrow or too low for a picture row or column (one
    // pixel wide at 640 x 200 with square pixels) has no picture: all of
    // it is border.
    if (fw != fw_ || fh != fh_ || ow != ow_ || oh != oh_ || (!picture_ && !window_ && rw_ > 0 && rh_ > 0)) {
        const Rect r = picture_rect(fw, fh, ow, oh, square_);
        fw_ = fh_ = ow_ = oh_ = 0;
        if (!window_) {
            if (picture_) SDL_DestroyTexture(picture_);
            picture_ = nullptr;
            if (r.w > 0 && r.h > 0) {
                picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, r.w, r.h);
                if (!picture_) return false;
                SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
            }
        }
        rx_ = r.x;
        ry_ = r.y;
        rw_ = r.w;
        rh_ = r.h;
        build_tables(fw, fh);
        fw_ = fw;
        fh_ = fh;
        ow_ = ow;
        oh_ = oh;
        last_valid_ = false;
        whole = true;
    }
    // In the window's surface the picture is the output itself: when all
    // of the output is to be drawn, so are all its rows.
    if (window_ && whole) last_valid_ = false;
    // The screen rows that changed since the picture was made.
    bool any = false;
    for (int y = 0; y < fh; ++y) {
        const size_t row = size_t(y) * size_t(fw);
        const bool changed =
            !last_valid_ || (known ? known[y] != 0
                                   : std::memcmp(f.rgb + row, last_->rgb + row, size_t(fw) * sizeof(uint32_t)) != 0);
        row_changed_[size_t(y)] = changed;
        any = any || changed;
    }
    if (!any && !whole) {
        last_is_frame_ = true;
        return false;
    }
    int first = rh_, last = -1;
    if (any)
        for (int y = 0; y < rh_; ++y)
            if (row_changed_[row_a_[size_t(y)]] || row_changed_[row_b_[size_t(y)]]) {
                first = std::min(first, y);
                last = y;
            }
    if (window_) return draw_in_surface(f, first, last, whole);
    if (last >= first) {
        const SDL_Rect band{0, first, rw_, last - first + 1};
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(picture_, &band, &pixels, &pitch) != 0) return false;
        make_rows(f, first, last, static_cast<uint32_t*>(pixels), pitch);
        SDL_UnlockTexture(picture_);
    }
    remember_rows(f);
    if (whole) {
        fill_borders(ow, oh);
        const SDL_Rect dst{rx_, ry_, rw_, rh_};
        if (picture_) SDL_RenderCopy(renderer_, picture_, nullptr, &dst);
    } else if (last >= first) {
        // The window still shows the rest of the picture.
        const SDL_Rect src{0, first, rw_, last - first + 1};
        const SDL_Rect dst{rx_, ry_ + first, rw_, last - first + 1};
        SDL_RenderCopy(renderer_, picture_, &src, &dst);
    }
    return true;
}

// The picture rows first to last (none when last < first) made in the
// window's surface, with the borders when whole.
bool Picture::draw_in_surface(const pc::Frame& f, int first, int last, bool whole) {
    SDL_Surface* s = surface_;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    if (last >= first) {
        uint8_t* at = static_cast<uint8_t*>(s->pixels) + size_t(ry_ + first) * size_t(s->pitch) + size_t(rx_) * 4;
        make_rows(f, first, last, reinterpret_cast<uint32_t*>(at), s->pitch);
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (whole) fill_surface_borders(s);
    remember_rows(f);
    // What show() sends: all of it, or the band drawn, with any band drawn
    // since the last show.
    SDL_Rect band = whole ? SDL_Rect{0, 0, s->w, s->h} : SDL_Rect{rx_, ry_ + first, rw_, last - first + 1};
    if (shown_.w > 0 && shown_.h > 0 && band.h > 0) SDL_UnionRect(&shown_, &band, &band);
    if (band.h > 0) shown_ = band;
    return true;
}

// -- render targets: the renderer's own scaling ------------------------------

// A render-target texture of w x h in *t, made anew when its size differs.
SDL_Texture* Picture::target_texture(SDL_Texture** t, int* tw, int* th, int w, int h, SDL_ScaleMode mode) {
    if (*t && *tw == w && *th == h) return *t;
    if (*t) SDL_DestroyTexture(*t);
    *t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
    *tw = *th = 0;
    if (!*t) return nullptr;
    SDL_SetTextureScaleMode(*t, mode);
    *tw = w;
    *th = h;
    return *t;
}

// The picture is made once per screen contents, output size and blink
// phase, and kept in a texture of its own: a present while nothing changed
// (a blink of the text cursor) only copies that texture as it is.
bool Picture::draw_targets(const pc::Frame& f, int ow, int oh, int phase) {
    SDL_Texture* shown = nullptr;
    Rect r{rx_, ry_, rw_, rh_};
    if (cached_[phase]) {
        shown = final_[phase];
    } else {
        const int fw = f.width, fh = f.height;
        if (fw <= 0 || fh <= 0) return false;
        if (!source_ || fw != source_w_ || fh != source_h_) {
            if (source_) SDL_DestroyTexture(source_);
            source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, fw, fh);
            source_w_ = source_h_ = 0;
            if (!source_) return false;
            SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
            source_w_ = fw;
            source_h_ = fh;
        }
        SDL_UpdateTexture(source_, nullptr, f.rgb, fw * 4);
        r = picture_rect(fw, fh, ow, oh, square_);
        shown = source_;
        if (r.w > 0 && r.h > 0) {
            // Nearest-neighbour to a whole multiple at least as large as
            // the picture, then a linear scale down to it.
            const int k = whole_multiple(fw, fh, r.w, r.h);
            SDL_Texture* big = target_texture(&scaled_, &scaled_w_, &scaled_h_, fw * k, fh * k, SDL_ScaleModeLinear);
            SDL_Texture* fin =
                target_texture(&final_[phase], &final_w_[phase], &final_h_[phase], r.w, r.h, SDL_ScaleModeNearest);
            if (big && fin && SDL_SetRenderTarget(renderer_, big) == 0) {
                SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
                if (SDL_SetRenderTarget(renderer_, fin) == 0) {
                    SDL_RenderCopy(renderer_, big, nullptr, nullptr);
                    shown = fin;
                    cached_[phase] = true;
                } else {
                    shown = big;
                }
                SDL_SetRenderTarget(renderer_, nullptr);
            }
        }
        rx_ = r.x;
        ry_ = r.y;
        rw_ = r.w;
        rh_ = r.h;
    }
    fill_borders(ow, oh);
    const SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_RenderCopy(renderer_, shown, nullptr, &dst);
    return true;
}

} // namespace host
