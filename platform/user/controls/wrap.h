// Line breaking of static text as Japanese text breaks: between any two
// double-byte (or half-width kana) characters, at blanks between Latin
// words, never before closing or after opening punctuation, and always at
// a line feed.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/user/controls/controls.h"

namespace pelorin::user::controls {

// The lines of text no wider than width (a character wider than the width
// alone takes a line of its own); measure gives the width of a piece.
std::vector<Line> wrap_text(std::string_view text, int width,
                            const std::function<int(std::string_view)>& measure);

} // namespace pelorin::user::controls
