// DOS file-name rules: 8.3 components, forbidden characters, search
// templates and their matching.
#include <cstring>
#include "pc/dos.h"

namespace pc {

namespace {

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Characters DOS refuses in a name (besides '.', which separates the
// extension, and the wildcards).
bool forbidden(unsigned char c) {
    if (c < 0x20) return true;
    return std::strchr("\"/\\[]:|<>+=;, ", c) != nullptr && c != 0;
}

// The base and extension of a name as an 11-character blank-padded field;
// '*' fills the rest of its part with '?'.
void to_template(const char* name, char out[11]) {
    std::memset(out, ' ', 11);
    int i = 0;
    int j = 0;
    for (; name[i] && name[i] != '.'; ++i) {
        if (name[i] == '*') {
            while (j < 8) out[j++] = '?';
        } else if (j < 8) {
            out[j++] = name[i];
        }
    }
    if (name[i] != '.') return;
    ++i;
    j = 8;
    for (; name[i]; ++i) {
        if (name[i] == '*') {
            while (j < 11) out[j++] = '?';
        } else if (j < 11) {
            out[j++] = name[i];
        }
    }
}

} // namespace

bool dos_component_name(const char* component, int length, bool wildcards, char out[13]) {
    if (length <= 0) return false;
    int dot = -1;
    for (int i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(component[i]);
        if (c == '.') {
            if (dot >= 0) return false;
            dot = i;
            continue;
        }
        if (c == '*' || c == '?') {
            if (!wildcards) return false;
            continue;
        }
        if (forbidden(c)) return false;
    }
    const int base_length = dot < 0 ? length : dot;
    if (base_length == 0) return false;
    int n = 0;
    for (int i = 0; i < base_length && i < 8; ++i) out[n++] = upper(component[i]);
    if (dot >= 0) {
        const int ext_length = length - dot - 1;
        if (ext_length > 0) {
            out[n++] = '.';
            for (int i = 0; i < ext_length && i < 3; ++i) out[n++] = upper(component[dot + 1 + i]);
        }
    }
    out[n] = 0;
    return true;
}

bool dos_host_entry_name(const char* host_name, char out[13]) {
    const int length = static_cast<int>(std::strlen(host_name));
    if (length == 0 || length > 12) return false;
    int dot = -1;
    for (int i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(host_name[i]);
        if (c == '.') {
            if (dot >= 0) return false;
            dot = i;
        } else if (c == '*' || c == '?' || forbidden(c)) {
            return false;
        }
    }
    const int base_length = dot < 0 ? length : dot;
    const int ext_length = dot < 0 ? 0 : length - dot - 1;
    if (base_length < 1 || base_length > 8) return false;
    if (dot >= 0 && (ext_length < 1 || ext_length > 3)) return false;
    for (int i = 0; i < length; ++i) out[i] = upper(host_name[i]);
    out[length] = 0;
    return true;
}

void dos_search_template(const char* name83, char out[11]) {
    to_template(name83, out);
}

bool dos_template_matches(const char templ[11], const char* name83) {
    char name[11];
    to_template(name83, name);
    for (int i = 0; i < 11; ++i) {
        if (templ[i] != '?' && templ[i] != name[i]) return false;
    }
    return true;
}

} // namespace pc
