// Script key names and typed characters as the key presses they stand for.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/backend.h"

namespace pelorin::backend::headless {

// A key NAME of the script: one character, or a named key ("Return", "F1"),
// after any "shift+", "ctrl+", "alt+" prefixes. Empty when it names no key.
std::optional<KeyInfo> key_from_name(std::string_view name);

// The key presses that type a UTF-8 text, one per character, on a US layout.
// A character beyond ASCII is typed as its Shift_JIS bytes with no key code.
// False, with the offending character in bad, when one cannot be typed.
bool keys_for_text(std::string_view utf8, std::vector<KeyInfo>& out, std::string& bad);

} // namespace pelorin::backend::headless
