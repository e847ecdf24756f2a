// Line breaking of static text as Japanese text is broken: never before
// closing brackets, 、。，．・：；？！ー or small kana, never after opening
// brackets, inside a run of Latin letters and digits only at a blank, always
// at a line feed; and, of the breaks that are allowed, those between words
// (after punctuation or a blank, where the kind of character changes) before
// those inside a word (スクリー／ン, してく／ださい).
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/user/controls/controls.h"

namespace pelorin::user::controls {

// The lines of text no wider than width (a character wider than the width
// alone takes a line of its own); measure gives the width of a piece, and
// widths add up. With max_lines, no more lines than that when the text can
// be broken into so few at all.
std::vector<Line> wrap_text(std::string_view text, int width,
                            const std::function<int(std::string_view)>& measure, int max_lines = 0);

} // namespace pelorin::user::controls
