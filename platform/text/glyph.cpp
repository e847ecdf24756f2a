#include "platform/text/glyph.h"

#include <cstdlib>

namespace pelorin::text {
namespace {

bool bitmap_pixel(const FT_Bitmap& bm, const unsigned char* row, unsigned x) {
    switch (bm.pixel_mode) {
    case FT_PIXEL_MODE_MONO: return (row[x >> 3] & (0x80 >> (x & 7))) != 0;
    case FT_PIXEL_MODE_GRAY: return row[x] >= 128;
    case FT_PIXEL_MODE_BGRA: return row[x * 4 + 3] >= 128;
    default: return false;
    }
}

Glyph copy_bitmap(const FT_GlyphSlot slot, int ascent) {
    const FT_Bitmap& bm = slot->bitmap;
    Glyph g;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = ascent - slot->bitmap_top;
    if (!bm.buffer || bm.width == 0 || bm.rows == 0) return g; // a blank, like the space
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.ink.assign(static_cast<size_t>(g.width) * g.height, 0);
    // A negative pitch means the rows are stored bottom-up.
    const int pitch = bm.pitch;
    const unsigned char* first = pitch >= 0 ? bm.buffer : bm.buffer - pitch * (g.height - 1);
    for (int y = 0; y < g.height; ++y) {
        const unsigned char* row = first + static_cast<ptrdiff_t>(y) * pitch;
        for (int x = 0; x < g.width; ++x)
            g.ink[static_cast<size_t>(y) * g.width + x] = bitmap_pixel(bm, row, x);
    }
    return g;
}

void overstrike(Glyph& g) {
    g.advance += 1;
    if (g.width == 0) return;
    std::vector<uint8_t> wide(static_cast<size_t>(g.width + 1) * g.height, 0);
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            if (!g.at(x, y)) continue;
            wide[static_cast<size_t>(y) * (g.width + 1) + x] = 1;
            wide[static_cast<size_t>(y) * (g.width + 1) + x + 1] = 1;
        }
    }
    g.width += 1;
    g.ink = std::move(wide);
}

} // namespace

std::optional<Glyph> render_glyph(FT_Face face, FT_UInt index, int ascent, bool embolden) {
    // Default loading keeps embedded bitmaps when the face has a strike at
    // this size; outlines are hinted for monochrome.
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0) return std::nullopt;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
        return std::nullopt;
    Glyph g = copy_bitmap(slot, ascent);
    if (embolden) overstrike(g);
    return g;
}

Glyph box_glyph(int advance, int ascent) {
    Glyph g;
    g.advance = advance;
    g.left = advance >= 4 ? 1 : 0;
    g.width = advance - 2 * g.left;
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
