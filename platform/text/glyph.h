// One rendered character: a 1-bit ink mask placed relative to the pen.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/text/freetype.h"

namespace pelorin::text {

struct Glyph {
    int advance = 0;
    int left = 0; // ink box, from the pen position
    int top = 0;  // ink box, from the top of the cell
    int width = 0;
    int height = 0;
    std::vector<uint8_t> ink; // width * height, nonzero where the glyph sets a pixel

    bool at(int x, int y) const { return ink[static_cast<size_t>(y) * width + x] != 0; }
};

// Renders glyph `index` of a sized face without anti-aliasing. Bold adds the
// one-pixel overstrike (and one pixel of advance) that simulated bold has.
std::optional<Glyph> render_glyph(FT_Face face, FT_UInt index, int ascent, bool embolden);
// The hollow box drawn for a character that has no glyph.
Glyph box_glyph(int advance, int ascent);

} // namespace pelorin::text
