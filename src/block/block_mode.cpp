// Block mode: entering and leaving, the two corners of the box, and the
// selection that makes each kind's block the tail of its item list.
#include <algorithm>
#include <cstring>

#include "block/block.h"
#include "database/database.h"
#include "database/search.h"
#include "platform/platform.h"
#include "render/render.h"
#include "settings/settings.h"
#include "shell/command_loop.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

// The first corner: the screen cursor steps a few pixels away from it, so
// that the rubber box shows at once.
void nudge_cursor_from_corner() {
    // The step goes right or down when the cursor lies within the nudge of the left or top edge,
    // and otherwise left or up, so it cannot take the screen position below zero.
    const int16_t dx = cursor.cursor_screen_x <= BLOCK_CORNER_NUDGE ? BLOCK_CORNER_NUDGE : -BLOCK_CORNER_NUDGE;
    const int16_t dy = cursor.cursor_screen_y <= BLOCK_CORNER_NUDGE ? BLOCK_CORNER_NUDGE : -BLOCK_CORNER_NUDGE;
    // The design position takes the same step scaled by the zoom, which keeps the two positions in
    // agreement: at shift 2, a step of -n pixels is -4n design units. The fractional zoom is
    // treated as shift 0.
    const unsigned shift = view.zoom_shift == ZOOM_FRACTIONAL ? 0 : view.zoom_shift;
    cursor.cursor_screen_x = int16_t(cursor.cursor_screen_x + dx);
    cursor.cursor_screen_y = int16_t(cursor.cursor_screen_y + dy);
    cursor.cursor_x = int16_t(cursor.cursor_x + dx * (1 << shift));
    cursor.cursor_y = int16_t(cursor.cursor_y + dy * (1 << shift));
}

// "v": the cursor and the first corner change places.
void exchange_cursor_and_corner() {
    // Snapping comes first because this position becomes the corner, and corners are taken from a
    // snapped cursor.
    snap_cursor();
    const int16_t x = cursor.cursor_x, y = cursor.cursor_y;
    cursor.cursor_x = block.block_x1;
    cursor.cursor_y = block.block_y1;
    block.block_x1 = x;
    block.block_y1 = y;
    cursor_to_screen();
    update_status_line();
}

// Shows the selected block and enters the prompt.
void show_block_and_prompt() {
    // The corner phase put its own cursor size in the settings. The saved size must already be in
    // block, also when start_block_functions comes here without a corner phase.
    settings.user_defaults.cursor_size = block.saved_cursor_size;
    cursor.cursor_x = block.block_x1;
    cursor.cursor_y = block.block_y1;
    cursor_to_screen();
    block.block_box_shown = 1;
    draw_block_box();
    show_message(is_block_empty() ? 34 : 32);
    prompt_block_function();
}

// Return in the corner phase: false when block mode has been left.
bool take_second_corner() {
    snap_cursor();
    block.block_x2 = cursor.cursor_x;
    block.block_y2 = cursor.cursor_y;
    // Clamping must come before ordering, which compares unsigned: a negative coordinate would
    // count as a very large one. It can also flatten the box: x of -20 and -5 both become 0, and
    // the box is refused.
    clamp_block_corners();
    if (!order_block_corners()) return false;
    return select_block_items();
}

// ---------------------------------------------------------------------------
// Selection

uint16_t& block_first_of(ItemKind kind) {
    // The result is a reference, so select_kind moves the block's start by counting it down in
    // place.
    switch (kind) {
    case ItemKind::track: return block.block_first_track;
    case ItemKind::pad: return block.block_first_pad;
    case ItemKind::text: return block.block_first_text;
    case ItemKind::symbol: break;
    }
    return block.block_first_symbol;
}

uint8_t option_of(ItemKind kind) {
    switch (kind) {
    case ItemKind::track: return BLOCK_TRACKS;
    case ItemKind::pad: return BLOCK_PADS;
    case ItemKind::text: return BLOCK_TEXT;
    case ItemKind::symbol: break;
    }
    return BLOCK_SYMBOLS;
}

// With BLOCK_WHOLE_TRACKS one point outside refuses the track; without it one point inside takes
// it. Only points are tested, so a track that crosses the box with no point in it is not taken. A
// track without points is refused first, or the whole-track rule would accept it.
bool track_taken(uint16_t n) {
    const TrackIndexEntry e = track_entry(n);
    if (e.count() == 0) return false;
    const bool whole = (settings.user_defaults.block_options & BLOCK_WHOLE_TRACKS) != 0;
    for (unsigned i = 0; i < e.count(); ++i) {
        const TrackPoint p = track_point(e, i);
        const bool inside = !is_point_outside_block(p.x_word(), p.y_word());
        if (whole && !inside) return false;
        if (!whole && inside) return true;
    }
    // Reaching the end means that no point was outside in whole-track mode, or that none was
    // inside in the other mode.
    return whole;
}

