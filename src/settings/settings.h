// Settings: the user defaults block and its file USER.DEF, the drawing
// defaults (also the trailer of every design file), the settings kept for
// the run only, and the backup timer.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "the user defaults block is stored little-endian, byte for byte");

// Printer types (also the feed units of a 9-pin band).
inline constexpr uint8_t PRINTER_9PIN_LF216 = 18;
inline constexpr uint8_t PRINTER_9PIN_LF180 = 15;
inline constexpr uint8_t PRINTER_24PIN = 12;
// Printable widths in 9-pin columns at 120 per inch.
inline constexpr uint16_t PAPER_WIDTH_WIDE = 1632;
inline constexpr uint16_t PAPER_WIDTH_NARROW = 960;
// Block selection options.
inline constexpr uint8_t BLOCK_TRACKS = 0x01;
inline constexpr uint8_t BLOCK_PADS = 0x02;
inline constexpr uint8_t BLOCK_TEXT = 0x04;
inline constexpr uint8_t BLOCK_SYMBOLS = 0x08;
inline constexpr uint8_t BLOCK_WHOLE_TRACKS = 0x80;
// Snap and angle modes.
inline constexpr uint8_t SNAP_GRID = 1;
inline constexpr uint8_t SNAP_HALF = 2;
inline constexpr uint8_t SNAP_QTR = 3;
inline constexpr uint8_t SNAP_FREE = 4;
inline constexpr uint8_t SNAP_NEAR = 5;
inline constexpr uint8_t ANGLE_MULTI = 0;
inline constexpr uint8_t ANGLE_45FIX = 1;
inline constexpr uint8_t ANGLE_90FIX = 2;

// The largest half-size of any drawing default (the circle span tables end
// there).
inline constexpr uint8_t DRAWING_DEFAULT_MAX = 127;

// Half-sizes in design units: full size 2v+1.  40 bytes, the same in
// memory, in USER.DEF and at the end of every design file.
struct DrawingDefaults {
    uint8_t track_widths[8];     // by track width code 0-7
    uint8_t pad_sizes[16];       // by pad width index 0-15 (15: the via)
    uint8_t pad_hole_sizes[16];  // by pad width index 0-15
};
static_assert(sizeof(DrawingDefaults) == 40);

inline constexpr DrawingDefaults DRAWING_DEFAULTS_START = {
    {0, 2, 4, 7, 12, 24, 48, 96},
    {2, 3, 4, 5, 6, 8, 9, 10, 12, 14, 16, 21, 33, 48, 72, 8},
    {1, 1, 2, 2, 2, 4, 4, 4, 6, 6, 6, 6, 8, 16, 29, 4},
};

// The 58-byte settings block; its bytes are the body of USER.DEF.
struct UserDefaults {
    uint8_t pickup_distance;      // whole inches, 1-4
    uint8_t backup_minutes;       // 0 (off), 5, 10 ... 30
    uint8_t print_scale;          // 9-pin 0-4, 24-pin 0-3
    uint8_t printer_type;         // PRINTER_*
    uint16_t paper_width;         // PAPER_WIDTH_*
    uint8_t cursor_size_default;  // 2, 5, 8 or 11
    uint8_t pads_only;            // 0 or 1
    uint8_t solder_resist_view;   // 0 or 1
    uint8_t block_options;        // BLOCK_*
    uint16_t pointer_speed;       // 2-11; odd: three-button mouse
    uint8_t auto_via;             // 0 or 1
    DrawingDefaults drawing_defaults;
    uint8_t display_flags;        // bits 0-4, 6, 7 (1 and 2 never both)
    uint8_t snap_mode;            // SNAP_*
    uint8_t angle_mode;           // ANGLE_*
    uint8_t cursor_size;          // cursor shape in use
    uint8_t rubber_band;          // bit 0
};
static_assert(sizeof(UserDefaults) == 58);
static_assert(offsetof(UserDefaults, paper_width) == 4);
static_assert(offsetof(UserDefaults, pointer_speed) == 10);
static_assert(offsetof(UserDefaults, drawing_defaults) == 13);
static_assert(offsetof(UserDefaults, display_flags) == 53);
static_assert(offsetof(UserDefaults, rubber_band) == 57);

inline constexpr UserDefaults USER_DEFAULTS_START = {
    2, 0, 2, PRINTER_9PIN_LF216, PAPER_WIDTH_WIDE, 5, 0, 0, 0x8f, 6, 0,
    DRAWING_DEFAULTS_START,
    0, SNAP_GRID, ANGLE_45FIX, 7, 0,
};

// USER.DEF: 4 magic bytes, then the block (older form: its first 53 bytes).
inline constexpr char USER_DEFAULTS_FILE_NAME[] = "USER.DEF";
inline constexpr uint8_t USER_DEFAULTS_MAGIC[4] = {'T', 'A', 'R', 'V'};
inline constexpr uint8_t USER_DEFAULTS_OLD_MAGIC[4] = {0x1A, 'K', 'E', 'M'};
inline constexpr uint32_t USER_DEFAULTS_FILE_SIZE = 62;
inline constexpr uint16_t USER_DEFAULTS_OLD_SIZE = 53;

// Backup timer.
inline constexpr uint16_t BACKUP_OFF = 0xFFFF;
inline constexpr uint8_t BACKUP_RETRY_MINUTES = 5;

// Mouse speeds.
inline constexpr uint16_t POINTER_SPEED_MIN = 2;
inline constexpr uint16_t POINTER_SPEED_MAX = 11;

struct SettingsState {
    UserDefaults user_defaults = USER_DEFAULTS_START;
    // (pickup_distance x 480, as 16 bits) squared.
    uint32_t pickup_range_squared = 921600;
    // Kept for the run only.
    uint8_t solder_resist_size = 3;   // 0-4
    uint8_t print_frame = 1;          // the "Printbox" option
    // Per layer 0-9: 0 hidden, else its colour; the main menu sets it at
    // every mode entry.
    uint8_t layer_display[10] = {3, 1, 0, 0, 0, 0, 0, 0, 2, 3};
    // High byte the due hour (may be 24), low byte the minute; BACKUP_OFF.
    uint16_t backup_due_time = BACKUP_OFF;
    // The backup timer's day count: it runs on by one at every midnight
    // that the timer's clock readings see pass (a reading earlier in the
    // day than the one before).  backup_due_day is the day that
    // backup_due_time counts from.
    uint16_t backup_clock_day = 0;
    uint16_t backup_clock_minute = 0;   // minute of the day read last
    uint16_t backup_due_day = 0;
    // The DRAWING DEFAULTS marker: row 5-20, column 27, 39 or 51; kept
    // for the run.
    uint8_t defaults_marker_row = 5;
    uint8_t defaults_marker_column = 27;
};

extern SettingsState settings;

// Back to the program-load state.
void reset_settings();

// pickup_range_squared from pickup_distance.
void recompute_pickup_range();

// Read USER.DEF from the current directory, if there is one; fields out of
// range keep their values.  Arms the backup timer when the file opened.
void load_user_defaults();
// Store the block in USER.DEF; on failure message 43 has been shown and the
// previous USER.DEF is kept.
bool save_user_defaults();

// Arm the backup prompt minutes ahead (0: off); also brings pointer_speed
// into range and sets the number of mouse buttons from it.
void arm_backup_timer(uint8_t minutes);
// Polled by the command loop at the top level with no editor active: once
// the due moment has come (whatever midnights lie between), the alarm and
// message 17; Yes saves the design.  Re-armed with backup_minutes after a
// successful save, with BACKUP_RETRY_MINUTES after No or a failed save.
void check_backup_timer();
