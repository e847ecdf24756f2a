// Logical palettes. On the 256-colour display a foreground realization puts
// the palette's first entries into the system palette's managed slots, in
// order, so every pixel painted through those slots changes colour with it.
// A background realization maps the entries onto colours already there.
// Other displays have no palette: PALETTEINDEX gives the entry's colour.
#include <algorithm>
#include <cstddef>

#include "platform/core/api_guard.h"
#include "platform/gdi/display.h"
#include "platform/gdi/objects.h"

using namespace pelorin;
using namespace pelorin::gdi;

namespace {

constexpr WORD kPaletteVersion = 0x300;

Rgb rgb_of_entry(const PALETTEENTRY& e) { return {e.peRed, e.peGreen, e.peBlue}; }

uint8_t nearest_system_slot(Rgb c) {
    const auto& sys = display().system_palette();
    int best = 0;
    int best_d = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        int dr = sys[i].r - c.r, dg = sys[i].g - c.g, db = sys[i].b - c.b;
        int d = dr * dr + dg * dg + db * db;
        if (d < best_d) {
            best = i;
            best_d = d;
            if (d == 0) break;
        }
    }
    return static_cast<uint8_t>(best);
}

UINT realize_foreground(Palette& p) {
    Display& d = display();
    UINT changed = 0;
    for (int i = 0; i < p.count; ++i) {
        if (i < kPaletteSlotCount) {
            const int slot = kFirstPaletteSlot + i;
            const Rgb c = rgb_of_entry(p.entries[i]);
            if (!(d.system_palette()[slot] == c)) ++changed;
            d.set_system_entry(slot, c);
            p.slot[i] = static_cast<uint8_t>(slot);
        } else {
            p.slot[i] = static_cast<uint8_t>(d.nearest(rgb_of_entry(p.entries[i])));
        }
    }
    foreground_palette() = &p;
    return changed;
}

void realize_background(Palette& p) {
    for (int i = 0; i < p.count; ++i) p.slot[i] = nearest_system_slot(rgb_of_entry(p.entries[i]));
}

// LOGPALETTE declares one entry and is followed by the rest; read them
// through the address so no array bound is implied.
const PALETTEENTRY* entries_of(const LOGPALETTE* lp) {
    return reinterpret_cast<const PALETTEENTRY*>(reinterpret_cast<const uint8_t*>(lp) +
                                                 offsetof(LOGPALETTE, palPalEntry));
}

} // namespace

HPALETTE CreatePalette(const LOGPALETTE* palette) try {
    if (!palette || palette->palVersion != kPaletteVersion) return 0;
    const int count = palette->palNumEntries;
    if (count <= 0 || count > 256) return 0;
    Palette* p = new_palette();
    if (!p) return 0;
    p->count = static_cast<uint16_t>(count);
    std::copy_n(entries_of(palette), count, p->entries.begin());
    return p->handle;
}
PELORIN_API_CATCH(0)

void AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) try {
    Palette* p = palette_from(palette);
    if (!usable(p) || p->stock || !entries || start >= p->count) return;
    const UINT end = std::min<UINT>(p->count, static_cast<UINT>(std::min<int>(start + count, 0xFFFF)));
    const bool live = foreground_palette() == p && display().format() == Format::Indexed256;
    for (UINT i = start; i < end; ++i) {
        p->entries[i] = entries[i - start];
        // A palette that owns the managed slots shows the change at once.
        const int slot = p->slot[i];
        if (live && slot >= kFirstPaletteSlot && slot < kFirstPaletteSlot + kPaletteSlotCount)
            display().set_system_entry(slot, rgb_of_entry(p->entries[i]));
    }
}
PELORIN_API_CATCH()

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground) try {
    Dc* dc = dc_from(hdc);
    if (!dc || !usable(palette_from(palette))) return 0;
    HPALETTE old = dc->palette;
    hold(ObjectKind::Palette, palette);
    dc->palette = palette;
    dc->palette_background = forceBackground != 0;
    let_go(ObjectKind::Palette, old);
    return old;
}
PELORIN_API_CATCH(0)

// Returns how many system-palette entries changed.
UINT RealizePalette(HDC hdc) try {
    Dc* dc = dc_from(hdc);
    if (!dc) return 0;
    Palette* p = palette_from(dc->palette);
    // The default palette is the static colours, always in place.
    if (!p || p->stock || display().format() != Format::Indexed256) return 0;
    if (dc->palette_background) {
        realize_background(*p);
        p->realized = true;
        return 0;
    }
    p->realized = true;
    return realize_foreground(*p);
}
PELORIN_API_CATCH(0)
