// Design rendering and view: the view transform and the view commands, the
// full redraw and the item-draw protocol, the track and pad drawers, the
// overlays (grid, scale marks, design border, block box) and the editing
// cursor.
//
// The stroke font and the text drawer are declared in render/text.h.
#pragma once
#include <cstdint>

// ---------------------------------------------------------------------------
// View transform

// zoom_shift of the page printer's fractional scale.
inline constexpr uint16_t ZOOM_FRACTIONAL = 0xFFFF;
// Pixels per design unit at ZOOM_FRACTIONAL, as a fraction of 65536.
inline constexpr uint16_t raster_scale = 0xA000;

// The view: which design point lies on pixel (0, 0) and how many design
// units make one pixel.
struct ViewTransform {
    int16_t view_origin_x = 0;   // design x on pixel column 0
    int16_t view_origin_y = 0;   // design y on pixel row 0 (bottom row)
    uint16_t zoom_shift = 0;     // one pixel = 2^zoom_shift units, or ZOOM_FRACTIONAL
};
extern ViewTransform view;

// The four pixel values that transform_segment leaves in seg_x1 .. seg_y2.
struct SegmentPixels {
    int16_t x1, y1, x2, y2;
};

// One design coordinate against an origin to a pixel at the current zoom:
// the nearest pixel, an exact half going upwards (also for negative
// differences); scale_fractional at ZOOM_FRACTIONAL.
inline int16_t transform_coordinate(int16_t v, int16_t origin);
// seg_x1, seg_y1, seg_x2, seg_y2 from design units to pixels in place.
SegmentPixels transform_segment();
// The same after masking each word to its 13-bit position.
SegmentPixels transform_segment_masked();
// v x raster_scale / 65536 to the nearest, halves away from zero.
int16_t scale_fractional(int16_t v);
// A half-width, radius or half-size in design units to pixels, truncated.
inline uint8_t scale_size(uint8_t s) {
    if (view.zoom_shift == ZOOM_FRACTIONAL) return uint8_t((uint32_t(s) * raster_scale + 32768u) >> 16);
    if (view.zoom_shift >= 8) return 0;
    return uint8_t(s >> view.zoom_shift);
}

inline int16_t transform_coordinate(int16_t v, int16_t origin) {
    int16_t d = int16_t(uint16_t(v) - uint16_t(origin));
    uint16_t z = view.zoom_shift;
    if (z == 0) return d;
    if (z == ZOOM_FRACTIONAL) return scale_fractional(d);
    if (z > 15) z = 15;
    // z - 1 arithmetic shifts, then one more whose shifted-out bit is added:
    // the nearest pixel with halves upwards, without 16-bit overflow.
    int16_t t = int16_t(d >> (z - 1));
    return int16_t((t >> 1) + (t & 1));
}

// ---------------------------------------------------------------------------
// View commands

// 0 <= cursor_x <= design_max_x and 0 <= cursor_y <= design_max_y.
bool check_cursor_in_design();
// Screen cursor to the centre of the drawing area, the origin so that the
// design cursor shows there, then redraw_all.
void centre_view_on_cursor();
// centre_view_on_cursor while the cursor lies in the design area.
void pan_to_cursor();
void toggle_cursor_size();
void toggle_grid_overlay();
void toggle_scale_overlay();
void change_overlay_flags(uint8_t toggle, uint8_t keep);
void cycle_snap_mode();
// The zoom keys: "1" to "7" (EGA) / "8" (CGA), "z" and "u".  Nothing while
// the cursor lies outside the design area; refresh the status line after.
void set_zoom_key(uint8_t digit);
void zoom_in();
void zoom_out();
// "p": pan_to_cursor, then the status line.
void pan_key();

// ---------------------------------------------------------------------------
// Full redraw and the item-draw protocol

inline constexpr uint8_t DISPLAY_FLAG_GRID = 0x02;
inline constexpr uint8_t DISPLAY_FLAG_SCALE = 0x04;
inline constexpr uint8_t DISPLAY_FLAG_RELATIVE = 0x08;
inline constexpr uint8_t DISPLAY_FLAG_MM = 0x10;
inline constexpr uint8_t DISPLAY_FLAG_BORDER = 0x40;
inline constexpr uint8_t DISPLAY_FLAG_BEND = 0x80;

// The item drawer that draw_item runs.
enum class ItemDrawer : uint8_t { draw_track, draw_pad_record, draw_text_record, draw_symbol };

// Design-unit bounds of one item that hold every pixel it can draw at the
// current scale (kept by the printer for one print).
struct ItemBounds {
    int16_t x1, y1, x2, y2;
};

