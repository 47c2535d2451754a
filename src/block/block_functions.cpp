// The block function prompt and its functions: delete, repeat, shift, flip
// and the two quarter turns, with the checks that run before them.
#include <cstring>

#include "block/block.h"
#include "database/database.h"
#include "database/search.h"
#include "pc/cpu.h"
#include "platform/platform.h"
#include "printing/printing.h"
#include "render/render.h"
#include "settings/settings.h"
#include "shell/command_loop.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

struct Moved {
    int32_t x, y;
};

// A point (x, y) moved by the running function.
Moved move_point(int32_t x, int32_t y) {
    const int32_t cx = cursor.cursor_x, cy = cursor.cursor_y;
    const int32_t ox = shell.origin_x, oy = shell.origin_y;
    switch (block.block_function) {
    case BLOCK_FN_REPEAT:
    case BLOCK_FN_SHIFT: return {x + cx - ox, y + cy - oy};
    case BLOCK_FN_FLIP: return {2 * cx - x, y};
    case BLOCK_FN_ROTATE_ANTICLOCKWISE: return {cx - (y - cy), cy + (x - cx)};
    case BLOCK_FN_ROTATE_CLOCKWISE: return {cx + (y - cy), cy - (x - cx)};
    default: break;
    }
    return {x, y};
}

bool within_design(const BlockPoint& p) {
    const int16_t x = int16_t(p.x_word), y = int16_t(p.y_word);
    return x >= 0 && x <= int16_t(design_max_x) && y >= 0 && y <= int16_t(design_max_y);
}

bool moves_items() { return block.block_function != BLOCK_FN_DELETE; }

bool block_holds_tracks() { return block.block_first_track <= db.track_count; }

// Pad variants A to L (0 to 11) after f, a and c.
constexpr uint8_t PAD_VARIANT_AFTER[3][PAD_VARIANT_COUNT] = {
    // A B C D  E  F  G  H  I   J   K   L
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 10, 9},   // f
    {0, 1, 2, 3, 6, 7, 4, 5, 9, 10, 11, 8},   // a
    {0, 1, 2, 3, 6, 7, 4, 5, 11, 8, 9, 10},   // c
};

uint8_t turned_pad_flags(uint8_t flags) {
    const uint8_t v = pad_variant(flags);
    if (v >= PAD_VARIANT_COUNT) return flags;
    const uint8_t row = uint8_t(block.block_function - BLOCK_FN_FLIP);
    return uint8_t((flags & ~PAD_VARIANT_MASK) | PAD_VARIANT_AFTER[row][v]);
}

// Quarter turns added by a and c; exchanged for a mirrored item.
uint8_t added_turns(bool mirrored) {
    const bool anticlockwise = block.block_function == BLOCK_FN_ROTATE_ANTICLOCKWISE;
    return anticlockwise != mirrored ? 1 : 3;
}

bool turns_or_flips() {
    return block.block_function == BLOCK_FN_FLIP || block.block_function == BLOCK_FN_ROTATE_ANTICLOCKWISE ||
           block.block_function == BLOCK_FN_ROTATE_CLOCKWISE;
}

uint8_t turned_text_attribute(uint8_t attr) {
    if (block.block_function == BLOCK_FN_FLIP) return uint8_t(attr ^ TEXT_MIRRORED);
    const uint8_t angle = uint8_t((text_angle(attr) + added_turns(text_mirrored(attr))) & 3);
    return uint8_t((attr & ~TEXT_ANGLE_MASK) | (angle << 3));
}

uint8_t turned_orientation(uint8_t orient) {
    if (block.block_function == BLOCK_FN_FLIP) return uint8_t(orient ^ ORIENT_MIRRORED);
    const bool mirrored = (orient & ORIENT_MIRRORED) != 0;
    const uint8_t turns = uint8_t(((orient & ORIENT_TURNS_MASK) + added_turns(mirrored)) & ORIENT_TURNS_MASK);
    return uint8_t((orient & ~ORIENT_TURNS_MASK) | turns);
}

// Moves a record's position words in place.
void move_position(const PositionRecord& r) {
    const BlockPoint p = transform_block_point(r.x_word(), r.y_word());
    r.set_x_word(p.x_word);
    r.set_y_word(p.y_word);
}