// Pads, texts and symbols are judged by their one stored position, not by their extent: a text
// that starts in the box is taken even if its characters run out of it.
bool item_taken(ItemKind kind, uint16_t n) {
    switch (kind) {
    case ItemKind::track: return track_taken(n);
    case ItemKind::pad: {
        const PadRecord p = pad_record(n);
        return !is_point_outside_block(p.x_word(), p.y_word());
    }
    case ItemKind::text: {
        const TextRecord t = text_record(n);
        return !is_point_outside_block(t.x_word(), t.y_word());
    }
    case ItemKind::symbol: break;
    }
    const SymbolRecord s = symbol_record(n);
    return !is_point_outside_block(s.x_word(), s.y_word());
}

// Pad n moves to the place just before the pad block.
void move_pad_before_block(uint16_t n) {
    // With the block starting at 8 and n = 5, pad 5 is saved, pads 6 and 7 move down to 5 and 6,
    // and the saved pad lands at 7. The caller then lowers the block's start to 7.
    const uint16_t to = uint16_t(block.block_first_pad - 1);
    uint8_t saved[PadRecord::SIZE];
    std::memcpy(saved, pad_record(n).bytes(), PadRecord::SIZE);
    std::memmove(pad_record(n).bytes(), pad_record(uint16_t(n + 1)).bytes(), size_t(to - n) * PadRecord::SIZE);
    std::memcpy(pad_record(to).bytes(), saved, PadRecord::SIZE);
}

// The bytes of item n's contents: points, characters, or a symbol text
// of at least one byte.
uint16_t data_bytes_of(ItemKind kind) {
    // The count is that of the current item, so select_item must have run for this kind and item.
    const uint16_t slots = kind == ItemKind::symbol ? std::max<uint16_t>(db.current_count, 1) : db.current_count;
    return uint16_t(slots * slot_size(kind));
}

uint16_t current_data_start(ItemKind kind) {
    switch (kind) {
    case ItemKind::track: return db.current_track_points;
    case ItemKind::text: return db.current_text_chars;
    default: break;
    }
    return db.current_symbol_text;
}

// Track, text or symbol n moves to the end of its lists; false when its
// contents do not fit at the end of the data area even after a compaction.
bool move_item_to_end(ItemKind kind, uint16_t n) {
    DesignArea records = record_area(kind);
    DesignArea data = data_area(kind);
    // Pads must not come here: their slot size is 0, and the capacity below is found by dividing
    // by it.
    select_item(kind, n);
    if (!data.has_room(data_bytes_of(kind))) {
        compact_design_areas();
        // Compaction may shift data blocks, so the start held in the current item fields has to be
        // read again.
        select_item(kind, n);
        if (!data.has_room(data_bytes_of(kind))) return false;
    }
    // The contents are copied before the item is removed, while its old block is still intact.
    // Only the used slots are copied, so spare capacity is dropped: a track with 3 points in a
    // block of 10 arrives with capacity 3.
    const uint16_t bytes = data_bytes_of(kind);
    const uint16_t copy = data.used;
    std::memmove(data.at(copy), data.at(current_data_start(kind)), bytes);
    const uint8_t capacity = uint8_t(bytes / slot_size(kind));

    const uint16_t unit = record_size(kind);
    // The buffer is sized by the symbol record and must hold a record of each kind moved here.
    uint8_t saved[SymbolRecord::SIZE];
    std::memcpy(saved, records.at(uint16_t((n - 1) * unit)), unit);
    // select_kind sends no last item here, so the removal leaves data.used alone and the copy
    // waiting there is not disturbed. It lowers records.used by one record, which is the room the
    // saved record takes below.
    remove_current_item(kind);

    switch (kind) {
    case ItemKind::track:
        TrackIndexEntry(saved).set_first_point(copy);
        TrackIndexEntry(saved).set_capacity(capacity);
        break;
    case ItemKind::text:
        TextRecord(saved).set_chars(copy);
        TextRecord(saved).set_capacity(capacity);
        break;
    case ItemKind::symbol:
        SymbolRecord(saved).set_text(copy);
        SymbolRecord(saved).set_capacity(capacity);
        break;
    case ItemKind::pad: break;
    }
    std::memcpy(records.used_end(), saved, unit);
    records.used = uint16_t(records.used + unit);
    data.used = uint16_t(copy + bytes);
    return true;
}

