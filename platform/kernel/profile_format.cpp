/*
 * Turns profile bytes into a list of lines with offsets, which the find functions then search by
 * index. parse_profile sets the bounds of each line and classify its kind, name and value. Names
 * are views into the text, so it must outlive the lines and stay unchanged while they are used.
 */
#include "platform/kernel/profile_format.h"

#include "platform/kernel/cp932.h"

namespace pelorin::kernel {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

void classify(std::string_view text, ProfileLine& line) {
    const std::string_view content = text.substr(line.begin, line.end - line.begin);
    size_t lead = 0;
    while (lead < content.size() && is_blank(content[lead])) ++lead;
    const std::string_view body = content.substr(lead);
    if (body.empty() || body[0] == ';') return;

    if (body[0] == '[') {
        const std::string_view inner = body.substr(1);
        // Skips a ']' that is the second byte of a double-byte character. With none found, npos
        // makes substr take the rest of the line.
        const size_t close = find_single_byte(inner, ']');
        line.kind = ProfileLine::Kind::Section;
        line.name = trim_blanks(inner.substr(0, close));
        return;
    }
    const size_t eq = body.find('=');
    if (eq == std::string_view::npos) return;
    const std::string_view name = trim_blanks(body.substr(0, eq));
    if (name.empty()) return;
    line.kind = ProfileLine::Kind::Key;
    line.name = name;
    const std::string_view value = trim_blanks(body.substr(eq + 1));
    // The trimmed view still points into text, so the pointer difference is an offset: a text "a =
    // 1" gives 4 and 5. A blank value gives an empty range.
    line.value_begin = static_cast<size_t>(value.data() - text.data());
    line.value_end = line.value_begin + value.size();
}

} // namespace

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

std::vector<ProfileLine> parse_profile(std::string_view text) {
    std::vector<ProfileLine> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        ProfileLine line;
        line.begin = pos;
        const size_t lf = text.find('\n', pos);
        if (lf == std::string_view::npos) {
            // Equal end and next mark the line as unterminated.
            line.end = line.next = text.size();
        } else {
            // The lf > pos test keeps an empty line from looking at a byte before its start. For
            // "a=1\r\n" end is 3 and next 5.
            line.end = (lf > pos && text[lf - 1] == '\r') ? lf - 1 : lf;
            line.next = lf + 1;
        }
        classify(text, line);
        lines.push_back(line);
        pos = line.next;
    }
    return lines;
}

std::optional<SectionRange> find_section(const std::vector<ProfileLine>& lines, std::string_view name,
                                         size_t from) {
    const std::string_view wanted = trim_blanks(name);
    for (size_t i = from; i < lines.size(); ++i) {
        if (lines[i].kind != ProfileLine::Kind::Section || !equal_nocase(lines[i].name, wanted)) {
            continue;
        }
        size_t end = i + 1;
        while (end < lines.size() && lines[end].kind != ProfileLine::Kind::Section) ++end;
        // end is the next header or the line count, so a search can resume from it.
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<size_t> find_key(const std::vector<ProfileLine>& lines, const SectionRange& section,
                               std::string_view key) {
    const std::string_view wanted = trim_blanks(key);
    for (size_t i = section.header + 1; i < section.end; ++i) {
        if (lines[i].kind == ProfileLine::Kind::Key && equal_nocase(lines[i].name, wanted)) return i;
    }
    return std::nullopt;
}

} // namespace pelorin::kernel
