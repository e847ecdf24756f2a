/*
 * Maps colours to stored pixel values and back for the three formats. nearest_in and rgb_in do the
 * work; ColorTable applies them to its own format and system palette. The search for a nearest
 * value uses the fixed colours alone, so palette changes alter what a stored value shows but not
 * which value is chosen. configure has to run before a 256-colour table is read, since its entries
 * start black.
 */
#include "platform/core/colors.h"

namespace pelorin {

namespace {

constexpr std::array<Rgb, 16> kStandard = {{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

// The 256-colour device's static colours: the first ten go to 0..9, the last
// ten to 246..255. Value i and 255 - i are near-complements, so inverting a
// stored value looks like inverting the colour.
constexpr std::array<Rgb, 10> kStaticLow = {{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {192, 220, 192},
    {166, 202, 240},
}};
constexpr std::array<Rgb, 10> kStaticHigh = {{
    {255, 251, 240},
    {160, 160, 164},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};
constexpr int kFirstHighStatic = 246;
// Six levels per channel, 0 to 5, times 51 span 0 to 255 exactly.
constexpr int kCubeStep = 51;

// Squared distance, enough for comparing; its largest value, 3 * 255 * 255 = 195075, fits an int.
int distance2(Rgb a, Rgb b) {
    int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// Takes slots 30 to 245, with red as the highest base-6 digit: slot 81 is i = 51 = 1 * 36 + 2 * 6
// + 3, so {51, 102, 153}.
Rgb cube_color(int slot) {
    int i = slot - kFirstCubeSlot;
    return {static_cast<uint8_t>(i / 36 * kCubeStep), static_cast<uint8_t>(i / 6 % 6 * kCubeStep),
            static_cast<uint8_t>(i % 6 * kCubeStep)};
}

// Rounds to the nearest level: 25 gives 0, 26 gives 1, and 255 gives 280 / 51 = 5, so the result
// stays within the cube.
int cube_level(uint8_t c) { return (c + kCubeStep / 2) / kCubeStep; }

uint32_t nearest16(Rgb c) {
    uint32_t best = 0;
    int best_d = distance2(c, kStandard[0]);
    for (uint32_t i = 1; i < kStandard.size(); ++i) {
        int d = distance2(c, kStandard[i]);
        if (d < best_d) {
            best = i;
            best_d = d;
        }
    }
    return best;
}

// Slots 10 to 29 are left out because set_system_entry may change them. A candidate must be
// strictly nearer to win, so a static colour beats an equal cube colour: white gives 255, not 245.
uint32_t nearest256(Rgb c) {
    uint32_t best = 0;
    int best_d = distance2(c, kStaticLow[0]);
    auto consider = [&](uint32_t slot, Rgb s) {
        int d = distance2(c, s);
        if (d < best_d) {
            best = slot;
            best_d = d;
        }
    };
    for (uint32_t i = 1; i < kStaticLow.size(); ++i) consider(i, kStaticLow[i]);
    for (uint32_t i = 0; i < kStaticHigh.size(); ++i) consider(kFirstHighStatic + i, kStaticHigh[i]);
    // The cube is separable: its nearest point is the nearest level per channel.
    int slot = kFirstCubeSlot + cube_level(c.r) * 36 + cube_level(c.g) * 6 + cube_level(c.b);
    consider(static_cast<uint32_t>(slot), cube_color(slot));
    return best;
}

} // namespace

const std::array<Rgb, 16>& standard_colors() { return kStandard; }

uint32_t nearest_in(Format format, Rgb c) {
    switch (format) {
    case Format::Planar16: return nearest16(c);
    case Format::Indexed256: return nearest256(c);
    case Format::Direct: return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
    }
    return 0;
}

// The masks keep any pixel value inside its table; for direct colour the top byte is ignored.
Rgb rgb_in(Format format, const std::array<Rgb, 256>& system, uint32_t pixel) {
    switch (format) {
    case Format::Planar16: return kStandard[pixel & 0x0F];
    case Format::Indexed256: return system[pixel & 0xFF];
    case Format::Direct:
        return {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                static_cast<uint8_t>(pixel)};
    }
    return {};
}

void ColorTable::configure(Format format) {
    format_ = format;
    for (int i = 0; i < 10; ++i) {
        system_[i] = kStaticLow[i];
        system_[kFirstHighStatic + i] = kStaticHigh[i];
    }
    // Palette slots stay black until set_system_entry fills them.
    for (int i = kFirstPaletteSlot; i < kFirstPaletteSlot + kPaletteSlotCount; ++i) system_[i] = Rgb{};
    for (int i = kFirstCubeSlot; i < kFirstHighStatic; ++i) system_[i] = cube_color(i);
    ++generation_;
}

Rgb ColorTable::rgb_of(uint32_t pixel) const { return rgb_in(format_, system_, pixel); }

uint32_t ColorTable::nearest(Rgb c) const { return nearest_in(format_, c); }

void ColorTable::set_system_entry(int index, Rgb c) {
    if (index < 0 || index >= static_cast<int>(system_.size())) return;
    // An unchanged entry must not move the counter, or a presenter would take it for a palette
    // change.
    if (system_[index] == c) return;
    system_[index] = c;
    ++generation_;
}

} // namespace pelorin
