// Fuzz target of the user-defaults loader: each input is a USER.DEF,
// read into one of three sound blocks of user defaults (by the input's
// length).  A file that is refused (shorter than its magic, or another
// magic) leaves the block byte for byte.  A file that is taken leaves every
// field in its range, the printer type and print scale as a pair; each
// field holds either its old value or the value the file gave it (the
// cursor in use the default size, the mouse speed clamped, a scale the
// printer lacks its largest), and the pickup range follows the pickup
// distance.  The loader never changes the file.
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "input_file.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace {

UserDefaults blocks[3];

using fuzz_input::broken;

// Every field in its range.  An empty string when all are.
std::string range_failure(const UserDefaults& u) {
    if (u.pickup_distance < 1 || u.pickup_distance > 4) return "pickup distance";
    if (u.backup_minutes > 30 || u.backup_minutes % 5 != 0) return "backup minutes";
    if (u.printer_type != PRINTER_9PIN_LF216 && u.printer_type != PRINTER_9PIN_LF180 &&
        u.printer_type != PRINTER_24PIN)
        return "printer type";
    if (u.print_scale > (u.printer_type == PRINTER_24PIN ? 3 : 4)) return "print scale for the printer";
    if (u.paper_width != PAPER_WIDTH_WIDE && u.paper_width != PAPER_WIDTH_NARROW) return "paper width";
    if (u.cursor_size_default != 2 && u.cursor_size_default != 5 && u.cursor_size_default != 8 &&
        u.cursor_size_default != 11)
        return "cursor size default";
    if (u.pads_only > 1) return "pads only";
    if (u.solder_resist_view > 1) return "solder-resist view";
    if (u.block_options & ~(BLOCK_TRACKS | BLOCK_PADS | BLOCK_TEXT | BLOCK_SYMBOLS | BLOCK_WHOLE_TRACKS))
        return "block options";
    if (u.pointer_speed < POINTER_SPEED_MIN || u.pointer_speed > POINTER_SPEED_MAX) return "pointer speed";
    if (u.auto_via > 1) return "auto via";
    const uint8_t* dd = reinterpret_cast<const uint8_t*>(&u.drawing_defaults);
    for (size_t i = 0; i < sizeof(DrawingDefaults); ++i)
        if (dd[i] > DRAWING_DEFAULT_MAX) return "drawing default " + std::to_string(i);
    if (u.display_flags & 0x20) return "display flag bit 5";
    if ((u.display_flags & 0x06) == 0x06) return "grid dots and scale marks";
    if (u.snap_mode < SNAP_GRID || u.snap_mode > SNAP_NEAR) return "snap mode";
    if (u.angle_mode > ANGLE_90FIX) return "angle mode";
    if (u.rubber_band > 1) return "rubber band";
    return {};
}

// The block bytes a file supplies: 58 for a file of 58 to 63 bytes, else
// the older 53, as far as the file reaches.
size_t supplied_bytes(size_t size) {
    const size_t count = size >= 58 && size <= 63 ? sizeof(UserDefaults) : USER_DEFAULTS_OLD_SIZE;
    return size - 4 < count ? size - 4 : count;
}

// The field of `size` bytes at `offset` of each block, as a number.
unsigned field(const uint8_t* block, size_t offset, size_t size) {
    return size == 1 ? block[offset] : unsigned(block[offset] | block[offset + 1] << 8);
}