// One kind's selection; false after message 8.
bool select_kind(ItemKind kind) {
    const uint16_t count = item_count(kind);
    uint16_t& first = block_first_of(kind);
    // One past the last item stands for an empty block, also for a kind that is switched off in
    // the options.
    first = uint16_t(count + 1);
    if (count == 0 || !(settings.user_defaults.block_options & option_of(kind))) return true;
    // Going down from the end keeps the untested numbers valid, since a move shifts only items
    // above n. With 5 tracks of which 2 and 4 are taken, the order becomes 1 2 3 5 4, then 1 3 5 4
    // 2, and first ends at 4.
    for (uint16_t n = count; n >= 1; --n) {
        if (!item_taken(kind, n)) continue;
        if (n + 1 == first) {
            // Just before the block: it only joins it.
        } else if (kind == ItemKind::pad) {
            move_pad_before_block(n);
        } else if (!move_item_to_end(kind, n)) {
            show_message(8);
            return false;
        }
        --first;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------

void clamp_block_corners() {
    const auto clamp = [](int16_t& v) { v = std::clamp<int16_t>(v, 0, int16_t(DESIGN_COORD_MASK)); };
    clamp(block.block_x1);
    clamp(block.block_y1);
    clamp(block.block_x2);
    clamp(block.block_y2);
}

bool order_block_corners() {
    // The corners (300, 50) and (100, 200) become (100, 50) and (300, 200). The point test relies
    // on this order.
    if (uint16_t(block.block_x1) > uint16_t(block.block_x2)) std::swap(block.block_x1, block.block_x2);
    if (uint16_t(block.block_y1) > uint16_t(block.block_y2)) std::swap(block.block_y1, block.block_y2);
    // A box without width or height is refused.
    if (block.block_x1 == block.block_x2) return false;
    return block.block_y1 != block.block_y2;
}

bool is_point_outside_block(uint16_t x_word, uint16_t y_word) {
    const uint16_t x = position_of(x_word), y = position_of(y_word);
    // The edges belong to the block: with x from 100 to 300, both 100 and 300 are inside and 301
    // is outside.
    return x < uint16_t(block.block_x1) || x > uint16_t(block.block_x2) || y < uint16_t(block.block_y1) ||
           y > uint16_t(block.block_y2);
}

bool is_block_empty() {
    return block.block_first_track > db.track_count && block.block_first_pad > db.pad_count &&
           block.block_first_text > db.text_count && block.block_first_symbol > db.symbol_count;
}

bool select_block_items() {
    // Compacting first gives the moves as much free room at the end of the data areas as possible.
    compact_design_areas();
    show_message(33);
    if (!select_kind(ItemKind::track)) return false;
    // Each moved track left its old point room in the capacity of a neighbour, so the areas are
    // compacted again before the other kinds.
    if (db.track_count != 0 && (settings.user_defaults.block_options & BLOCK_TRACKS)) compact_design_areas();
    if (!select_kind(ItemKind::pad) || !select_kind(ItemKind::text) || !select_kind(ItemKind::symbol))
        return false;
    compact_design_areas();
    return true;
}

void leave_block_mode() {
    shell.active_editor = EDITOR_NONE;
    settings.user_defaults.cursor_size = block.saved_cursor_size;
    // The box is redrawn only if it was shown, and the flag changes before the call, as in
    // show_block_and_prompt.
    if (block.block_box_shown == 1) {
        block.block_box_shown = 0;
        draw_block_box();
        update_status_line();
    }
}

void run_block_mode() {
    UserDefaults& u = settings.user_defaults;
    shell.last_item_kind = EDITOR_BLOCK;
    if (u.snap_mode == SNAP_NEAR) {
        u.snap_mode = SNAP_GRID;
        update_status_line();
    }
    shell.active_editor = EDITOR_BLOCK;
    // The size must be saved before it is overwritten; both ways out of the corner phase restore
    // it from here.
    block.saved_cursor_size = u.cursor_size;
    u.cursor_size = CURSOR_BLOCK_BOX;
    snap_cursor();
    cursor_to_screen();
    block.block_x1 = cursor.cursor_x;
    block.block_y1 = cursor.cursor_y;
    shell.origin_x = cursor.cursor_x;
    shell.origin_y = cursor.cursor_y;
    // The corner and origin are stored before the nudge, so they keep the snapped point.
    nudge_cursor_from_corner();
    show_message(29);

    for (;;) {
        const uint8_t key = read_command();
        switch (key) {
        case KEY_ESC: leave_block_mode(); return;
        case 'v': exchange_cursor_and_corner(); break;
        case KEY_RETURN:
            if (!take_second_corner()) {
                leave_block_mode();
                return;
            }
            show_block_and_prompt();
            // This path does not go through leave_block_mode, so the block editor is not ended
            // here.
            return;
        default: play_tone(BLOCK_BAD_KEY_DIVISOR, BLOCK_BAD_KEY_LENGTH); break;
        }
    }
}

void start_block_functions() { show_block_and_prompt(); }
