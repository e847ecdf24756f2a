// Line breaking of static text as Japanese Windows 3.1 broke it: each line
// filled as far as it goes, a break allowed between any two double-byte
// characters and, inside a run of single-byte characters, only at a blank;
// always at a line feed. Kinsoku: no line starts with a closing bracket,
// 、。，．・：；？！ー or a small kana, and none ends with an opening
// bracket; where the filled break would do so, the fewest characters move
// to the next line.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/user/controls/controls.h"

namespace pelorin::user::controls {

// The lines of text no wider than width (a character wider than the width
// alone takes a line of its own, and a single-byte word longer than the
// line is cut); measure gives the width of a piece, and widths add up.
std::vector<Line> wrap_text(std::string_view text, int width,
                            const std::function<int(std::string_view)>& measure);

} // namespace pelorin::user::controls