// Each field of the block taken is its old value or the value the read
// gave it: the file's bytes as far as the file supplies them, the old
// bytes after that.
void check_fields_from(const UserDefaults& before, const UserDefaults& after, const uint8_t* data, size_t size) {
    UserDefaults read = before;
    std::memcpy(&read, data + 4, supplied_bytes(size));
    const uint8_t* old_bytes = reinterpret_cast<const uint8_t*>(&before);
    const uint8_t* read_bytes = reinterpret_cast<const uint8_t*>(&read);
    const uint8_t* new_bytes = reinterpret_cast<const uint8_t*>(&after);
    struct Field {
        size_t offset, size;
    };
    static const Field fields[] = {
        {offsetof(UserDefaults, pickup_distance), 1}, {offsetof(UserDefaults, backup_minutes), 1},
        {offsetof(UserDefaults, printer_type), 1},    {offsetof(UserDefaults, paper_width), 2},
        {offsetof(UserDefaults, cursor_size_default), 1}, {offsetof(UserDefaults, pads_only), 1},
        {offsetof(UserDefaults, solder_resist_view), 1},  {offsetof(UserDefaults, block_options), 1},
        {offsetof(UserDefaults, auto_via), 1},            {offsetof(UserDefaults, display_flags), 1},
        {offsetof(UserDefaults, snap_mode), 1},           {offsetof(UserDefaults, angle_mode), 1},
        {offsetof(UserDefaults, rubber_band), 1},
    };
    for (const Field& f : fields) {
        const unsigned v = field(new_bytes, f.offset, f.size);
        if (v != field(old_bytes, f.offset, f.size) && v != field(read_bytes, f.offset, f.size))
            broken("a field neither kept nor read", "offset " + std::to_string(f.offset));
    }
    for (size_t i = 0; i < sizeof(DrawingDefaults); ++i) {
        const size_t at = offsetof(UserDefaults, drawing_defaults) + i;
        if (new_bytes[at] != old_bytes[at] && new_bytes[at] != read_bytes[at])
            broken("a drawing default neither kept nor read", std::to_string(i));
    }
    const unsigned scale = after.print_scale;
    if (scale != before.print_scale && scale != read.print_scale &&
        !(after.printer_type == PRINTER_24PIN && scale == 3))
        broken("print scale neither kept, read nor the printer's largest", std::to_string(scale));
    unsigned speed = read.pointer_speed;
    if (speed < POINTER_SPEED_MIN) speed = POINTER_SPEED_MIN;
    if (speed > POINTER_SPEED_MAX) speed = POINTER_SPEED_MAX;
    if (after.pointer_speed != speed) broken("pointer speed", std::to_string(after.pointer_speed));
    if (after.cursor_size != after.cursor_size_default) broken("cursor size not the default", "");
    const uint32_t range = uint16_t(after.pickup_distance * 480u);
    if (settings.pickup_range_squared != range * range) broken("pickup range", "");
    if (platform.pointer_buttons != ((after.pointer_speed & 1) ? 3 : 2)) broken("mouse buttons", "");
}

// Three sound blocks: the start values, and two whose every field differs
// (one of them the 24-pin printer at its largest scale).
void build_blocks() {
    blocks[0] = USER_DEFAULTS_START;
    UserDefaults b = USER_DEFAULTS_START;
    b.pickup_distance = 4;
    b.backup_minutes = 30;
    b.print_scale = 4;
    b.printer_type = PRINTER_9PIN_LF180;
    b.paper_width = PAPER_WIDTH_NARROW;
    b.cursor_size_default = 11;
    b.pads_only = 1;
    b.solder_resist_view = 1;
    b.block_options = 0x05;
    b.pointer_speed = 11;
    b.auto_via = 1;
    for (size_t i = 0; i < sizeof(DrawingDefaults); ++i)
        reinterpret_cast<uint8_t*>(&b.drawing_defaults)[i] = uint8_t(127 - 3 * i);
    b.display_flags = 0xDD;
    b.snap_mode = SNAP_NEAR;
    b.angle_mode = ANGLE_90FIX;
    b.cursor_size = 11;
    b.rubber_band = 1;
    blocks[1] = b;
    b.printer_type = PRINTER_24PIN;
    b.print_scale = 3;
    b.pointer_speed = 2;
    b.display_flags = 0x53;
    b.cursor_size = 0xFF;
    blocks[2] = b;
    for (const UserDefaults& u : blocks) {
        const std::string failure = range_failure(u);
        if (!failure.empty()) broken("setup block", failure);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static pc::MachineConfig config;
    config.drive_c = fuzz_input::make_folder("user defaults loader", USER_DEFAULTS_FILE_NAME);
    pc::reset_machine(config).budget_ns = ~0ull;
    reset_platform();
    reset_settings();
    install_interrupt_vectors();
    build_blocks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_input::write_input(data, size);

    reset_settings();
    settings.user_defaults = blocks[size % 3];
    recompute_pickup_range();
    platform.pointer_buttons = (settings.user_defaults.pointer_speed & 1) ? 3 : 2;
    const SettingsState before = settings;

    load_user_defaults();

    const bool taken = size >= 4 && (std::memcmp(data, USER_DEFAULTS_MAGIC, 4) == 0 ||
                                     std::memcmp(data, USER_DEFAULTS_OLD_MAGIC, 4) == 0);
    if (!taken) {
        if (std::memcmp(&settings.user_defaults, &before.user_defaults, sizeof(UserDefaults)) != 0)
            broken("a refused file changed the block", "");
        if (settings.pickup_range_squared != before.pickup_range_squared) broken("a refused file changed the pickup range", "");
    } else {
        const std::string failure = range_failure(settings.user_defaults);
        if (!failure.empty()) broken("a field out of its range", failure);
        check_fields_from(before.user_defaults, settings.user_defaults, data, size);
    }
    fuzz_input::check_file_unchanged(data, size, "the read");
    return 0;
}
