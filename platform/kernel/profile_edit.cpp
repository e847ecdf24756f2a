/*
 * Edits a profile by building a new string: parse_profile gives the byte offsets of each line, and
 * the edit functions copy the old text around the part that changes. The writable_ checks stand
 * apart from the edits, which do not call them, so a caller has to run them first; a value with a
 * line break would otherwise turn into extra lines. No state is kept and no file is touched here.
 */
#include "platform/kernel/profile_edit.h"

#include "platform/kernel/cp932.h"
#include "platform/kernel/profile_format.h"

namespace pelorin::kernel {
namespace {

constexpr std::string_view kNewline = "\r\n";

// A zero byte counts as well: values are read back as C strings and would be cut there.
bool has_line_break(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos || s.find('\0') != std::string_view::npos;
}

// The text must end in LF, with only blanks, tabs or a CR on the line before it: "a=1\r\n\r\n"
// gives true, "a=1\r\n" false.
bool ends_with_blank_line(std::string_view text) {
    if (text.empty() || text.back() != '\n') return false;
    const std::string_view before = text.substr(0, text.size() - 1);
    const size_t lf = before.rfind('\n');
    const std::string_view last = lf == std::string_view::npos ? before : before.substr(lf + 1);
    return last.find_first_not_of(" \t\r") == std::string_view::npos;
}

std::string entry_line(std::string_view key, std::string_view value) {
    std::string line;
    line.reserve(key.size() + value.size() + 3);
    line.append(key).append("=").append(value).append(kNewline);
    return line;
}

std::string append_section(std::string_view text, std::string_view section, std::string_view key,
                           std::string_view value) {
    std::string out(text);
    // Ends an unterminated last line first, then adds the blank line: "a=1" becomes "a=1\r\n\r\n"
    // before the header, while empty text gets neither.
    if (!out.empty() && out.back() != '\n') out.append(kNewline);
    if (!out.empty() && !ends_with_blank_line(out)) out.append(kNewline);
    out.append("[").append(section).append("]").append(kNewline);
    out.append(entry_line(key, value));
    return out;
}

// Whether the last character is the first byte of a double-byte character
// with nothing after it: written in a header, it would take the ']' for its
// second byte.
bool ends_in_lone_lead_byte(std::string_view name) {
    size_t i = 0, last = 0;
    // Walks from the front because in Shift_JIS the role of a byte depends on those before it.
    while (i < name.size()) {
        last = i;
        i += char_length(name, i);
    }
    return !name.empty() && i - last == 1 && is_lead_byte(static_cast<uint8_t>(name[last]));
}

} // namespace

bool writable_section_name(std::string_view section) {
    const std::string_view name = trim_blanks(section);
    // ']' can be the second byte of a double-byte character, which must not count; '=' cannot, so
    // the key check below uses a plain find.
    return !name.empty() && !has_line_break(name) && find_single_byte(name, ']') == std::string_view::npos &&
           !ends_in_lone_lead_byte(name);
}

bool writable_key_name(std::string_view key) {
    const std::string_view name = trim_blanks(key);
    return !name.empty() && !has_line_break(name) && name.find('=') == std::string_view::npos &&
           name[0] != '[' && name[0] != ';';
}

bool writable_value(std::string_view value) { return !has_line_break(value); }

std::string set_profile_key(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value) {
    const std::vector<ProfileLine> lines = parse_profile(text);
    const auto range = find_section(lines, section);
    if (!range) return append_section(text, trim_blanks(section), trim_blanks(key), value);

    std::string out;
    out.reserve(text.size() + key.size() + value.size() + 4);
    if (const auto found = find_key(lines, *range, key)) {
        const ProfileLine& line = lines[*found];
        // Only the value's bytes are replaced: setting 2 in "a = 1 ; x" gives "a = 2", since the
        // value runs to the last non-blank, but the blanks around it and the line end stay.
        out.append(text.substr(0, line.value_begin)).append(value).append(text.substr(line.value_end));
        return out;
    }
    // With no key in the section the new entry goes right under the header; blank lines and
    // comments after the last key stay below it.
    size_t after = range->header;
    for (size_t i = range->header + 1; i < range->end; ++i) {
        if (lines[i].kind == ProfileLine::Kind::Key) after = i;
    }
    const ProfileLine& anchor = lines[after];
    out.append(text.substr(0, anchor.next));
    // Only the last line of the text can lack a line end; without this the entry would run on from
    // it.
    if (!anchor.terminated()) out.append(kNewline);
    out.append(entry_line(trim_blanks(key), value));
    out.append(text.substr(anchor.next));
    return out;
}

std::string delete_profile_key(std::string_view text, std::string_view section, std::string_view key) {
    const std::vector<ProfileLine> lines = parse_profile(text);
    const auto range = find_section(lines, section);
    if (!range) return std::string(text);
    std::string out;
    out.reserve(text.size());
    // Start of the text not yet copied. Each match copies what lies before it and skips its line
    // end too; all duplicates go, or a later one would become the key's value.
    size_t kept = 0;
    for (size_t i = range->header + 1; i < range->end; ++i) {
        const ProfileLine& line = lines[i];
        if (line.kind != ProfileLine::Kind::Key || !equal_nocase(line.name, trim_blanks(key))) continue;
        out.append(text.substr(kept, line.begin - kept));
        kept = line.next;
    }
    out.append(text.substr(kept));
    return out;
}

std::string delete_profile_section(std::string_view text, std::string_view section) {
    const std::vector<ProfileLine> lines = parse_profile(text);
    std::string out;
    out.reserve(text.size());
    size_t kept = 0;
    for (auto range = find_section(lines, section); range; range = find_section(lines, section, range->end)) {
        const size_t begin = lines[range->header].begin;
        // Up to the next header, so comments and blank lines before that header go too.
        const size_t end = range->end < lines.size() ? lines[range->end].begin : text.size();
        out.append(text.substr(kept, begin - kept));
        kept = end;
    }
    out.append(text.substr(kept));
    return out;
}

} // namespace pelorin::kernel
