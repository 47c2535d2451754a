// The design and library names: masks, the extension rule, the base-name
// check, the design name prompt, and rename and delete on the design name.
#include <cstring>

#include "database/search.h"
#include "filing/filing.h"
#include "platform/platform.h"
#include "ui/ui.h"

void set_file_masks(bool schematic) {
    std::memcpy(filing.file_mask_table[MASK_DESIGN], schematic ? "*.SCH" : "*.PCB", MASK_SIZE);
    std::memcpy(filing.file_mask_table[MASK_LIBRARY], schematic ? "*.SLB" : "*.LLB", MASK_SIZE);
    std::memcpy(filing.file_mask_table[MASK_BACKUP], schematic ? "*.BK2" : "*.BK1", MASK_SIZE);
}

namespace {

bool is_separator(char c) { return c == '\\' || c == '/' || c == ':'; }

// Index just after the last separator (0 when there is none).
size_t last_component_start(const char* name, size_t length) {
    size_t start = 0;
    for (size_t i = 0; i < length; ++i)
        if (is_separator(name[i])) start = i + 1;
    return start;
}

// The extension rule on one name buffer; message 74 when too long.
bool apply_extension(char* name, uint8_t& length, const char* ext) {
    char out[FILE_NAME_SIZE];
    uint8_t out_length = 0;
    bool too_long = false;
    if (!name_with_extension(name, length, ext, out, out_length, too_long)) {
        if (too_long) show_message(74);
        return false;
    }
    std::memcpy(name, out, size_t(out_length) + 1);
    length = out_length;
    return true;
}

bool apply_to_design_name(int mask) {
    return apply_extension(filing.design_file_name, filing.design_file_name_length,
                           mask_extension(mask));
}

} // namespace

int extension_dot(const char* name, size_t length) {
    for (size_t i = last_component_start(name, length); i < length; ++i)
        if (name[i] == '.') return int(i);
    return -1;
}

bool name_with_extension(const char* name, size_t length, const char* ext, char* out,
                         uint8_t& out_length, bool& too_long) {
    too_long = false;
    if (length == 0) return false;
    const int dot = extension_dot(name, length);
    size_t keep = length;
    if (dot >= 0) {
        keep = size_t(dot);
        if (keep + EXTENSION_LENGTH > MAX_FILE_NAME_LENGTH) too_long = true;
    } else if (length >= MAX_FILE_NAME_LENGTH - EXTENSION_LENGTH) {
        too_long = true;
    }
    if (too_long) return false;
    std::memmove(out, name, keep);
    std::memcpy(out + keep, ext, EXTENSION_LENGTH);
    out[keep + EXTENSION_LENGTH] = '\0';
    out_length = uint8_t(keep + EXTENSION_LENGTH);
    return true;
}

bool apply_design_extension() { return apply_to_design_name(MASK_DESIGN); }
bool apply_backup_extension() { return apply_to_design_name(MASK_BACKUP); }
bool apply_temporary_extension() { return apply_to_design_name(MASK_TEMPORARY); }
bool apply_alternate_temporary_extension() { return apply_to_design_name(MASK_ALTERNATE_TEMPORARY); }

bool apply_library_extension() {
    return apply_extension(filing.library_file_name, filing.library_file_name_length,
                           mask_extension(MASK_LIBRARY));
}

bool base_name_fits(const char* name, size_t length) {
    const size_t start = last_component_start(name, length);
    const int dot = extension_dot(name, length);
    const size_t end = dot >= 0 ? size_t(dot) : length;
    return end - start <= MAX_BASE_NAME_LENGTH;
}

void set_design_file_name(const char* name) {
    size_t n = std::strlen(name);
    if (n > MAX_FILE_NAME_LENGTH) n = MAX_FILE_NAME_LENGTH;
    std::memcpy(filing.design_file_name, name, n);
    filing.design_file_name[n] = '\0';
    filing.design_file_name_length = uint8_t(n);
}

void clear_name_for_prompt() {
    filing.name_length_on_cancel = filing.design_file_name_length;
    filing.name_cleared_for_prompt = true;
    filing.design_file_name_length = 0;
}

bool prompt_design_file_name() {
    const uint8_t on_cancel =
        filing.name_cleared_for_prompt ? filing.name_length_on_cancel : filing.design_file_name_length;
    filing.name_cleared_for_prompt = false;

    show_message(51);
    LineEditState& e = ui.line_edit;
    e.line_edit_column = ui.answer_column;
    e.line_edit_max = MAX_FILE_NAME_LENGTH;
    e.line_edit_length = filing.design_file_name_length;
    std::memcpy(e.line_edit_buffer, filing.design_file_name, filing.design_file_name_length);
    if (!edit_file_name() || e.line_edit_length == 0) {
        filing.design_file_name_length = on_cancel;
        update_status_line();
        return false;
    }
    std::memcpy(filing.design_file_name, e.line_edit_buffer, e.line_edit_length);
    filing.design_file_name[e.line_edit_length] = '\0';
    filing.design_file_name_length = e.line_edit_length;
    update_status_line();

    if (!apply_design_extension()) return false;
    if (base_name_fits(filing.design_file_name, filing.design_file_name_length)) return true;
    beep();
    show_message(74);
    update_status_line();
    return false;
}

void copy_name_to_rename_target() {
    const uint8_t n = filing.design_file_name_length;
    std::memcpy(filing.rename_target_name, filing.design_file_name, n);
    filing.rename_target_name[n] = '\0';
    filing.design_file_name[n] = '\0';
}

bool rename_design_file() {
    return pc::dos.rename(filing.design_file_name, filing.rename_target_name).ok;
}

bool delete_design_file() { return pc::dos.remove(filing.design_file_name).ok; }
