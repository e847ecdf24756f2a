// GetPrivateProfileInt, GetPrivateProfileString, WritePrivateProfileString.
//
// Integers: the value's leading decimal digits, wrapped to 16 bits. A value
// that does not start with a digit (empty, a sign, a word) reads as the
// default; "0x10" starts with the number 0.
//
// A file that exists but cannot be read gives, key by key, what it gave the
// last time it could be read (see profile_recall.h); one that is missing
// gives the defaults.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/api_guard.h"
#include "platform/kernel/profile_edit.h"
#include "platform/kernel/profile_format.h"
#include "platform/kernel/profile_overrides.h"
#include "platform/kernel/profile_recall.h"
#include "platform/kernel/profile_store.h"
#include "platform/kernel/windir.h"
#include "win16.h"

namespace {

using namespace pelorin::kernel;

struct ProfileText {
    std::filesystem::path path;
    ReadResult result = ReadResult::Missing;
    std::string text;
};

std::optional<ProfileText> read_text(LPCSTR file) {
    const auto path = resolve_windows_file(file);
    if (!path) return std::nullopt;
    ProfileText t{*path, ReadResult::Missing, {}};
    t.result = read_profile_file(*path, t.text);
    return t;
}

// A value is read as a C string: it ends at the first zero byte.
std::string_view value_of(std::string_view text, const ProfileLine& line) {
    const std::string_view value = text.substr(line.value_begin, line.value_end - line.value_begin);
    return value.substr(0, value.find('\0'));
}

std::optional<std::string_view> find_value(std::string_view text, LPCSTR section, LPCSTR key) {
    const std::vector<ProfileLine> lines = parse_profile(text);
    const auto range = find_section(lines, section);
    if (!range) return std::nullopt;
    const auto line = find_key(lines, *range, key);
    if (!line) return std::nullopt;
    return value_of(text, lines[*line]);
}

// The key's value in the file as read now, or as recalled when the file
// cannot be read; nullopt when it has none (or nothing is known of it).
std::optional<std::string> lookup(LPCSTR section, LPCSTR key, LPCSTR file) {
    if (auto given = profile_override(file, section, key)) return given;
    const auto t = read_text(file);
    if (!t) return std::nullopt;
    if (t->result == ReadResult::Failed) {
        const std::optional<std::string>* recalled = recall_value(t->path, section, key);
        return recalled ? *recalled : std::nullopt;
    }
    std::optional<std::string_view> value;
    if (t->result == ReadResult::Ok) value = find_value(t->text, section, key);
    remember_value(t->path, section, key, value);
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

// Names, each with its terminator: the keys of a section, or with no
// section given the sections of the file.
std::string list_names(std::string_view text, LPCSTR section) {
    const std::vector<ProfileLine> lines = parse_profile(text);
    size_t first = 0, end = lines.size();
    ProfileLine::Kind kind = ProfileLine::Kind::Section;
    if (section) {
        const auto range = find_section(lines, section);
        if (!range) return {};
        first = range->header + 1;
        end = range->end;
        kind = ProfileLine::Kind::Key;
    }
    std::string names;
    for (size_t i = first; i < end; ++i) {
        if (lines[i].kind != kind) continue;
        names.append(lines[i].name.substr(0, lines[i].name.find('\0'))).push_back('\0');
    }
    return names;
}

int16_t copy_cut(std::string_view text, LPSTR buffer, int16_t size) {
    const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
    text.copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<int16_t>(n);
}

// The list ends with an extra terminator; cut short, it still does.
int16_t copy_list(std::string_view names, LPSTR buffer, int16_t size) {
    const auto room = static_cast<size_t>(size);
    if (names.size() + 1 <= room) {
        names.copy(buffer, names.size());
        buffer[names.size()] = '\0';
        return static_cast<int16_t>(names.size());
    }
    if (room < 2) {
        buffer[0] = '\0';
        return 0;
    }
    names.copy(buffer, room - 2);
    buffer[room - 2] = buffer[room - 1] = '\0';
    return static_cast<int16_t>(room - 2);
}

std::optional<UINT> leading_number(std::string_view value) {
    if (value.empty() || value[0] < '0' || value[0] > '9') return std::nullopt;
    uint16_t n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') break;
        n = static_cast<uint16_t>(n * 10 + (c - '0'));
    }
    return n;
}

} // namespace

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int16_t defaultValue, LPCSTR file) try {
    const auto fallback = static_cast<UINT>(defaultValue);
    if (!section || !key) return fallback;
    try {
        const auto value = lookup(section, key, file);
        if (!value) return fallback;
        return leading_number(*value).value_or(fallback);
    } catch (...) {
        return fallback;
    }
}
PELORIN_API_CATCH(static_cast<UINT>(defaultValue))

int16_t GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int16_t size,
                                LPCSTR file) try {
    if (!buffer || size <= 0) return 0;
    const std::string_view fallback = defaultValue ? defaultValue : "";
    try {
        if (!section || !key) {
            const auto t = read_text(file);
            const bool ok = t && t->result == ReadResult::Ok;
            return copy_list(ok ? list_names(t->text, section) : "", buffer, size);
        }
        const auto value = lookup(section, key, file);
        return copy_cut(value ? std::string_view(*value) : fallback, buffer, size);
    } catch (...) {
        return copy_cut(fallback, buffer, size);
    }
}
PELORIN_API_CATCH(0)

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) try {
    if (!section || !writable_section_name(section)) return FALSE;
    if (key && !writable_key_name(key)) return FALSE;
    if (key && value && !writable_value(value)) return FALSE;
    const auto path = resolve_windows_file(file);
    if (!path) return FALSE;

    const std::string_view s = section;
    const ProfileEdit edit = [&](const std::optional<std::string>& old) -> std::optional<std::string> {
        if (!key) return old ? std::optional(delete_profile_section(*old, s)) : std::nullopt;
        if (!value) return old ? std::optional(delete_profile_key(*old, s, key)) : std::nullopt;
        return set_profile_key(old ? std::string_view(*old) : std::string_view(), s, key, value);
    };
    try {
        if (!update_profile_file(*path, edit)) return FALSE;
        // What a read of the key now gives, should the file turn unreadable.
        if (key) remember_value(*path, s, key, value ? std::optional(trim_blanks(value)) : std::nullopt);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}
PELORIN_API_CATCH(0)
