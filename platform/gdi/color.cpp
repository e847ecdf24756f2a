/*
 * Colours resolve in two stages: a tagged COLORREF first picks an entry of the DC's palette, and
 * that entry, or the plain RGB value, then becomes a stored pixel.
 */
#include "platform/gdi/color.h"

#include "platform/gdi/display.h"

namespace pelorin::gdi {

namespace {

constexpr uint32_t kPaletteIndexTag = 0x01;
constexpr uint32_t kPaletteRgbTag = 0x02;

Rgb rgb_of_ref(COLORREF c) { return {GetRValue(c), GetGValue(c), GetBValue(c)}; }
Rgb rgb_of_entry(const PALETTEENTRY& e) { return {e.peRed, e.peGreen, e.peBlue}; }

int nearest_entry(const Palette& p, Rgb c) {
    int best = 0;
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so entry 0 is taken first; ties
    // keep the lower index.
    int best_d = 1 << 30;
    for (int i = 0; i < p.count; ++i) {
        int dr = p.entries[i].peRed - c.r, dg = p.entries[i].peGreen - c.g, db = p.entries[i].peBlue - c.b;
        int d = dr * dr + dg * dg + db * db;
        if (d < best_d) {
            best = i;
            best_d = d;
        }
    }
    return best;
}

uint32_t pixel_for_entry(const Palette& p, int i, Format format) {
    // A realized entry already has its slot, so no colour search is made.
    if (format == Format::Indexed256 && p.realized) return p.slot[i];
    return nearest_in(format, rgb_of_entry(p.entries[i]));
}

} // namespace

uint32_t pixel_for(const Dc& dc, Format format, COLORREF color) {
    const uint32_t tag = color >> 24;
    const Palette* p =
        (tag == kPaletteIndexTag || tag == kPaletteRgbTag) ? palette_from(dc.palette) : nullptr;
    if (p && p->count > 0) {
        if (tag == kPaletteIndexTag) {
            // The low 16 bits are the index: 0x01000005 picks entry 5, or entry 0 if the palette
            // has five entries or fewer.
            int i = static_cast<int>(color & 0xFFFF);
            return pixel_for_entry(*p, i < p->count ? i : 0, format);
        }
        return pixel_for_entry(*p, nearest_entry(*p, rgb_of_ref(color)), format);
    }
    return nearest_in(format, rgb_of_ref(color));
}

COLORREF color_of(Format format, uint32_t pixel) {
    Rgb c = rgb_in(format, display().system_palette(), pixel);
    return RGB(c.r, c.g, c.b);
}

} // namespace pelorin::gdi
