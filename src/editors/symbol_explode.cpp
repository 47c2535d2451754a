// Exploding a library symbol into items: the room and width-slot checks,
// the placing of every body point at the cursor, the new items and the
// hand-over to block mode.
#include "editors/symbol_explode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "block/block.h"
#include "database/database.h"
#include "database/definitions.h"
#include "database/search.h"
#include "render/render.h"
#include "shell/command_loop.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

constexpr uint8_t TRACK_SLOTS = 8;
constexpr uint8_t PAD_SLOTS = 16;

// The parts of one body, found by walking it.
struct BodyParts {
    // Points into the definition itself, not a copy, so the parts must not be used once the
    // fetched row is dropped.
    uint8_t* body;
    uint16_t tracks, texts, pads;
    uint8_t* first_pad;
};

BodyParts parts_of(uint8_t* body) {
    const DefinitionBodyHeader h(body);
    return {body, h.track_count(), h.text_count(), h.pad_count(), h.first_pad()};
}

// The box of the new items, widened by every placed point.
struct Bounds {
    // Starts inside out, so the first placed point sets all four sides.
    int32_t x1 = 0xFFFF, y1 = 0xFFFF, x2 = 0, y2 = 0;
};

// A body point placed at the cursor; false when it lies outside the
// design area.
bool place_converted_point(int16_t x, int16_t y, Bounds& box) {
    // Summed in 32 bits so that a point past the edge shows as negative or too large instead of
    // wrapping into range: cursor 100 with x -150 gives -50 and is refused.
    const int32_t ax = int32_t(cursor.cursor_x) + x, ay = int32_t(cursor.cursor_y) + y;
    if (ax < 0 || ax > design_max_x || ay < 0 || ay > design_max_y) return false;
    box.x1 = std::min(box.x1, ax);
    box.y1 = std::min(box.y1, ay);
    box.x2 = std::max(box.x2, ax);
    box.y2 = std::max(box.y2, ay);
    return true;
}

// Room in the five areas (message 7 otherwise).
bool has_room_for(const BodyParts& p) {
    // Tracks and texts vary in length, so their points and characters can only be totalled by
    // walking the body; pads need just their count.
    uint32_t points = 0, chars = 0;
    uint8_t* at = p.body + DefinitionBodyHeader::SIZE;
    for (uint16_t i = 0; i < p.tracks; ++i) {
        const DefinitionTrack t(at);
        points += t.point_count();
        at = t.next();
    }
    for (uint16_t i = 0; i < p.texts; ++i) {
        const DefinitionText t(at);
        chars += t.length();
        at = t.next();
    }
    return track_index_area().has_room(size_t(4) * p.tracks) &&
           text_record_area().has_room(size_t(TextRecord::SIZE) * p.texts) &&
           pad_area().has_room(size_t(PadRecord::SIZE) * p.pads) &&
           track_point_area().has_room(size_t(TrackPoint::SIZE) * points) && text_char_area().has_room(chars);
}

// Every width of the body gets a slot (message 87 otherwise).
bool allocate_body_widths(const BodyParts& p, WidthSlots& slots) {
    // Works on the caller's slots, which hold a copy of the width table, so a refusal halfway
    // leaves the settings as they were. The codes found here are dropped; append_body_items asks
    // again and gets the same slots.
    uint8_t* at = p.body + DefinitionBodyHeader::SIZE;
    uint8_t code = 0;
    for (uint16_t i = 0; i < p.tracks; ++i) {
        const DefinitionTrack t(at);
        for (unsigned k = 0; k < t.point_count(); ++k)
            if (!allocate_track_width_slot(slots, t.half_width(k), code)) return false;
        at = t.next();
    }
    uint8_t* pin = p.first_pad;
    for (uint16_t i = 0; i < p.pads; ++i, pin += DefinitionPad::SIZE) {
        const DefinitionPad d(pin);
        if (!allocate_pad_width_slot(slots, d.outside_size(), d.hole_size(), code)) return false;
    }
    return true;
}

enum class Placing : uint8_t { placed, out_of_range, fault };