// Appends copies of the k records from `first` and, for kinds with data,
// copies the tail of the data area from the first copied item's data.
void duplicate_kind(ItemKind kind, uint16_t& count, uint16_t& first) {
    if (first > count) return;
    const uint16_t k = uint16_t(count - first + 1);
    DesignArea records = record_area(kind);
    const uint16_t unit = record_size(kind);
    const uint16_t from = uint16_t((first - 1) * unit);
    std::memcpy(records.used_end(), records.at(from), size_t(k) * unit);
    if (kind != ItemKind::pad) {
        DesignArea data = data_area(kind);
        uint8_t* r = records.at(from);
        const uint16_t start = kind == ItemKind::track  ? TrackIndexEntry(r).first_point()
                               : kind == ItemKind::text ? TextRecord(r).chars()
                                                        : SymbolRecord(r).text();
        const uint16_t d = uint16_t(data.used - start);
        for (uint16_t i = 0; i < k; ++i) {
            uint8_t* copy = records.used_end() + i * unit;
            switch (kind) {
            case ItemKind::track: TrackIndexEntry(copy).set_first_point(uint16_t(TrackIndexEntry(copy).first_point() + d)); break;
            case ItemKind::text: TextRecord(copy).set_chars(uint16_t(TextRecord(copy).chars() + d)); break;
            case ItemKind::symbol: SymbolRecord(copy).set_text(uint16_t(SymbolRecord(copy).text() + d)); break;
            case ItemKind::pad: break;
            }
        }
        std::memcpy(data.used_end(), data.at(start), d);
        data.used = uint16_t(data.used + d);
    }
    records.used = uint16_t(records.used + k * unit);
    count = uint16_t(count + k);
    first = uint16_t(first + k);
}

// Room for a second copy of one kind's block.
bool kind_copy_fits(ItemKind kind, uint16_t count, uint16_t first) {
    if (first > count) return true;
    const uint32_t k = uint32_t(count - first + 1);
    DesignArea records = record_area(kind);
    if (uint32_t(records.used) + k * record_size(kind) > records.limit) return false;
    if (kind == ItemKind::pad) return true;
    uint8_t* r = records.at(uint16_t((first - 1) * record_size(kind)));
    const uint16_t start = kind == ItemKind::track  ? TrackIndexEntry(r).first_point()
                           : kind == ItemKind::text ? TextRecord(r).chars()
                                                    : SymbolRecord(r).text();
    DesignArea data = data_area(kind);
    if (start > data.used) return false;
    return uint32_t(data.used) + uint32_t(data.used - start) <= data.limit;
}

} // namespace

BlockPoint transform_block_point(uint16_t x_word, uint16_t y_word) {
    const Moved m = move_point(position_of(x_word), position_of(y_word));
    // The moved coordinates keep their sign, so that a range check sees a
    // position moved below 0.
    return {uint16_t((x_word & POSITION_TOP_MASK) | uint16_t(m.x)),
            uint16_t((y_word & POSITION_TOP_MASK) | uint16_t(m.y))};
}

bool check_block_copy_space() {
    return kind_copy_fits(ItemKind::track, db.track_count, block.block_first_track) &&
           kind_copy_fits(ItemKind::pad, db.pad_count, block.block_first_pad) &&
           kind_copy_fits(ItemKind::text, db.text_count, block.block_first_text) &&
           kind_copy_fits(ItemKind::symbol, db.symbol_count, block.block_first_symbol);
}

bool check_block_function() {
    const uint8_t fn = block.block_function;
    if (moves_items()) {
        const BlockPoint low = transform_block_point(uint16_t(block.block_x1), uint16_t(block.block_y1));
        const BlockPoint high = transform_block_point(uint16_t(block.block_x2), uint16_t(block.block_y2));
        if (!within_design(low) || !within_design(high)) {
            show_message(31);
            return false;
        }
    }
    if ((fn == BLOCK_FN_DELETE || fn == BLOCK_FN_REPEAT) && block_holds_tracks() &&
        !(settings.user_defaults.block_options & BLOCK_WHOLE_TRACKS)) {
        show_message(59);
        return false;
    }
    if (fn == BLOCK_FN_REPEAT && !check_block_copy_space()) {
        show_message(8);
        return false;
    }
    if (fn == BLOCK_FN_DELETE && !confirm_yes_no()) return false;
    if ((fn == BLOCK_FN_REPEAT || fn == BLOCK_FN_SHIFT) && cursor.cursor_x == shell.origin_x &&
        cursor.cursor_y == shell.origin_y) {
        if (fn == BLOCK_FN_REPEAT) show_message(11);
        return false;
    }
    return true;
}

