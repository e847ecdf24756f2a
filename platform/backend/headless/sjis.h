// UTF-8 characters of a script as the Shift_JIS bytes a Japanese keyboard types.
#pragma once

#include <string>
#include <string_view>

namespace pelorin::backend::headless {

// Bytes taken by the UTF-8 character that starts text; 0 when the text does
// not start with a well-formed character.
size_t utf8_char_length(std::string_view text);

// The Shift_JIS (code page 932) bytes of one UTF-8 character; empty when it
// has none.
std::string sjis_of_char(std::string_view utf8_char);

} // namespace pelorin::backend::headless
