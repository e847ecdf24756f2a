// Object lifetime: selection, deletion, stock objects, bitmaps, device caps.
#include <gtest/gtest.h>

#include "tests/support/gdi_fixture.h"

using namespace pelorin;
using namespace pelorin::gdi;
using pelorin::testing::DisplayFormat;
using pelorin::testing::MemoryDc;
using pelorin::testing::WindowDc;

namespace {

// Pins down how long GDI objects and device contexts live, using the ordinary drawing calls plus a
// look into the handle table. SelectObject returns the object it displaces, so tests keep that
// value, put it back, and only then delete their own objects. Deleting an object that a DC still
// holds takes effect when the DC lets go, by another selection or by its own deletion. The
// remaining tests cover bitmap creation, device capabilities, window DCs without a surface and
// per-DC text state. DisplayFormat sets the display that new DCs and bitmaps follow.
TEST(GdiSelect, MemoryDcStartsWithADefaultBitmapThatComesBack) {
    DisplayFormat display_format(Format::Direct);
    HDC dc = CreateCompatibleDC(0);
    HBITMAP a = CreateCompatibleBitmap(dc, 8, 8), b = CreateCompatibleBitmap(dc, 4, 4);
    const HGDIOBJ first = SelectObject(dc, a);
    ASSERT_NE(first, 0);
    EXPECT_EQ(handles().kind(first), ObjectKind::Bitmap);
    EXPECT_EQ(SelectObject(dc, b), a);
    EXPECT_EQ(SelectObject(dc, first), b);
    // Every memory DC starts with the same default, so it selects anywhere.
    HDC other = CreateCompatibleDC(0);
    EXPECT_EQ(SelectObject(other, a), first);
    EXPECT_EQ(SelectObject(other, first), a);
    DeleteDC(other);
    DeleteObject(a);
    DeleteObject(b);
    DeleteDC(dc);
}

// The refused calls matter as much as the good ones: zero is the one failure result, whether the
// object, the DC or the pairing of the two is wrong.
TEST(GdiSelect, ReturnsWhatItReplacesAndZeroOnFailure) {
    DisplayFormat display_format(Format::Direct);
    MemoryDc one(4, 4), two(4, 4);
    WindowDc window(Format::Direct, 4, 4);
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    HPALETTE palette = 0;
    {
        LOGPALETTE lp{0x300, 1, {{1, 2, 3, 0}}};
        palette = CreatePalette(&lp);
    }
    struct Case {
        const char* name;
        HDC dc;
        HGDIOBJ obj;
        HGDIOBJ expect;
    };
    // The rows run in order on shared DCs. The second row expects the pen itself because the first
    // has just selected it, so moving either one changes the result.
    const Case cases[] = {
        {"first pen replaces the black pen", one.dc, pen, GetStockObject(BLACK_PEN)},
        {"the pen again replaces itself", one.dc, pen, pen},
        {"first brush replaces the white brush", one.dc, brush, GetStockObject(WHITE_BRUSH)},
        {"bitmap selected elsewhere", two.dc, one.bitmap, 0},
        {"bitmap into a window DC", window.dc, two.bitmap, 0},
        {"palette through SelectObject", one.dc, palette, 0},
        {"a DC is not an object", one.dc, two.dc, 0},
        {"no object", one.dc, 0, 0},
        {"unused handle", one.dc, 0xFFF0, 0},
        {"no DC", 0, pen, 0},
        {"stale DC", 0xFFF1, pen, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(SelectObject(c.dc, c.obj), c.expect) << c.name;
    // Stock objects displace the pen and brush first, so that the deletions below free them at
    // once. The palette was refused above and is held by no DC.
    SelectObject(one.dc, GetStockObject(BLACK_PEN));
    SelectObject(one.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(palette);
}

TEST(GdiDelete, StockObjectsStayAndSelectedObjectsLiveUntilLetGo) {
    DisplayFormat display_format(Format::Direct);
    for (int16_t i :
         {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, BLACK_PEN, NULL_PEN, SYSTEM_FONT, DEFAULT_PALETTE}) {
        ASSERT_NE(GetStockObject(i), 0) << i;
        EXPECT_FALSE(DeleteObject(GetStockObject(i))) << i;
    }
    // Index 9 falls in the gap between NULL_PEN (8) and the fonts, which start at 10, so a plain
    // range check would not be enough.
    EXPECT_EQ(GetStockObject(9), 0);
    EXPECT_EQ(GetStockObject(-1), 0);

    WindowDc w(Format::Direct, 4, 4);
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(w.dc, pen);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen)) << "already deleted";
    // The DC keeps drawing with it...
    MoveTo(w.dc, 0, 0);
    LineTo(w.dc, 2, 0);
    EXPECT_EQ(w.at(0, 0), 0xFF0000u);
    // ...but it cannot be selected anew, and letting go frees it.
    MemoryDc other(2, 2);
    EXPECT_EQ(SelectObject(other.dc, pen), 0);
    // The same call returns the deleted pen's handle and frees the pen, so the result is good for
    // comparison but not for further use.
    EXPECT_EQ(SelectObject(w.dc, old), pen);
    EXPECT_EQ(handles().kind(pen), ObjectKind::Free);
}

TEST(GdiDelete, BitmapDeletedWhileSelectedGoesWithItsDc) {
    DisplayFormat display_format(Format::Direct);
    HDC dc = CreateCompatibleDC(0);
    HBITMAP b = CreateCompatibleBitmap(dc, 3, 3);
    SelectObject(dc, b);
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_EQ(SetPixel(dc, 1, 1, RGB(0, 255, 0)), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 255, 0));
    // The default bitmap is not put back here, so the DC is the last holder of the deleted bitmap
    // and its own deletion must release it.
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(handles().kind(b), ObjectKind::Free);
    EXPECT_FALSE(DeleteDC(dc));
}

TEST(GdiBitmap, RefusesEmptyAndAbsurdSizes) {
    DisplayFormat display_format(Format::Direct);
    // The last two sizes have positive sides that fit in 16 bits, yet 32767 x 1024 is 33553408
    // pixels. Testing the sign of each side would let them through.
    const int16_t sizes[][2] = {{0, 10}, {10, 0}, {-1, 5}, {5, -1}, {32767, 32767}, {32767, 1024}};
    for (auto& s : sizes) EXPECT_EQ(CreateCompatibleBitmap(0, s[0], s[1]), 0) << s[0] << "x" << s[1];
    HBITMAP one = CreateCompatibleBitmap(0, 1, 1);
    EXPECT_NE(one, 0);
    EXPECT_EQ(bitmap_from(one)->surface.format(), Format::Direct);
    DeleteObject(one);
    // Zero is accepted as a DC and means the display, but a nonzero handle that names no DC is
    // refused.
    EXPECT_EQ(CreateCompatibleBitmap(0xFFF2, 4, 4), 0) << "bad DC";
    EXPECT_EQ(CreateCompatibleDC(0xFFF2), 0);
}

TEST(GdiBitmap, TakesTheDisplayFormatAndStartsBlack) {
    for (Format f : {Format::Planar16, Format::Indexed256, Format::Direct}) {
        DisplayFormat display_format(f);
        MemoryDc m(5, 2);
        EXPECT_EQ(m.surface().format(), f);
        // (4, 1) is the last pixel of a 5 x 2 bitmap. Raw zero is black in all three formats, as
        // index 0 or as a packed colour.
        EXPECT_EQ(m.surface().get(4, 1), 0u);
        EXPECT_EQ(GetPixel(m.dc, 4, 1), RGB(0, 0, 0));
    }
}

TEST(GdiCaps, DeviceCapsFollowTheDisplayFormat) {
    struct Case {
        Format format;
        int planes, bits, colors, size_palette;
        bool palette;
    };
    // Planes times bits gives the depth: 4 x 1 for the 16 colours, 1 x 8 for the palette display.
    // The latter reports 20 colours, the fixed ones, and puts its 256 entries under SIZEPALETTE.
    const Case cases[] = {
        {Format::Planar16, 4, 1, 16, 0, false},
        {Format::Indexed256, 1, 8, 20, 256, true},
        {Format::Direct, 1, 24, -1, 0, false},
    };
    for (const Case& c : cases) {
        DisplayFormat display_format(c.format, {800, 600});
        // With no surface behind it, this DC can take its answers only from the display.
        HDC screen = open_window_dc(nullptr, {}, {});
        EXPECT_EQ(GetDeviceCaps(screen, PLANES), c.planes);
        EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), c.bits);
        EXPECT_EQ(GetDeviceCaps(screen, NUMCOLORS), c.colors);
        EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), c.size_palette);
        EXPECT_EQ((GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0, c.palette);
        EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 800);
        EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 600);
        // The screen DC answers but draws nothing.
        EXPECT_EQ(GetPixel(screen, 0, 0), 0xFFFFFFFFu);
        EXPECT_TRUE(Rectangle(screen, 0, 0, 10, 10));
        HDC memory = CreateCompatibleDC(screen);
        EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), c.bits);
        DeleteDC(memory);
        EXPECT_FALSE(DeleteDC(screen)) << "window DCs are released, not deleted";
        close_window_dc(screen);
    }
    EXPECT_EQ(GetDeviceCaps(0, PLANES), 0);
}

