// The user defaults block and the file USER.DEF.
#include <cstring>
#include "pc/dos.h"
#include "settings/settings.h"
#include "ui/ui.h"

SettingsState settings;

void reset_settings() { settings = SettingsState{}; }

void recompute_pickup_range() {
    uint32_t d = static_cast<uint16_t>(settings.user_defaults.pickup_distance * 480u);
    settings.pickup_range_squared = d * d;
}

namespace {

constexpr char TEMP_NAME[] = "USER.$$$";
constexpr char OLD_NAME[] = "USER.###";

bool in_range(unsigned v, unsigned lo, unsigned hi) { return v >= lo && v <= hi; }

// Take from a block read from a file every field that lies in its range;
// the others keep what the block in memory holds.  pointer_speed is left
// to the clamping of the backup timer's arming.
void take_valid_fields(const UserDefaults& f) {
    UserDefaults& u = settings.user_defaults;
    if (in_range(f.pickup_distance, 1, 4)) u.pickup_distance = f.pickup_distance;
    if (f.backup_minutes <= 30 && f.backup_minutes % 5 == 0) u.backup_minutes = f.backup_minutes;
    if (f.printer_type == PRINTER_9PIN_LF216 || f.printer_type == PRINTER_9PIN_LF180 ||
        f.printer_type == PRINTER_24PIN)
        u.printer_type = f.printer_type;
    if (f.print_scale <= (u.printer_type == PRINTER_24PIN ? 3 : 4)) u.print_scale = f.print_scale;
    // The pair must hold together: a kept scale that the printer now named
    // does not have becomes that printer's largest.
    if (u.printer_type == PRINTER_24PIN && u.print_scale > 3) u.print_scale = 3;
    if (f.paper_width == PAPER_WIDTH_WIDE || f.paper_width == PAPER_WIDTH_NARROW)
        u.paper_width = f.paper_width;
    if (f.cursor_size_default == 2 || f.cursor_size_default == 5 || f.cursor_size_default == 8 ||
        f.cursor_size_default == 11)
        u.cursor_size_default = f.cursor_size_default;
    if (f.pads_only <= 1) u.pads_only = f.pads_only;
    if (f.solder_resist_view <= 1) u.solder_resist_view = f.solder_resist_view;
    if ((f.block_options & ~(BLOCK_TRACKS | BLOCK_PADS | BLOCK_TEXT | BLOCK_SYMBOLS |
                             BLOCK_WHOLE_TRACKS)) == 0)
        u.block_options = f.block_options;
    u.pointer_speed = f.pointer_speed;
    if (f.auto_via <= 1) u.auto_via = f.auto_via;
    const uint8_t* src = &f.drawing_defaults.track_widths[0];
    uint8_t* dst = &u.drawing_defaults.track_widths[0];
    for (size_t i = 0; i < sizeof(DrawingDefaults); i++)
        if (src[i] <= DRAWING_DEFAULT_MAX) dst[i] = src[i];
    // Bit 5 is no option; grid dots and scale marks exclude each other.
    if ((f.display_flags & 0x20) == 0 && (f.display_flags & 0x06) != 0x06)
        u.display_flags = f.display_flags;
    if (in_range(f.snap_mode, SNAP_GRID, SNAP_NEAR)) u.snap_mode = f.snap_mode;
    if (f.angle_mode <= ANGLE_90FIX) u.angle_mode = f.angle_mode;
    if (f.rubber_band <= 1) u.rubber_band = f.rubber_band;
    // cursor_size is replaced by cursor_size_default after every read.
}

}  // namespace

void load_user_defaults() {
    pc::DosResult r = pc::dos.open(USER_DEFAULTS_FILE_NAME, pc::DOS_OPEN_READ);
    if (!r.ok) return;
    uint16_t handle = r.ax;
    uint8_t magic[4];
    r = pc::dos.read(handle, magic, sizeof magic);
    if (r.ok && r.ax == sizeof magic &&
        (std::memcmp(magic, USER_DEFAULTS_MAGIC, 4) == 0 ||
         std::memcmp(magic, USER_DEFAULTS_OLD_MAGIC, 4) == 0)) {
        uint32_t length = 0;
        uint16_t count = USER_DEFAULTS_OLD_SIZE;
        if (pc::dos.seek(handle, pc::DOS_SEEK_END, 0, &length).ok && length >= 58 && length <= 63)
            count = sizeof(UserDefaults);
        uint32_t position = 0;
        pc::dos.seek(handle, pc::DOS_SEEK_SET, 4, &position);
        // Bytes a short file does not supply keep the values in memory.
        UserDefaults from_file = settings.user_defaults;
        pc::dos.read(handle, &from_file, count);
        take_valid_fields(from_file);
        recompute_pickup_range();
        settings.user_defaults.cursor_size = settings.user_defaults.cursor_size_default;
    }
    pc::dos.close(handle);
    arm_backup_timer(settings.user_defaults.backup_minutes);
}

namespace {

bool write_all(uint16_t handle, const void* data, uint16_t count) {
    pc::DosResult r = pc::dos.write(handle, data, count);
    return r.ok && r.ax == count;
}

// Write the new contents under the temporary name.
bool write_temp_file() {
    pc::DosResult r = pc::dos.create(TEMP_NAME, 0);
    if (!r.ok) return false;
    uint16_t handle = r.ax;
    bool ok = write_all(handle, USER_DEFAULTS_MAGIC, sizeof USER_DEFAULTS_MAGIC) &&
              write_all(handle, &settings.user_defaults, sizeof(UserDefaults));
    bool closed = pc::dos.close(handle).ok;
    return ok && closed;
}

// DOS's create refuses to replace a read-only file, and so does the save:
// a USER.DEF that cannot be opened for writing stays as it is.
bool user_defaults_file_replaceable() {
    pc::DosResult r = pc::dos.open(USER_DEFAULTS_FILE_NAME, pc::DOS_OPEN_WRITE);
    if (r.ok) return pc::dos.close(r.ax).ok;
    return r.ax == pc::DOS_FILE_NOT_FOUND;
}

// Put the temporary file in the place of USER.DEF, keeping the old file
// until the new one is in place.
bool replace_user_defaults_file() {
    pc::dos.remove(OLD_NAME);
    pc::DosResult r = pc::dos.rename(USER_DEFAULTS_FILE_NAME, OLD_NAME);
    bool had_old = r.ok;
    if (!r.ok && r.ax != pc::DOS_FILE_NOT_FOUND) return false;
    if (!pc::dos.rename(TEMP_NAME, USER_DEFAULTS_FILE_NAME).ok) {
        if (had_old) pc::dos.rename(OLD_NAME, USER_DEFAULTS_FILE_NAME);
        return false;
    }
    if (had_old) pc::dos.remove(OLD_NAME);
    return true;
}

}  // namespace

bool save_user_defaults() {
    if (user_defaults_file_replaceable() && write_temp_file() && replace_user_defaults_file())
        return true;
    pc::dos.remove(TEMP_NAME);
    show_message(43);
    return false;
}
