/*
 * Turns one glyph of a FreeType face into a 1-bit mask that owns its pixels. FreeType rasterizes
 * into the face's slot, copy_bitmap lifts the result out, and the stroke redraw and then the
 * overstrike rework that copy. A step that enlarges the ink must keep the box fields in step with
 * the buffer, because at() finds a pixel by width.
 */
#include "platform/text/glyph.h"

#include <cstdlib>

namespace pelorin::text {
namespace {

bool bitmap_pixel(const FT_Bitmap& bm, const unsigned char* row, unsigned x) {
    switch (bm.pixel_mode) {
    // Eight pixels to a byte, leftmost in the high bit: x = 10 is byte 1, mask 0x20.
    case FT_PIXEL_MODE_MONO: return (row[x >> 3] & (0x80 >> (x & 7))) != 0;
    case FT_PIXEL_MODE_GRAY: return row[x] >= 128;
    case FT_PIXEL_MODE_BGRA: return row[x * 4 + 3] >= 128;
    default: return false;
    }
}

Glyph copy_bitmap(FT_GlyphSlot slot, int ascent) {
    const FT_Bitmap& bm = slot->bitmap;
    Glyph g;
    // The advance is in 64ths of a pixel; adding 32 rounds to the nearest, so 480 (7.5 pixels)
    // becomes 8.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    // bitmap_top counts up from the baseline, top counts down from the cell's top: ascent 12 and
    // bitmap_top 10 give 2.
    g.top = ascent - slot->bitmap_top;
    if (!bm.buffer || bm.width == 0 || bm.rows == 0) return g; // a blank, like the space
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.ink.assign(static_cast<size_t>(g.width) * g.height, 0);
    // A negative pitch means the rows are stored bottom-up.
    const int pitch = bm.pitch;
    // Adding pitch must always step one row down. With pitch -2 and 3 rows the top row is at
    // buffer + 4, then + 2, then + 0.
    const unsigned char* first = pitch >= 0 ? bm.buffer : bm.buffer - pitch * (g.height - 1);
    for (int y = 0; y < g.height; ++y) {
        const unsigned char* row = first + static_cast<ptrdiff_t>(y) * pitch;
        for (int x = 0; x < g.width; ++x)
            g.ink[static_cast<size_t>(y) * g.width + x] = bitmap_pixel(bm, row, x);
    }
    return g;
}

void overstrike(Glyph& g, int by) {
    g.advance += by;
    if (g.width == 0) return;
    const int w = g.width + by;
    std::vector<uint8_t> wide(static_cast<size_t>(w) * g.height, 0);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.at(x, y))
                for (int k = 0; k <= by; ++k) wide[static_cast<size_t>(y) * w + x + k] = 1;
    // The loop above reads through at(), so the old width has to stand until it is done.
    g.width = w;
    g.ink = std::move(wide);
}

// One pass of Zhang and Suen's thinning: the ink pixels on the boundary
// whose removal keeps the strokes connected, taken away. True if any went.
bool thin_pass(std::vector<uint8_t>& ink, int w, int h, bool second) {
    auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && ink[static_cast<size_t>(y) * w + x];
    };
    // Pixels are collected and cleared after the scan, so every decision in a pass sees the same
    // image.
    std::vector<size_t> gone;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!at(x, y)) continue;
            // The neighbours from north, clockwise.
            const bool p[8] = {at(x, y - 1), at(x + 1, y - 1), at(x + 1, y), at(x + 1, y + 1),
                               at(x, y + 1), at(x - 1, y + 1), at(x - 1, y), at(x - 1, y - 1)};
            int count = 0, turns = 0;
            for (int i = 0; i < 8; ++i) {
                count += p[i];
                turns += !p[i] && p[(i + 1) % 8];
            }
            // Fewer than two neighbours is a line's end and more than six is the inside; more than
            // one blank-to-ink turn around the ring means the pixel joins separate parts.
            if (count < 2 || count > 6 || turns != 1) continue;
            // The first pass takes pixels with east or south blank, or both north and west; the
            // second mirrors that. Splitting the sides keeps a two-pixel line from losing both
            // halves at once.
            const bool a = second ? p[0] && p[2] && p[6] : p[0] && p[2] && p[4];
            const bool b = second ? p[0] && p[4] && p[6] : p[2] && p[4] && p[6];
            if (a || b) continue;
            gone.push_back(static_cast<size_t>(y) * w + x);
        }
    for (size_t i : gone) ink[i] = 0;
    return !gone.empty();
}

} // namespace

