// Writes the seed inputs of the user-defaults loader's fuzz target: blocks
// of user defaults saved by save_user_defaults, each renamed from USER.DEF
// to its seed name, and one file in the older form (the magic 0x1A "KEM"
// and the first 53 bytes of a saved block).  Usage:
//   fuzz_write_user_defaults_seeds <directory>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/display.h"
#include "pc/machine.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "ui/ui.h"

namespace {

std::filesystem::path drive;
bool failed = false;

void save_as(const char* name) {
    std::error_code e;
    if (!save_user_defaults()) {
        std::fprintf(stderr, "fuzz_write_user_defaults_seeds: %s not saved\n", name);
        failed = true;
        return;
    }
    std::filesystem::rename(drive / USER_DEFAULTS_FILE_NAME, drive / name, e);
    if (e) failed = true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    drive = argv[1];
    static pc::MachineConfig config;
    config.drive_c = argv[1];
    pc::reset_machine(config);
    reset_platform();
    reset_display_state();
    reset_ui_state();
    reset_settings();
    install_interrupt_vectors();

    save_as("START.DEF");

    UserDefaults& u = settings.user_defaults;
    u.pickup_distance = 4;
    u.backup_minutes = 15;
    u.print_scale = 4;
    u.printer_type = PRINTER_9PIN_LF180;
    u.paper_width = PAPER_WIDTH_NARROW;
    u.cursor_size_default = 11;
    u.pads_only = 1;
    u.solder_resist_view = 1;
    u.block_options = BLOCK_PADS | BLOCK_SYMBOLS;
    u.pointer_speed = 7;
    u.auto_via = 1;
    for (size_t i = 0; i < sizeof(DrawingDefaults); ++i)
        reinterpret_cast<uint8_t*>(&u.drawing_defaults)[i] = uint8_t(127 - 3 * i);
    u.display_flags = 0xDB;
    u.snap_mode = SNAP_NEAR;
    u.angle_mode = ANGLE_MULTI;
    u.cursor_size = 0xFF;
    u.rubber_band = 1;
    save_as("NINEPIN.DEF");

    u.printer_type = PRINTER_24PIN;
    u.print_scale = 3;
    u.pointer_speed = 2;
    u.backup_minutes = 30;
    u.cursor_size_default = 2;
    u.display_flags = 0x45;
    u.snap_mode = SNAP_QTR;
    u.angle_mode = ANGLE_90FIX;
    u.cursor_size = 2;
    save_as("24PIN.DEF");

    // The older form from the last file saved.
    std::ifstream in(drive / "24PIN.DEF", std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.size() != USER_DEFAULTS_FILE_SIZE) {
        failed = true;
    } else {
        std::memcpy(bytes.data(), USER_DEFAULTS_OLD_MAGIC, sizeof USER_DEFAULTS_OLD_MAGIC);
        bytes.resize(4 + USER_DEFAULTS_OLD_SIZE);
        std::ofstream out(drive / "OLDFORM.DEF", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    return failed ? 1 : 0;
}