// Every position of the body at the cursor; the tracks and texts must end
// at the header's pin offset.
Placing place_body(const BodyParts& p, Bounds& box) {
    uint8_t* at = p.body + DefinitionBodyHeader::SIZE;
    for (uint16_t i = 0; i < p.tracks; ++i) {
        const DefinitionTrack t(at);
        for (unsigned k = 0; k < t.point_count(); ++k)
            if (!place_converted_point(t.point_x(k), t.point_y(k), box)) return Placing::out_of_range;
        at = t.next();
    }
    for (uint16_t i = 0; i < p.texts; ++i) {
        const DefinitionText t(at);
        if (!place_converted_point(t.x(), t.y(), box)) return Placing::out_of_range;
        at = t.next();
    }
    // The pads are read from first_pad, so a walk that ends anywhere else means the counts and
    // lengths in the body disagree with its header.
    if (at != p.first_pad) return Placing::fault;
    uint8_t* pin = p.first_pad;
    for (uint16_t i = 0; i < p.pads; ++i, pin += DefinitionPad::SIZE) {
        const DefinitionPad d(pin);
        if (!place_converted_point(d.x(), d.y(), box)) return Placing::out_of_range;
    }
    return Placing::placed;
}

// The narrowing to 16 bits loses nothing, since place_body has already found each of these sums
// inside the design area.
uint16_t at_cursor_x(int16_t x) { return uint16_t(cursor.cursor_x + x); }
uint16_t at_cursor_y(int16_t y) { return uint16_t(cursor.cursor_y + y); }

// The items, appended at the used ends (room and slots already checked).
void append_body_items(const BodyParts& p, WidthSlots& slots) {
    uint8_t* at = p.body + DefinitionBodyHeader::SIZE;
    for (uint16_t i = 0; i < p.tracks; ++i) {
        const DefinitionTrack t(at);
        const uint8_t n = uint8_t(t.point_count());
        append_track(n);
        const uint8_t layer = t.layer();
        for (unsigned k = 0; k < n; ++k) {
            uint8_t code = 0;
            // The result can be ignored: allocate_body_widths has left this width in a slot marked
            // used, so the search finds it again and changes nothing.
            allocate_track_width_slot(slots, t.half_width(k), code);
            const TrackPoint q = current_track_point(k);
            q.set_x_word(at_cursor_x(t.point_x(k)));
            q.set_y_word(at_cursor_y(t.point_y(k)));
            // Layer in the high four bits, width code in the low four: layer 2 with code 5 gives
            // 0x25.
            q.set_attribute(uint8_t((layer << 4) | code));
        }
        current_track().set_count(n);
        at = t.next();
    }
    for (uint16_t i = 0; i < p.texts; ++i) {
        const DefinitionText t(at);
        append_text(at_cursor_x(t.x()), at_cursor_y(t.y()), t.attribute(), t.length());
        const TextRecord r = current_text();
        r.set_layer(t.layer());
        r.set_length(t.length());
        std::memcpy(text_chars(r), t.chars(), t.length());
        at = t.next();
    }
    uint8_t* pin = p.first_pad;
    for (uint16_t i = 0; i < p.pads; ++i, pin += DefinitionPad::SIZE) {
        const DefinitionPad d(pin);
        uint8_t index = 0;
        allocate_pad_width_slot(slots, d.outside_size(), d.hole_size(), index);
        append_pad(at_cursor_x(d.x()), at_cursor_y(d.y()), uint8_t(d.flags() & ~PAD_WIDTH_BIT0));
        current_pad().set_width_index(index);
    }
}

// The fetched row leaves the table unless placed symbols use it (the rows
// that New Symbol found in use all stay).
void drop_fetched_definition() { purge_orphan_definitions(); }

} // namespace

// Goes through the track points and pads of the design, then takes the counts from the flags. The
// allocators rely on the two agreeing, so this must run before either of them.
void mark_used_width_slots(WidthSlots& slots) {
    std::fill(std::begin(slots.track_used), std::end(slots.track_used), false);
    std::fill(std::begin(slots.pad_used), std::end(slots.pad_used), false);
    for (uint16_t n = 1; n <= db.track_count; ++n) {
        const TrackIndexEntry e = track_entry(n);
        for (unsigned i = 0; i < e.count(); ++i) {
            const uint8_t code = uint8_t(track_point(e, i).attribute() & 0x0F);
            // Four bits can hold up to 15, but codes from 8 on name no track slot and are passed
            // over.
            if (code < TRACK_SLOTS) slots.track_used[code] = true;
        }
    }
    for (uint16_t n = 1; n <= db.pad_count; ++n) slots.pad_used[pad_record(n).width_index()] = true;
    slots.track_used_count = uint8_t(std::count(std::begin(slots.track_used), std::end(slots.track_used), true));
    slots.pad_used_count = uint8_t(std::count(std::begin(slots.pad_used), std::end(slots.pad_used), true));
}

