// The display's colours: the three formats' mappings between colours and
// stored values, and the 256-colour system palette. Shared by GDI, which
// draws, and the backends, which show what was drawn.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/surface.h"

namespace pelorin {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Layout of the 256-colour system palette: 20 static colours (0..9 and
// 246..255), slots for realized logical palettes, then a fixed 6x6x6 cube for
// everything that is not palette-managed.
inline constexpr int kFirstPaletteSlot = 10;
inline constexpr int kPaletteSlotCount = 20;
inline constexpr int kFirstCubeSlot = 30;

// The colours of one display format, with its system palette (256 colours).
class ColorTable {
public:
    // Back to the format's start: the static colours and the cube.
    void configure(Format format);
    Format format() const { return format_; }

    // The colour that a stored pixel value shows.
    Rgb rgb_of(uint32_t pixel) const;
    // The stored value nearest to a colour, among the colours of the format
    // that are not palette-managed.
    uint32_t nearest(Rgb c) const;

    // 256 colours: the current system palette and its change counter, so a
    // presenter can tell that entries moved.
    const std::array<Rgb, 256>& system_palette() const { return system_; }
    void set_system_entry(int index, Rgb c);
    uint32_t palette_generation() const { return generation_; }

private:
    Format format_ = Format::Direct;
    std::array<Rgb, 256> system_{};
    uint32_t generation_ = 0;
};

// The 16 standard colours in device order (black 0 .. white 15).
const std::array<Rgb, 16>& standard_colors();

// The same mappings for a format other than the table's (a bitmap made
// before the display changed).
uint32_t nearest_in(Format format, Rgb c);
Rgb rgb_in(Format format, const std::array<Rgb, 256>& system, uint32_t pixel);

} // namespace pelorin
