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

// How a glyph's weight is made: the stroke width to draw every stroke in
// (0: as the face renders it), and the overstrike of simulated bold in
// pixels (0: none).
struct Weight {
    int stroke = 0;
    int overstrike = 0;
};

// Renders glyph `index` of a sized face without anti-aliasing, in the weight
// given. Simulated bold widens the ink and the advance by the overstrike.
std::optional<Glyph> render_glyph(FT_Face face, FT_UInt index, int ascent, Weight weight);
// Redraws the glyph's strokes `stroke` pixels wide: thinned to their middle
// lines, then drawn again with a square pen that wide.
void set_stroke_width(Glyph& g, int stroke);
// The most common width of the runs of ink along the rows: the width of the
// glyph's upright strokes. 0 for a blank.
int upright_stroke_width(const Glyph& g);
// The hollow box drawn for a character that has no glyph.
Glyph box_glyph(int advance, int ascent);

} // namespace pelorin::text