// A used slot that already has this width is shared. Otherwise a free one is overwritten, which
// alters no existing item because none refers to it. False, with nothing changed, when all eight
// slots are used for other widths.
bool allocate_track_width_slot(WidthSlots& slots, uint8_t v, uint8_t& code) {
    uint8_t* w = slots.widths.track_widths;
    for (uint8_t s = 0; s < TRACK_SLOTS; ++s)
        if (slots.track_used[s] && w[s] == v) return code = s, true;
    if (slots.track_used_count >= TRACK_SLOTS) return false;
    int best = -1;
    for (uint8_t s = 0; s < TRACK_SLOTS; ++s) {
        if (slots.track_used[s]) continue;
        if (w[s] == v) {
            best = s;
            break;
        }
        // The nearest width is replaced, and on a tie the later slot wins: for 12, with free slots
        // of 10 and then 14, both differ by 2 and the 14 becomes 12.
        if (best < 0 || std::abs(w[s] - v) <= std::abs(w[best] - v)) best = s;
    }
    slots.track_used[best] = true;
    ++slots.track_used_count;
    w[best] = v;
    code = uint8_t(best);
    return true;
}

bool allocate_pad_width_slot(WidthSlots& slots, uint8_t o, uint8_t h, uint8_t& index) {
    uint8_t* out = slots.widths.pad_sizes;
    uint8_t* hole = slots.widths.pad_hole_sizes;
    for (uint8_t s = 0; s < PAD_SLOTS; ++s)
        if (slots.pad_used[s] && out[s] == o && hole[s] == h) return index = s, true;
    if (slots.pad_used_count >= PAD_SLOTS) return false;
    int best = -1;
    for (uint8_t s = 0; s < PAD_SLOTS; ++s) {
        if (slots.pad_used[s]) continue;
        if (out[s] == o && hole[s] == h) {
            best = s;
            break;
        }
        if (best < 0) {
            best = s;
            continue;
        }
        const int d_out = std::abs(out[s] - o), best_out = std::abs(out[best] - o);
        const int d_hole = std::abs(hole[s] - h), best_hole = std::abs(hole[best] - h);
        // The outside size decides and the hole only breaks ties: for 60 with hole 30, a free 64
        // with hole 10 is taken before a free 50 with hole 30, as 4 is less than 10.
        if (d_out < best_out || (d_out == best_out && d_hole <= best_hole)) best = s;
    }
    slots.pad_used[best] = true;
    ++slots.pad_used_count;
    out[best] = o;
    hole[best] = h;
    index = uint8_t(best);
    return true;
}

// The checks all come before the first change to the items or the width settings, so a refusal
// leaves both as they were.
void convert_symbol_to_items(uint16_t row) {
    const BodyParts parts = parts_of(definition_body(row));
    // Taken before anything is appended, so each number is that of the first new item: with 12
    // tracks present, the new ones begin at 13. No symbol is appended, so the symbol number lies
    // past the last one.
    block.block_first_track = uint16_t(db.track_count + 1);
    block.block_first_pad = uint16_t(db.pad_count + 1);
    block.block_first_text = uint16_t(db.text_count + 1);
    block.block_first_symbol = uint16_t(db.symbol_count + 1);
    show_message(86);

    if (!has_room_for(parts)) {
        drop_fetched_definition();
        show_message(7);
        return;
    }
    WidthSlots slots;
    slots.widths = settings.user_defaults.drawing_defaults;
    mark_used_width_slots(slots);
    if (!allocate_body_widths(parts, slots)) {
        drop_fetched_definition();
        show_message(87);
        return;
    }
    Bounds box;
    const Placing placing = place_body(parts, box);
    block.block_x1 = int16_t(box.x1);
    block.block_y1 = int16_t(box.y1);
    block.block_x2 = int16_t(box.x2);
    block.block_y2 = int16_t(box.y2);
    if (placing != Placing::placed) {
        drop_fetched_definition();
        show_message(placing == Placing::fault ? 26 : 31);
        return;
    }
    // The trial widths become the real ones only now; the codes in the new items depend on them.
    settings.user_defaults.drawing_defaults = slots.widths;
    append_body_items(parts, slots);
    // Must follow the appending, because parts still points into the row until then.
    drop_fetched_definition();

    redraw_all();
    update_status_line();
    block.saved_cursor_size = settings.user_defaults.cursor_size;
    shell.active_editor = EDITOR_BLOCK;
    // The body's offsets were added to the cursor, so the cursor is where its zero point lies and
    // becomes the origin.
    shell.origin_x = cursor.cursor_x;
    shell.origin_y = cursor.cursor_y;
    start_block_functions();
}