void set_stroke_width(Glyph& g, int stroke) {
    if (g.width == 0 || stroke < 1) return;
    std::vector<uint8_t> line = g.ink;
    // Both passes each round, until neither thins anything.
    for (bool thinned = true; thinned;) {
        const bool first = thin_pass(line, g.width, g.height, false);
        const bool second = thin_pass(line, g.width, g.height, true);
        // Another round needs a pixel removed in this one, so the loop ends.
        thinned = first || second;
    }
    // A square pen, centred on the middle line as far as whole pixels allow.
    const int before = (stroke - 1) / 2;
    // The extra stroke - 1 leaves room for a pen set on the last column: 10 columns at stroke 4
    // become 13, and a pen at 9 fills 9 to 12.
    const int w = g.width + stroke - 1, h = g.height + stroke - 1;
    std::vector<uint8_t> ink(static_cast<size_t>(w) * h, 0);
    auto put = [&](int x, int y, int size) {
        for (int dy = 0; dy < size; ++dy)
            for (int dx = 0; dx < size; ++dx) ink[static_cast<size_t>(y + dy) * w + x + dx] = 1;
    };
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (line[static_cast<size_t>(y) * g.width + x]) put(x, y, stroke);
    // What is at least twice a stroke wide both ways (the dots of ・ and ：,
    // the solid parts) keeps its own shape.
    const int blob = 2 * stroke;
    auto solid = [&](int x0, int y0) {
        if (x0 + blob > g.width || y0 + blob > g.height) return false;
        for (int y = y0; y < y0 + blob; ++y)
            for (int x = x0; x < x0 + blob; ++x)
                if (!g.at(x, y)) return false;
        return true;
    };
    // Solid squares are read from the untouched g.ink and shifted by before, which the move of
    // left and top below cancels.
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (solid(x, y))
                for (int dy = 0; dy < blob; ++dy)
                    for (int dx = 0; dx < blob; ++dx)
                        ink[static_cast<size_t>(y + dy + before) * w + x + dx + before] = 1;
    // The pen was drawn from its corner; moving the box back centres it. At stroke 4, before is 1,
    // so a line pixel at x covers x - 1 to x + 2.
    g.left -= before;
    g.top -= before;
    g.width = w;
    g.height = h;
    g.ink = std::move(ink);
}

int upright_stroke_width(const Glyph& g) {
    std::vector<int> runs(static_cast<size_t>(g.width) + 1, 0);
    for (int y = 0; y < g.height; ++y) {
        int run = 0;
        // The step past the last column closes a run that touches the right edge.
        for (int x = 0; x <= g.width; ++x) {
            if (x < g.width && g.at(x, y)) {
                ++run;
            } else if (run) {
                ++runs[static_cast<size_t>(run)];
                run = 0;
            }
        }
    }
    // runs[0] stays 0, so a blank gives 0. On a tie the narrower width wins.
    int best = 0;
    for (size_t n = 1; n < runs.size(); ++n)
        if (runs[n] > runs[static_cast<size_t>(best)]) best = static_cast<int>(n);
    return best;
}

std::optional<Glyph> render_glyph(FT_Face face, FT_UInt index, int ascent, Weight weight) {
    // Default loading keeps embedded bitmaps when the face has a strike at
    // this size; outlines are hinted for monochrome.
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0) return std::nullopt;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
        return std::nullopt;
    Glyph g = copy_bitmap(slot, ascent);
    // Stroke first: thinning after the overstrike would take the bold away again.
    if (weight.stroke > 0) set_stroke_width(g, weight.stroke);
    if (weight.overstrike > 0) overstrike(g, weight.overstrike);
    return g;
}

Glyph box_glyph(int advance, int ascent) {
    Glyph g;
    g.advance = advance;
    g.left = advance >= 4 ? 1 : 0;
    g.width = advance - 2 * g.left;
    // The box ends on the baseline: advance 8 and ascent 12 give left 1, width 6, top 3, height 9.
    g.top = ascent / 4;
    g.height = ascent - g.top;
    if (g.width <= 0 || g.height <= 0) {
        g.width = g.height = 0;
        return g;
    }
    g.ink.assign(static_cast<size_t>(g.width) * g.height, 0);
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            const bool edge = x == 0 || y == 0 || x == g.width - 1 || y == g.height - 1;
            g.ink[static_cast<size_t>(y) * g.width + x] = edge;
        }
    }
    return g;
}

} // namespace pelorin::text
