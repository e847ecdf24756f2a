// Colours: nearest-colour mapping per format and logical palettes.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/gdi_fixture.h"

using namespace pelorin;
using namespace pelorin::gdi;
using pelorin::testing::DisplayFormat;
using pelorin::testing::MemoryDc;
using pelorin::testing::Paint;
using pelorin::testing::WindowDc;

namespace {

// Follows colours from an RGB value or palette index to the stored pixel and back, in each display
// format. On a 256-colour display, a logical palette is created, selected into a DC and then
// realized, which loads its entries into the display's palette slots. Pixels store the slot
// number, so realizing another palette recolours them without redrawing. The system palette
// belongs to the display and is shared by all DCs, and DisplayFormat sets up that display for each
// test. Nearest-colour matching leaves the palette slots out.
TEST(GdiColor, StandardColoursAndSystemPaletteLayout) {
    const auto& c = standard_colors();
    EXPECT_EQ(c[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(c[1], (Rgb{128, 0, 0}));
    EXPECT_EQ(c[7], (Rgb{192, 192, 192}));
    EXPECT_EQ(c[8], (Rgb{128, 128, 128}));
    EXPECT_EQ(c[12], (Rgb{0, 0, 255}));
    EXPECT_EQ(c[15], (Rgb{255, 255, 255}));

    DisplayFormat display_format(Format::Indexed256);
    const auto& sys = display().system_palette();
    EXPECT_EQ(sys[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(sys[255], (Rgb{255, 255, 255}));
    EXPECT_EQ(sys[249], (Rgb{255, 0, 0}));
    // The cube: index 30 + 36 r + 6 g + b over the levels 0, 51, ..., 255.
    EXPECT_EQ(sys[kFirstCubeSlot], (Rgb{0, 0, 0}));
    EXPECT_EQ(sys[kFirstCubeSlot + 36 + 12 + 3], (Rgb{51, 102, 153}));
    // The cube ends at 30 + 5 * 36 + 5 * 6 + 5 = 245, so white occurs both here and at 255, just
    // as black occurs at 0 and at the cube's start.
    EXPECT_EQ(sys[245], (Rgb{255, 255, 255}));
}

TEST(GdiColor, NearestPicksAmongTheColoursThatAreNotPaletteManaged) {
    struct Case {
        Format format;
        Rgb color;
        uint32_t expect;
    };
    // Some colours occur twice on the 256-colour display, and the fixed entry must win over the
    // cube: white gives 255 rather than 245. Among the 16, (100, 100, 100) is 28 per channel from
    // grey 8 and 92 from light grey 7, while (200, 200, 200) is only 8 from light grey.
    const Case cases[] = {
        {Format::Planar16, {0, 0, 0}, 0},
        {Format::Planar16, {255, 255, 255}, 15},
        {Format::Planar16, {250, 10, 10}, 9},
        {Format::Planar16, {100, 100, 100}, 8},
        {Format::Planar16, {200, 200, 200}, 7},
        {Format::Planar16, {0, 0, 140}, 4},
        {Format::Indexed256, {0, 0, 0}, 0},
        {Format::Indexed256, {255, 255, 255}, 255},
        {Format::Indexed256, {255, 0, 0}, 249},
        {Format::Indexed256, {128, 0, 0}, 1},
        {Format::Indexed256, {192, 192, 192}, 7},
        {Format::Indexed256, {50, 100, 150}, kFirstCubeSlot + 36 + 12 + 3},
        {Format::Direct, {1, 2, 3}, 0x010203},
    };
    for (const Case& c : cases) {
        DisplayFormat display_format(c.format);
        // A colour in a palette slot is never chosen, however close.
        display().set_system_entry(kFirstPaletteSlot, c.color);
        // Direct pixels are packed with red on top, so {1, 2, 3} becomes 0x010203, whereas the RGB
        // macro puts red in the lowest byte.
        EXPECT_EQ(display().nearest(c.color), c.expect)
            << int(c.format) << ": " << int(c.color.r) << "," << int(c.color.g) << "," << int(c.color.b);
    }
}

TEST(GdiColor, SystemEntryChangesBumpTheGeneration) {
    DisplayFormat display_format(Format::Indexed256);
    const uint32_t g = display().palette_generation();
    display().set_system_entry(kFirstPaletteSlot, {9, 9, 9});
    // Only growth is required, not a step of one, so code that watches for changes should compare
    // generations and not count them.
    EXPECT_GT(display().palette_generation(), g);
    const uint32_t g2 = display().palette_generation();
    display().set_system_entry(kFirstPaletteSlot, {9, 9, 9});
    EXPECT_EQ(display().palette_generation(), g2) << "no change, no new generation";
}

// A ten-entry palette like the ball's.
struct BallPalette {
    std::vector<uint8_t> storage;
    // LOGPALETTE already declares one entry, so room for nine more makes ten. The record lives in
    // this vector, and pointers into it last no longer than the BallPalette.
    explicit BallPalette(uint8_t base) : storage(sizeof(LOGPALETTE) + 9 * sizeof(PALETTEENTRY)) {
        auto* lp = reinterpret_cast<LOGPALETTE*>(storage.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = 10;
        // Red alone tells the entries apart: base 10 gives entry 3 as (13, 7, 200), base 100 gives
        // (103, 7, 200). A base above 246 would wrap within the byte.
        for (int i = 0; i < 10; ++i) entries()[i] = {static_cast<uint8_t>(base + i), 7, 200, 0};
    }
    // Going through the byte offset reaches entries beyond the single one that the record's array
    // declares.
    PALETTEENTRY* entries() {
        return reinterpret_cast<PALETTEENTRY*>(storage.data() + offsetof(LOGPALETTE, palPalEntry));
    }
    const LOGPALETTE* get() { return reinterpret_cast<const LOGPALETTE*>(storage.data()); }
    Rgb rgb(int i) { return {entries()[i].peRed, entries()[i].peGreen, entries()[i].peBlue}; }
};

TEST(GdiPalette, RealizingANewPaletteRecoloursPaletteIndexPixels) {
    DisplayFormat display_format(Format::Indexed256);
    MemoryDc image(16, 16);
    WindowDc window(Format::Indexed256, 16, 16);
    BallPalette first(10), second(100);

    HPALETTE a = CreatePalette(first.get());
    ASSERT_NE(a, 0);
    EXPECT_EQ(SelectPalette(image.dc, a, FALSE), GetStockObject(DEFAULT_PALETTE));
    RealizePalette(image.dc);
    {
        Paint paint(image.dc, PALETTEINDEX(3), PALETTEINDEX(3));
        Ellipse(image.dc, 2, 2, 12, 12);
    }
    SetPixel(image.dc, 0, 0, PALETTEINDEX(9));
    const uint32_t at_center = image.surface().get(7, 7);
    // The pixel holds the slot where logical entry 3 was placed, not a colour. The rest of the
    // test depends on this.
    EXPECT_EQ(at_center, static_cast<uint32_t>(kFirstPaletteSlot + 3));
    EXPECT_EQ(display().rgb_of(at_center), first.rgb(3));
    EXPECT_EQ(display().rgb_of(image.surface().get(0, 0)), first.rgb(9));

    // Each tick: delete the palette still selected, make and realize the next.
    const uint32_t generation = display().palette_generation();
    EXPECT_TRUE(DeleteObject(a));
    HPALETTE b = CreatePalette(second.get());
    EXPECT_EQ(SelectPalette(image.dc, b, FALSE), a);
    EXPECT_EQ(handles().kind(a), ObjectKind::Free) << "freed once let go";
    // The second palette takes over the same slots. The pixel value at the centre stays put while
    // its colour goes from (13, 7, 200) to (103, 7, 200).
    RealizePalette(image.dc);
    SelectPalette(window.dc, b, FALSE);
    // The return value counts changed entries, and the image DC has already loaded this palette.
    EXPECT_EQ(RealizePalette(window.dc), 0u) << "already in place";
    EXPECT_GT(display().palette_generation(), generation);
    EXPECT_EQ(image.surface().get(7, 7), at_center) << "no repainting";
    EXPECT_EQ(display().rgb_of(at_center), second.rgb(3));
    EXPECT_EQ(GetPixel(image.dc, 7, 7), RGB(second.rgb(3).r, second.rgb(3).g, second.rgb(3).b));

    // The window shows the same through a copy of the image.
    BitBlt(window.dc, 0, 0, 16, 16, image.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(display().rgb_of(window.at(7, 7)), second.rgb(3));

    // Animating the palette that holds the slots changes them at once.
    PALETTEENTRY e{1, 2, 3, 0};
    AnimatePalette(b, 3, 1, &e);
    EXPECT_EQ(display().rgb_of(at_center), (Rgb{1, 2, 3}));

    // Both DCs must let go of the palette before it is deleted, or the handle would not be free
    // straight afterwards.
    SelectPalette(image.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    SelectPalette(window.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_EQ(handles().kind(b), ObjectKind::Free);
}

TEST(GdiPalette, DeletedPaletteLeavesItsDcsSafe) {
    DisplayFormat display_format(Format::Indexed256);
    MemoryDc image(4, 4);
    BallPalette p(50);
    HPALETTE h = CreatePalette(p.get());
    SelectPalette(image.dc, h, FALSE);
    RealizePalette(image.dc);
    EXPECT_TRUE(DeleteObject(h));
    // Calls on the deleted handle are refused; the DC still draws.
    EXPECT_EQ(SelectPalette(image.dc, h, FALSE), 0);
    AnimatePalette(h, 0, 1, p.entries());
    // Realizing goes through the DC, which still holds the palette, and not through the dead
    // handle. Index 2 therefore keeps its slot below.
    RealizePalette(image.dc);
    SetPixel(image.dc, 1, 1, PALETTEINDEX(2));
    EXPECT_EQ(image.surface().get(1, 1), static_cast<uint32_t>(kFirstPaletteSlot + 2));
}

TEST(GdiPalette, BackgroundRealizationLeavesTheSystemPaletteAlone) {
    DisplayFormat display_format(Format::Indexed256);
    MemoryDc image(4, 4);
    BallPalette p(10);
    // Entry 0 becomes a red that the system palette already has at 249, so an exact match exists
    // outside the palette slots.
    p.entries()[0] = {255, 0, 0, 0};
    HPALETTE h = CreatePalette(p.get());
    SelectPalette(image.dc, h, TRUE);
    // This has to be a copy. A reference would compare the live palette with itself and pass
    // whatever realization did.
    const auto before = display().system_palette();
    EXPECT_EQ(RealizePalette(image.dc), 0u);
    EXPECT_EQ(display().system_palette(), before);
    SetPixel(image.dc, 0, 0, PALETTEINDEX(0));
    const uint32_t v = image.surface().get(0, 0);
    EXPECT_EQ(display().rgb_of(v), (Rgb{255, 0, 0})) << "mapped onto a red already there";
    EXPECT_FALSE(v >= kFirstPaletteSlot && v < kFirstPaletteSlot + kPaletteSlotCount);
    SelectPalette(image.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(h);
}

TEST(GdiPalette, PaletteIndexOnDisplaysWithoutPalettesUsesTheEntryColour) {
    struct Case {
        Format format;
        uint32_t entry3, entry0;
    };
    // Entries 3 and 0 of BallPalette(10) are (13, 7, 200) and (10, 7, 200):
    // exact in direct colour, blue among the 16.
    const Case cases[] = {{Format::Direct, 0x0D07C8, 0x0A07C8}, {Format::Planar16, 12, 12}};
    // 13, 7 and 200 are 0D, 07 and C8 in hex, which gives the direct value. Among the 16 colours,
    // a blue of 200 is 55 from bright blue and 72 from dark blue, so both entries land on 12.
    for (const Case& c : cases) {
        DisplayFormat display_format(c.format);
        MemoryDc image(2, 2);
        BallPalette p(10);
        HPALETTE h = CreatePalette(p.get());
        SelectPalette(image.dc, h, FALSE);
        EXPECT_EQ(RealizePalette(image.dc), 0u);
        SetPixel(image.dc, 0, 0, PALETTEINDEX(3));
        EXPECT_EQ(image.surface().get(0, 0), c.entry3) << int(c.format);
        SetPixel(image.dc, 1, 0, PALETTEINDEX(40)); // past the end: entry 0
        EXPECT_EQ(image.surface().get(1, 0), c.entry0) << int(c.format);
        SelectPalette(image.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
        DeleteObject(h);
    }
}

TEST(GdiPalette, CreatePaletteChecksItsRecord) {
    LOGPALETTE bad_version{0x200, 1, {{1, 2, 3, 0}}};
    // The count decides, not the array: this record does carry an entry but declares none, and is
    // refused.
    LOGPALETTE empty{0x300, 0, {{1, 2, 3, 0}}};
    EXPECT_EQ(CreatePalette(nullptr), 0);
    EXPECT_EQ(CreatePalette(&bad_version), 0);
    EXPECT_EQ(CreatePalette(&empty), 0);
}

} // namespace