void transform_block_items() {
    for (uint16_t n = block.block_first_track; n <= db.track_count; ++n) {
        const TrackIndexEntry e = track_entry(n);
        for (unsigned i = 0; i < e.count(); ++i) {
            const TrackPoint p = track_point(e, i);
            if (!is_point_outside_block(p.x_word(), p.y_word())) move_position(p);
        }
    }
    const bool turning = turns_or_flips();
    for (uint16_t n = block.block_first_pad; n <= db.pad_count; ++n) {
        const PadRecord p = pad_record(n);
        move_position(p);
        if (turning) p.set_flags(turned_pad_flags(p.flags()));
    }
    for (uint16_t n = block.block_first_text; n <= db.text_count; ++n) {
        const TextRecord t = text_record(n);
        move_position(t);
        if (turning) t.set_attribute(turned_text_attribute(t.attribute()));
    }
    for (uint16_t n = block.block_first_symbol; n <= db.symbol_count; ++n) {
        const SymbolRecord s = symbol_record(n);
        move_position(s);
        if (turning) s.set_orientation(turned_orientation(s.orientation()));
    }
    play_tone(BLOCK_FUNCTION_DIVISOR, 1);

    const BlockPoint low = transform_block_point(uint16_t(block.block_x1), uint16_t(block.block_y1));
    const BlockPoint high = transform_block_point(uint16_t(block.block_x2), uint16_t(block.block_y2));
    block.block_x1 = int16_t(low.x_word);
    block.block_y1 = int16_t(low.y_word);
    block.block_x2 = int16_t(high.x_word);
    block.block_y2 = int16_t(high.y_word);
    // The reference point moves as a plain signed position, wherever it lies.
    const Moved origin = move_point(shell.origin_x, shell.origin_y);
    shell.origin_x = int16_t(origin.x);
    shell.origin_y = int16_t(origin.y);
    order_block_corners();

    redraw_all();
    show_message(32);
}

void duplicate_block_items() {
    duplicate_kind(ItemKind::track, db.track_count, block.block_first_track);
    duplicate_kind(ItemKind::pad, db.pad_count, block.block_first_pad);
    duplicate_kind(ItemKind::text, db.text_count, block.block_first_text);
    duplicate_kind(ItemKind::symbol, db.symbol_count, block.block_first_symbol);
    transform_block_items();
}

void delete_block_items() {
    db.track_count = uint16_t(block.block_first_track - 1);
    db.pad_count = uint16_t(block.block_first_pad - 1);
    db.pads_used = uint16_t(db.pad_count * PadRecord::SIZE);
    db.text_count = uint16_t(block.block_first_text - 1);
    db.symbol_count = uint16_t(block.block_first_symbol - 1);
    compact_design_areas();
    redraw_all();
    leave_block_mode();
}

void prompt_block_function() {
    for (;;) {
        const uint8_t key = read_command();
        if (key == KEY_ESC) {
            leave_block_mode();
            return;
        }
        if (key == BLOCK_KEY_PAGE_PRINT) {
            // The page printer's raster print, also with an empty block.
            block.block_function = BLOCK_FN_PRINT_PAGE;
            print_block_raster();
            continue;
        }
        const char* at = key != 0 ? std::strchr(BLOCK_COMMANDS, key) : nullptr;
        if (at == nullptr) {
            show_message(32);
            continue;
        }
        block.block_function = uint8_t(at - BLOCK_COMMANDS + 1);
        if (block.block_function >= BLOCK_FN_PRINT_DRAFT) {
            // The dot-matrix prints, also with an empty block.
            block.print_quality = uint8_t(block.block_function - BLOCK_FN_PRINT_DRAFT);
            print_block();
            continue;
        }
        if (is_block_empty()) {
            show_message(34);
            continue;
        }
        if (block.block_function == BLOCK_FN_DELETE || block.block_function == BLOCK_FN_REPEAT)
            compact_design_areas();
        snap_cursor();
        cursor_to_screen();
        if (!check_block_function()) continue;
        play_tone(BLOCK_FUNCTION_DIVISOR, 1);
        pc::cpu.busy_loop(TONE_UNIT_LOOPS);
        switch (block.block_function) {
        case BLOCK_FN_DELETE: delete_block_items(); return;
        case BLOCK_FN_REPEAT: duplicate_block_items(); break;
        default: transform_block_items(); break;
        }
    }
}
