// Scan Lib: a library's entries listed by number on the text screen.
#include "database/definitions.h"
#include "display/display.h"
#include "filing/filing.h"
#include "filing/library.h"
#include "filing/shared_operations.h"
#include "pc/dos.h"
#include "platform/platform.h"
#include "ui/text_screens.h"
#include "ui/ui.h"

namespace {

// Lists the entry names of a library with their numbers, a page at a time. scan_library opens the
// file and closes it after the listing or a refusal. The header is checked while the graphics view
// is still up, so only list_entries has to bring that view back. It reads the directory rows one
// by one from where the header read stopped.
constexpr uint8_t MESSAGE_NOT_OPENED = 25;
constexpr uint8_t MESSAGE_NOT_VALID = 27;
constexpr uint8_t MESSAGE_DISK_PROBLEM = 43;
constexpr uint8_t MESSAGE_SELECT_LIBRARY_FUNCTION = 76;
constexpr uint8_t MESSAGE_NO_ENTRIES = 81;

constexpr TextPosition SCAN_TITLE_AT = {1, 33};
constexpr uint8_t PROMPT_ROW = 24;
constexpr uint8_t NUMBER_COLOUR = 0x07;

void start_page() {
    clear_text_screen();
    print_boxed_title(SCAN_TITLE_AT, "LIBRARY SCAN$");
}

// Entry k: its number right-aligned in three columns, a '.', the name.
void show_entry(uint16_t k, const uint8_t row[LIBRARY_ENTRY_SIZE]) {
    // Entry 7 gets two spaces, 42 one and 100 none. The number is printed as a byte, so it must
    // not exceed 255.
    if (k < 100) put_char_cell(' ', NUMBER_COLOUR);
    if (k < 10) put_char_cell(' ', NUMBER_COLOUR);
    put_decimal_byte(uint8_t(k), NUMBER_COLOUR);
    put_char_cell('.', TEXT_COLOUR);
    for (unsigned i = 0; i < SYMBOL_NAME_LENGTH; ++i) put_char_cell(row[i], TEXT_COLOUR);
}

void back_to_graphics() {
    set_graphics_mode();
    redraw_all();
}

// The header, or the message that refuses it (the graphics view stays).
bool read_scan_header(uint16_t handle, LibraryHeader& header) {
    uint32_t length = 0;
    uint32_t position = 0;
    if (!pc::dos.seek(handle, pc::DOS_SEEK_END, 0, &length).ok ||
        !pc::dos.seek(handle, pc::DOS_SEEK_SET, 0, &position).ok) {
        show_message(MESSAGE_DISK_PROBLEM);
        return false;
    }
    uint8_t bytes[LIBRARY_HEADER_SIZE];
    const pc::DosResult r = pc::dos.read(handle, bytes, sizeof bytes);
    if (!r.ok) {
        show_message(MESSAGE_DISK_PROBLEM);
        return false;
    }
    // The order matters: the byte count is checked before the bytes are parsed, and parsing fills
    // the header that the last check reads.
    if (r.ax != sizeof bytes || !parse_library_header(bytes, header) || !library_header_sound(header, length)) {
        show_message(MESSAGE_NOT_VALID);
        return false;
    }
    // An empty library is refused here, because the listing waits for a key only inside its loop
    // over the entries.
    if (header.entry_count == 0) {
        show_message(MESSAGE_NO_ENTRIES);
        return false;
    }
    return true;
}

// The listing from the first entry on; the file stays open.
void list_entries(uint16_t handle, uint16_t entries) {
    start_page();
    uint8_t row_on_screen = SCAN_FIRST_ROW;
    uint8_t column = 0;
    for (uint16_t k = 1; k <= entries; ++k) {
        uint8_t row[LIBRARY_ENTRY_SIZE];
        const pc::DosResult r = pc::dos.read(handle, row, LIBRARY_ENTRY_SIZE);
        if (!r.ok || r.ax != LIBRARY_ENTRY_SIZE) {
            // The graphics view returns before the message is shown, since the switch would
            // otherwise come after it.
            back_to_graphics();
            show_message(r.ok ? MESSAGE_NOT_VALID : MESSAGE_DISK_PROBLEM);
            return;
        }
        set_text_cursor(row_on_screen, column);
        show_entry(k, row);
        // Entries fill a screen row from left to right before the next row starts.
        if (column < SCAN_LAST_COLUMN) {
            column = uint8_t(column + SCAN_COLUMN_STEP);
        } else {
            column = 0;
            ++row_on_screen;
        }
        const bool last = k == entries;
        // A page ends when it is full or the entries run out. When the last entry also fills the
        // page there is one prompt and no blank page after it.
        if (last || row_on_screen > SCAN_LAST_ROW) {
            print_string_at({PROMPT_ROW, 0}, "Press any key to continue.$");
            // wait_key stands first so that the last page waits for a key too; Esc ends the
            // listing early.
            if (wait_key() == KEY_ESC || last) break;
            start_page();
            row_on_screen = SCAN_FIRST_ROW;
            column = 0;
        }
    }
    back_to_graphics();
    show_message(MESSAGE_SELECT_LIBRARY_FUNCTION);
}

} // namespace

void scan_library() {
    // Set before the prompt, so the request stands even when the prompt is abandoned.
    ui.status_line_cache.status_refresh_flag = STATUS_FORCE_REDRAW;
    if (!prompt_library_name()) return;
    const pc::DosResult opened = pc::dos.open(filing.library_file_name, pc::DOS_OPEN_READ);
    if (!opened.ok) {
        show_message(MESSAGE_NOT_OPENED);
        return;
    }
    const uint16_t handle = opened.ax;
    LibraryHeader header{};
    if (read_scan_header(handle, header)) list_entries(handle, header.entry_count);
    pc::dos.close(handle);
}
