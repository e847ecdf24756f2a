// Edits of a profile's text that change one entry and keep every other byte.
// New lines end in CR LF, as Windows wrote them.
#pragma once

#include <string>
#include <string_view>

namespace pelorin::kernel {

// Whether a name or value can be written and read back unchanged: no line
// breaks, and for names nothing that would end or start a header or entry.
bool writable_section_name(std::string_view section);
bool writable_key_name(std::string_view key);
bool writable_value(std::string_view value);

// Replaces the value of the key's first line in the section, or inserts
// "key=value" after the section's last key line, or appends the section at
// the end (after a blank line when the text has content that does not end
// with one).
std::string set_profile_key(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value);
// Removes the key's lines from the first section of that name.
std::string delete_profile_key(std::string_view text, std::string_view section, std::string_view key);
// Removes every section of that name with all its lines.
std::string delete_profile_section(std::string_view text, std::string_view section);

} // namespace pelorin::kernel