TEST(GdiDc, WindowDcsOnADestroyedWindowDrawNothing) {
    DisplayFormat display_format(Format::Direct);
    WindowDc w(Format::Direct, 4, 4);
    // Tracking starts before the surface is detached, so a drawing call that still reached it
    // would leave a dirty area as well as changed pixels.
    w.surface.set_track_dirty(true);
    detach_surface(&w.surface);
    EXPECT_TRUE(is_window_dc(w.dc));
    EXPECT_TRUE(BitBlt(w.dc, 0, 0, 4, 4, 0, 0, 0, WHITENESS));
    EXPECT_EQ(w.at(0, 0), 0u);
    EXPECT_TRUE(w.surface.dirty().empty());
}

TEST(GdiDc, TextStateAndBackgroundModeAreKeptPerDc) {
    MemoryDc m(2, 2);
    EXPECT_EQ(SetTextColor(m.dc, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(SetTextColor(m.dc, RGB(4, 5, 6)), RGB(1, 2, 3));
    EXPECT_EQ(SetBkColor(m.dc, RGB(7, 8, 9)), RGB(255, 255, 255));
    EXPECT_EQ(SetBkMode(m.dc, TRANSPARENT), OPAQUE);
    // 7 is not a background mode. The call returns zero and keeps the current mode, which is why
    // the next line still gets TRANSPARENT back.
    EXPECT_EQ(SetBkMode(m.dc, 7), 0);
    EXPECT_EQ(SetBkMode(m.dc, OPAQUE), TRANSPARENT);
}

} // namespace
