// The text of a profile file: lines of "[section]" headers and "key=value"
// entries, as bytes (Shift_JIS), with the positions an edit needs to keep
// every other byte as it was.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace pelorin::kernel {

struct ProfileLine {
    enum class Kind { Other, Section, Key };
    Kind kind = Kind::Other;
    size_t begin = 0;       // first byte of the line
    size_t end = 0;         // end of its content, before CR LF or LF
    size_t next = 0;        // first byte of the next line
    std::string_view name;  // section or key name, blanks trimmed
    size_t value_begin = 0; // a key's value, blanks trimmed
    size_t value_end = 0;

    bool terminated() const { return next > end; }
};

// Splits text into lines. Views in the result point into text. A line that
// starts with '[' is a header (its name ends at ']' or, without one, at the
// end of the line); a line with '=' and a non-empty name is a key, unless it
// starts with ';'; everything else is kept but means nothing.
std::vector<ProfileLine> parse_profile(std::string_view text);

// A section: its header line and the lines up to the next header.
struct SectionRange {
    size_t header = 0; // index into the lines
    size_t end = 0;    // one past its last line
};

// The first section of that name (ASCII case ignored); later ones with the
// same name are not consulted.
std::optional<SectionRange> find_section(const std::vector<ProfileLine>& lines, std::string_view name,
                                         size_t from = 0);
// The first key line of that name in the section.
std::optional<size_t> find_key(const std::vector<ProfileLine>& lines, const SectionRange& section,
                               std::string_view key);

// Blanks and tabs around a name or value do not count.
std::string_view trim_blanks(std::string_view s);

} // namespace pelorin::kernel
