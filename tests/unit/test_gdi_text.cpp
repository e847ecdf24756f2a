// Text output through the DC: fonts as objects, extents and the background.
#include <gtest/gtest.h>

#include "platform/gdi/fonts.h"
#include "tests/support/gdi_fixture.h"

using namespace pelorin;
using namespace pelorin::gdi;
using pelorin::testing::DisplayFormat;
using pelorin::testing::WindowDc;

namespace {

TEST(GdiText, ExtentAndOpaqueBackgroundFollowTheSelectedFont) {
    DisplayFormat display_format(Format::Direct);
    WindowDc w(Format::Direct, 200, 40);
    HFONT font = CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0, "MS Gothic");
    ASSERT_NE(font, 0);
    // SelectObject returns the object it replaces, which shows that a new DC starts with the stock
    // system font.
    EXPECT_EQ(SelectObject(w.dc, font), GetStockObject(SYSTEM_FONT));
    const text::Font* engine = dc_font(w.dc);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine, engine_font(font));
    // The result packs two numbers: the width in the low word, the height in the high word.
    const DWORD extent = GetTextExtent(w.dc, "Abc", 3);
    EXPECT_EQ(LOWORD(extent), text::text_width(*engine, "Abc"));
    EXPECT_EQ(HIWORD(extent), text::metrics(*engine).height);

    SetBkColor(w.dc, RGB(0, 0, 255));
    SetTextColor(w.dc, RGB(255, 255, 255));
    ASSERT_TRUE(TextOut(w.dc, 5, 6, "Abc", 3));
    int blue = 0, white = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) {
            const uint32_t v = w.at(x, y);
            const bool in_cell = x >= 5 && x < 5 + LOWORD(extent) && y >= 6 && y < 6 + HIWORD(extent);
            // Nothing may be painted outside the text cell, whose top left corner is the point
            // given to TextOut.
            if (!in_cell) {
                ASSERT_EQ(v, 0u) << x << "," << y;
            }
            // A COLORREF keeps red in its low byte, but a Direct pixel keeps it in the high one,
            // so RGB(0, 0, 255) is read back as 0x0000FF.
            blue += v == 0x0000FF;
            white += v == 0xFFFFFF;
        }
    }
    EXPECT_GT(blue, 0);
    EXPECT_GT(white, 0);
    // Every pixel of the cell is exactly one of the two colours: no gaps and no blended edges.
    EXPECT_EQ(blue + white, LOWORD(extent) * HIWORD(extent));

    // Transparent: only the glyphs change.
    WindowDc t(Format::Direct, 200, 40);
    SelectObject(t.dc, font);
    SetBkMode(t.dc, TRANSPARENT);
    SetTextColor(t.dc, RGB(255, 255, 255));
    TextOut(t.dc, 5, 6, "Abc", 3);
    int lit = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) lit += t.at(x, y) != 0;
    // Same text, font and position, so the glyph pixels must number the same as in the opaque run.
    EXPECT_EQ(lit, white);

    // The font is taken out of both DCs before it is deleted, as GDI asks for selected objects.
    SelectObject(w.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(t.dc, GetStockObject(SYSTEM_FONT));
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(GetTextExtent(0, "A", 1), 0u);
}

} // namespace
