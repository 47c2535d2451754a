// The full redraw, the loops over each item kind and the item-draw
// protocol (draw, erase, XOR form).
#include "block/block.h"
#include "database/database.h"
#include "display/display.h"
#include "render/render.h"
#include "render/stand_ins.h"
#include "render/text.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "ui/ui.h"

RenderState render;

namespace {

inline bool culled(const ItemBounds* bounds, uint16_t index) {
    if (bounds == nullptr) return false;
    const ItemBounds& b = bounds[index];
    // One test of all four sides (no early outs): nearly every item misses
    // a print tile, and a chain of branches would be mispredicted.
    return (b.y2 < render.cull_y1) | (b.y1 > render.cull_y2) | (b.x2 < render.cull_x1) | (b.x1 > render.cull_x2);
}

}  // namespace

void select_item_colour(uint8_t colour) {
    if (render.draw_mode == DRAW_MODE_ERASE)
        set_erase_colour(colour);
    else
        set_draw_colour(colour);
}

// Each loop draws its items as one run of spans (see SpanRun): the write
// state left between two items' shapes is no one's to read.
void draw_all_tracks() {
    const SpanRun span_run;
    for (uint16_t k = 1; k <= db.track_count; k++) {
        if (culled(render.cull_tracks, uint16_t(k - 1))) continue;
        render.scan_track_entry = uint16_t((k - 1) * TrackIndexEntry::SIZE);
        draw_track();
    }
}

void draw_all_text() {
    if (settings.user_defaults.pads_only == 1) return;
    const SpanRun span_run;
    render.scan_text_chars = db.text_char_area;
    for (uint16_t k = 1; k <= db.text_count; k++) {
        if (culled(render.cull_texts, uint16_t(k - 1))) continue;
        render.scan_text = uint16_t((k - 1) * TextRecord::SIZE);
        draw_text_record();
    }
}

// Placed symbols, each drawn from its definition by the symbol drawer.
void draw_all_symbols() {
    const SpanRun span_run;
    for (uint16_t k = 1; k <= db.symbol_count; k++) {
        if (culled(render.cull_symbols, uint16_t(k - 1))) continue;
        render.scan_symbol = uint16_t((k - 1) * SymbolRecord::SIZE);
        draw_symbol();
    }
}

void draw_all_pads() {
    const SpanRun span_run;
    for (uint16_t k = 1; k <= db.pad_count; k++) {
        if (culled(render.cull_pads, uint16_t(k - 1))) continue;
        render.scan_pad = uint16_t((k - 1) * PadRecord::SIZE);
        draw_pad_record();
    }
}

void draw_design() {
    if (settings.user_defaults.pads_only != 1) {
        draw_all_tracks();
        draw_all_text();
    }
    draw_all_symbols();
    draw_all_pads();
    if (settings.user_defaults.display_flags & DISPLAY_FLAG_BORDER) draw_design_border();
    if (block.block_box_shown == 1) draw_block_box();
    draw_grid_overlay();
    if (ui.menu_manager_state & MENU_BUTTONS_SHOWN) show_menu_buttons();
    reset_write_state();
}

void redraw_all() {
    // The clear relies on the plain write state (set/reset 0).
    reset_write_state();
    clear_drawing_area();
    draw_design();
}

void draw_item() {
    switch (render.item_draw_callback) {
    case ItemDrawer::draw_track: draw_track(); break;
    case ItemDrawer::draw_pad_record: draw_pad_record(); break;
    case ItemDrawer::draw_text_record: draw_text_record(); break;
    case ItemDrawer::draw_symbol: draw_symbol(); break;
    }
}

void erase_item() {
    set_xor_mode();
    render.draw_mode = DRAW_MODE_ERASE;
    draw_item();
    render.draw_mode = DRAW_MODE_DRAW;
    set_replace_mode();
}

void xor_draw_item() {
    set_xor_mode();
    render.draw_mode = DRAW_MODE_XOR;
    draw_item();
    render.draw_mode = DRAW_MODE_DRAW;
    set_replace_mode();
}
