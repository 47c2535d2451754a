// The track editor's layer and width commands and the via.
#include <cstdint>

#include "database/database.h"
#include "display/display.h"
#include "editors/item_defaults.h"
#include "editors/item_editing.h"
#include "editors/track_editor.h"
#include "platform/platform.h"
#include "render/render.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

constexpr uint8_t layer_nibble(uint8_t layer) { return uint8_t(layer << 4); }
bool is_silk(uint8_t layer) { return layer == LAYER_SILK_UPPER || layer == LAYER_SILK_LOWER; }

// The width prompt's keys: "1" to "8" give the code, Esc 0xFF.
uint8_t read_width_code() { return read_choice_key(2, '1', '8'); }

TrackPoint current_point() { return TrackPoint(db.track_point_area + locate_current_point()); }

// The common start of both layer commands: the chosen layer, or 0xFF when
// the command ends.
uint8_t choose_layer(uint8_t prompt) {
    if (shell.schematic_mode && !shell.symbol_creation_mode) {
        show_message(4);
        return 0xFF;
    }
    show_message(prompt);
    const uint8_t layer = read_layer_key();
    if (layer == 0xFF) return 0xFF;
    if (settings.layer_display[layer] == 0) {
        beep();
        show_message(58);
        return 0xFF;
    }
    return layer;
}

// Both layer commands after the choice: the track out of the picture, and
// with no points yet the layer becomes that of new segments and the
// command ends.  The layer, or 0xFF when the command ends.
uint8_t choose_track_layer(uint8_t prompt) {
    const uint8_t layer = choose_layer(prompt);
    if (layer == 0xFF) return 0xFF;
    xor_draw_current_track();
    if (db.current_count == 0) {
        item_defaults.default_segment_layer = layer_nibble(layer);
        update_status_line();
        return 0xFF;
    }
    return layer;
}

} // namespace

void set_layer_of_whole_track(uint8_t nibble) {
    for (unsigned i = 0; i < db.current_count; ++i) current_track_point(i).set_layer(uint8_t(nibble >> 4));
}

void move_silk_points_to_layer(uint8_t nibble) {
    for (unsigned i = 0; i < db.current_count; ++i) {
        const TrackPoint p = current_track_point(i);
        if (is_silk(p.layer())) p.set_layer(uint8_t(nibble >> 4));
    }
}

bool place_via_at_current_point() {
    if (!pad_area().has_room(PadRecord::SIZE)) {
        show_message(7);
        return false;
    }
    const TrackPoint at = current_point();
    // The via is not the current item: the track stays current.
    const uint16_t number = db.current_item_number;
    const uint16_t pad = db.current_pad;
    append_pad(at.x_word(), uint16_t(at.y_word() | POSITION_TOP_MASK), VIA_FLAGS);
    const uint16_t via = uint16_t(db.pads_used - PadRecord::SIZE);
    db.current_item_number = number;
    db.current_pad = pad;
    render.scan_pad = via;
    render.draw_mode = DRAW_MODE_DRAW;
    draw_pad_record();
    return true;
}

void seg_width_command() {
    show_message(3);
    const uint8_t code = read_width_code();
    if (code == 0xFF) return;
    if (db.current_count == 0) {
        item_defaults.default_width_code = code;
        update_status_line();
        return;
    }
    xor_draw_current_track();
    current_point().set_width_code(code);
    update_status_line();
    xor_draw_current_track();
}

void all_width_command() {
    show_message(14);
    const uint8_t code = read_width_code();
    if (code == 0xFF || db.current_count == 0) return;
    xor_draw_current_track();
    for (unsigned i = 0; i < db.current_count; ++i) current_track_point(i).set_width_code(code);
    update_status_line();
    xor_draw_current_track();
}

void all_layer_command() {
    const uint8_t layer = choose_track_layer(30);
    if (layer == 0xFF) return;
    set_layer_of_whole_track(layer_nibble(layer));
    update_status_line();
    xor_draw_current_track();
}

void seg_layer_command() {
    const uint8_t layer = choose_track_layer(1);
    if (layer == 0xFF) return;
    const TrackPoint p = current_point();
    if (p.layer() != layer) {
        p.set_layer(layer);
        if (is_silk(layer)) {
            set_layer_of_whole_track(layer_nibble(layer));
        } else {
            move_silk_points_to_layer(layer_nibble(layer));
            if (settings.user_defaults.auto_via == 1 && db.current_point_index > 1) {
                show_message(60);
                if (wait_key() == KEY_RETURN) place_via_at_current_point();
            }
        }
    }
    update_status_line();
    xor_draw_current_track();
}