struct RenderState {
    // DRAW_MODE_DRAW except while erase_item or xor_draw_item runs.
    uint8_t draw_mode = 0;
    ItemDrawer item_draw_callback = ItemDrawer::draw_track;
    // Item selectors: record offsets in their areas.
    uint16_t scan_track_entry = 0;
    uint16_t scan_track_points = 0;   // derived by draw_track
    uint16_t scan_pad = 0;
    uint16_t scan_text = 0;
    // The character area that scan_text's character offset refers to.
    const uint8_t* scan_text_chars = nullptr;
    uint16_t scan_symbol = 0;
    // The placed symbol being drawn or searched: its origin (13-bit design
    // coordinates) and orientation byte, for transform_symbol_point.
    uint16_t placed_symbol_x = 0;
    uint16_t placed_symbol_y = 0;
    uint8_t placed_symbol_attr = 0;
    // Working values of the overlay being drawn.
    int16_t grid_pitch_px = 0;
    int16_t grid_phase_x = 0;
    int16_t grid_phase_y = 0;
    // While set, the full redraw passes over the tracks, pads, texts and
    // placed symbols whose bounds (by item number - 1) miss the design window
    // cull_x1..cull_x2, cull_y1..cull_y2: they would draw no pixel of the
    // surface, so the picture is the same.
    const ItemBounds* cull_tracks = nullptr;
    const ItemBounds* cull_pads = nullptr;
    const ItemBounds* cull_symbols = nullptr;
    const ItemBounds* cull_texts = nullptr;
    int16_t cull_x1 = 0, cull_y1 = 0, cull_x2 = 0, cull_y2 = 0;
};
extern RenderState render;

// Clear the drawing area, then draw_design.
void redraw_all();
// Tracks, texts, symbols, pads, border, block box, grid, menu buttons.
void draw_design();
void draw_all_tracks();
void draw_all_text();
void draw_all_symbols();
void draw_all_pads();
// The drawer of item_draw_callback on the selected item in draw_mode.
void draw_item();
void erase_item();
void xor_draw_item();
// Colour selection by draw_mode before a part drawn in colour c.
void select_item_colour(uint8_t colour);

// Track and pad drawers.
void draw_track();
void draw_pad_record();
// Variant 0-11 at design position seg_x1, seg_y1 with half-size pad_size
// and hole radius pad_hole_size (design units), in colour (already
// selected by draw_mode); the hole is cleared in the same colour.
void draw_pad_shape(uint8_t variant, uint8_t pad_size, uint8_t pad_hole_size, uint8_t colour);
// The same with the centre's pixels X, Y given (transform_coordinate of
// seg_x1, seg_y1), for callers that have them already.
void draw_pad_shape_at(uint8_t variant, int16_t X, int16_t Y, uint8_t pad_size, uint8_t pad_hole_size,
                       uint8_t colour);
// Its two steps: the copper of the shape (false when the copper layers are
// hidden or the variant has no shape: then there is no hole either), and
// the hole cleared in the colour (nothing when the shape has none).
bool draw_pad_copper_at(uint8_t variant, int16_t X, int16_t Y, uint8_t pad_size);
void draw_pad_hole_at(uint8_t variant, int16_t X, int16_t Y, uint8_t pad_size, uint8_t pad_hole_size,
                      uint8_t colour);
// Whether the shape has a hole that is cleared, and the pixels the copper
// and the hole can reach from the centre (half-widths across x and y).
bool pad_hole_cleared(uint8_t variant, uint8_t pad_size);
struct PadReach {
    int copper_x, copper_y, hole;
};
PadReach pad_reach(uint8_t variant, uint8_t pad_size, uint8_t pad_hole_size);

// ---------------------------------------------------------------------------
// Overlays

inline constexpr int16_t GRID_STEP = 48;
inline constexpr int16_t GRID_PITCH_COARSE = 480;

void draw_grid_overlay();
void draw_design_border();
void draw_block_box();

// ---------------------------------------------------------------------------
// Editing cursor

inline constexpr uint8_t CURSOR_BLOCK_BOX = 0xFE;
inline constexpr uint8_t CURSOR_FULL_CROSS = 0xFF;
inline constexpr int16_t CURSOR_FULL_CROSS_LENGTH = 1000;
inline constexpr uint16_t CURSOR_KEY_REPEAT_DELAY = 45000;
inline constexpr uint16_t CURSOR_KEY_STEP_DELAY = 900;
inline constexpr uint16_t CURSOR_FAST_STEP_DELAY = 3;

// The design position and the screen position of the cursor, kept in step.
struct EditingCursor {
    int16_t cursor_x = 0, cursor_y = 0;                // design units
    int16_t cursor_screen_x = 0, cursor_screen_y = 0;  // pixels
    int16_t cursor_min_x = 0, cursor_min_y = 0;        // bounds of the screen position
    int16_t cursor_max_x = 0, cursor_max_y = 0;
    int16_t pending_mickeys_x = 0, pending_mickeys_y = 0;
    uint16_t cursor_step_delay = 0;
    uint16_t cursor_idle_delay = 0;
};
extern EditingCursor cursor;

struct SnappedPoint {
    int16_t x, y;
};

// Where cursor_to_screen left the cursor.
enum class CursorPlacement : uint8_t {
    inside,       // in the visible window; the screen position follows
    re_centred,   // outside it: the view was centred on the cursor and redrawn
};

// The cursor shape at the screen position, in the colour and function set.
void draw_cursor();
// One pass of cursor motion from the held keys or the mouse.
void move_cursor_step();
// The cursor position snapped to the pitch of snap_mode 1 to 3.
SnappedPoint snap_to_grid();
// The screen position from the design position.  A cursor outside the
// visible window (also outside the design area) gets the view centred on it
// with a full redraw, so the two positions always stay in step.
CursorPlacement place_cursor_on_screen();
// place_cursor_on_screen() == inside: false tells the caller that the
// picture has already been redrawn.
bool cursor_to_screen();
bool cursor_to_current_point();
void cursor_to_current_point_and_redraw();
bool cursor_to_current_pad();
