// Drawing at a display scale: logical coordinates in, device pixels out.
// Straight shapes are the scale-1 picture enlarged; discs and text are drawn
// afresh at device resolution; raster operations work on device pixels.
#include <gtest/gtest.h>

#include <functional>

#include "platform/gdi/fonts.h"
#include "tests/support/gdi_fixture.h"

using namespace pelorin;
using namespace pelorin::gdi;
using pelorin::testing::DisplayFormat;
using pelorin::testing::MemoryDc;
using pelorin::testing::Paint;
using pelorin::testing::WindowDc;

namespace {

constexpr uint32_t kRed = 0xFF0000;

// A window DC over a surface of w x h logical pixels at the current scale,
// its logical origin at (3, 2).
struct ScaledWindow {
    int scale;
    WindowDc w;
    ScaledWindow(int s, int lw, int lh) : scale(s), w(Format::Direct, lw * s, lh * s, {3, 2}) {}
};

// Runs `draw` at scale 1 and at `scale` over a surface of the same logical size.
std::pair<Surface, Surface> draw_at_both(int scale, const std::function<void(HDC)>& draw) {
    std::pair<Surface, Surface> out;
    for (int s : {1, scale}) {
        DisplayFormat display_format(Format::Direct, {640 * s, 480 * s}, s);
        ScaledWindow win(s, 80, 60);
        draw(win.w.dc);
        (s == 1 ? out.first : out.second) = win.w.surface;
    }
    return out;
}

// Whether every pixel of `big` is the pixel of `small` that it enlarges.
bool is_enlarged(const Surface& small, const Surface& big, int scale, std::string& where) {
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            if (big.get(x, y) != small.get(x / scale, y / scale)) {
                where = std::to_string(x) + "," + std::to_string(y);
                return false;
            }
    return true;
}

// Whether some scale x scale block of the surface holds more than one value:
// a picture drawn at device resolution, not an enlarged one.
bool has_mixed_block(const Surface& s, int scale) {
    for (int y = 0; y + scale <= s.height(); y += scale)
        for (int x = 0; x + scale <= s.width(); x += scale)
            for (int k = 0; k < scale * scale; ++k)
                if (s.get(x + k % scale, y + k / scale) != s.get(x, y)) return true;
    return false;
}

struct StraightCase {
    const char* name;
    std::function<void(HDC)> draw;
};

const StraightCase kStraight[] = {
    {"FillRect",
     [](HDC dc) {
         RECT r{4, 5, 30, 17};
         HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
         FillRect(dc, &r, b);
         DeleteObject(b);
     }},
    {"FrameRect",
     [](HDC dc) {
         RECT r{-2, 3, 25, 40};
         FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
     }},
    {"RectangleWithOutline",
     [](HDC dc) {
         Paint paint(dc, RGB(255, 0, 0), RGB(0, 255, 0));
         Rectangle(dc, 40, 30, 10, 8);
     }},
    {"StraightLines",
     [](HDC dc) {
         Paint paint(dc, RGB(255, 255, 0), RGB(0, 0, 0));
         MoveTo(dc, 2, 3);
         LineTo(dc, 50, 3);
         LineTo(dc, 50, 40);
         LineTo(dc, 10, 40);
         LineTo(dc, 10, 3);
         MoveTo(dc, 60, 1);
         LineTo(dc, 61, 1);
     }},
    {"Pixels",
     [](HDC dc) {
         for (int i = 0; i < 20; i += 3)
             SetPixel(dc, static_cast<int16_t>(i), static_cast<int16_t>(i / 2), 0xFF00FF);
     }},
    {"Icon", [](HDC dc) { DrawIcon(dc, 5, 4, LoadIcon(0, IDI_EXCLAMATION)); }},
    {"BlocksBetweenBitmaps",
     [](HDC dc) {
         MemoryDc m(20, 10);
         RECT r{0, 0, 20, 10};
         FillRect(m.dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
         SetPixel(m.dc, 3, 4, RGB(255, 255, 255));
         BitBlt(dc, 7, 9, 20, 10, m.dc, 0, 0, SRCCOPY);
         BitBlt(dc, 30, 30, 15, 8, m.dc, 2, 1, SRCINVERT);
         StretchBlt(dc, 1, 40, 20, 10, m.dc, 0, 0, 20, 10, SRCPAINT);
     }},
};

TEST(GdiScale, StraightShapesAreTheScaleOnePictureEnlarged) {
    for (int scale : {2, 3}) {
        for (const StraightCase& c : kStraight) {
            auto [small, big] = draw_at_both(scale, c.draw);
            std::string where;
            EXPECT_TRUE(is_enlarged(small, big, scale, where))
                << c.name << " at scale " << scale << ": " << where;
            EXPECT_FALSE(has_mixed_block(big, scale)) << c.name;
        }
    }
}

// A logical 64 disc at scale 2 is the 128 disc of scale 1, not the 64 one doubled.
TEST(GdiScale, DiscIsDrawnAtDeviceResolution) {
    Surface scaled, direct;
    {
        DisplayFormat display_format(Format::Direct, {1280, 960}, 2);
        MemoryDc m(80, 80);
        Paint paint(m.dc, RGB(255, 0, 0), RGB(255, 0, 0));
        ASSERT_TRUE(Ellipse(m.dc, 8, 8, 72, 72));
        scaled = m.surface();
    }
    {
        DisplayFormat display_format(Format::Direct);
        MemoryDc m(160, 160);
        Paint paint(m.dc, RGB(255, 0, 0), RGB(255, 0, 0));
        ASSERT_TRUE(Ellipse(m.dc, 16, 16, 144, 144));
        direct = m.surface();
    }
    ASSERT_EQ(scaled.size(), direct.size());
    int red = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x) {
            ASSERT_EQ(scaled.get(x, y), direct.get(x, y)) << x << "," << y;
            red += scaled.get(x, y) == kRed;
        }
    EXPECT_NEAR(red, 3.14159 * 64 * 64, 300);
    EXPECT_TRUE(has_mixed_block(scaled, 2)) << "smooth, not 2 x 2 blocks";
}

// An outlined circle (a radio button's) has an outline two device pixels
// wide at scale 2, around the widest row and column alike.
TEST(GdiScale, CircleOutlineIsOneLogicalPixelWide) {
    DisplayFormat display_format(Format::Direct, {1280, 960}, 2);
    MemoryDc m(20, 20);
    Paint paint(m.dc, RGB(255, 0, 0), RGB(0, 0, 255));
    ASSERT_TRUE(Ellipse(m.dc, 1, 1, 14, 14));
    const Surface& s = m.surface();
    // The box is 26 device pixels from 2; rows and columns 14 and 15 are the middle.
    for (int middle : {14, 15}) {
        for (int i : {2, 3, 26, 27}) {
            EXPECT_EQ(s.get(i, middle), kRed) << i;
            EXPECT_EQ(s.get(middle, i), kRed) << i;
        }
        for (int i : {4, 25}) {
            EXPECT_EQ(s.get(i, middle), 0x0000FFu) << i;
            EXPECT_EQ(s.get(middle, i), 0x0000FFu) << i;
        }
        EXPECT_EQ(s.get(1, middle), 0u);
        EXPECT_EQ(s.get(28, middle), 0u);
    }
}

// Bitmaps hold device pixels, and raster operations combine them one by one:
// detail finer than a logical pixel survives a transfer.
TEST(GdiScale, BitmapsAndRasterOperationsKeepDevicePixels) {
    DisplayFormat display_format(Format::Direct, {1280, 960}, 2);
    EXPECT_EQ(GetDeviceCaps(CreateCompatibleDC(0), HORZRES), 640);
    MemoryDc src(10, 6), dst(12, 8);
    ASSERT_EQ(src.surface().size(), (Size{20, 12}));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) src.surface().set(x, y, (x + y) % 2 ? 0x00FF00 : 0x0F0F0F);
    dst.surface().fill(dst.surface().bounds(), 0xF0F0F0);
    ASSERT_TRUE(BitBlt(dst.dc, 1, 2, 10, 6, src.dc, 0, 0, SRCAND));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool inside = x >= 2 && x < 22 && y >= 4 && y < 16;
            const uint32_t want = inside ? src.surface().get(x - 2, y - 4) & 0xF0F0F0 : 0xF0F0F0;
            ASSERT_EQ(dst.surface().get(x, y), want) << x << "," << y;
        }
}

// Text is laid out in logical pixels and drawn with the glyphs of the font
// at twice its height: a 16-pixel gothic at scale 2 has the shapes of the
// 32-pixel one (in the strokes of the 16-pixel one doubled), and its extent
// does not change.
TEST(GdiScale, TextIsRasterizedAtTheDeviceSize) {
    const char* text = "Ab\x83J\x83i\x8a\xbf"; // Ab, two katakana, a kanji
    auto draw = [&](int scale, int16_t height, DWORD& extent) {
        DisplayFormat display_format(Format::Direct, {640 * scale, 480 * scale}, scale);
        WindowDc w(Format::Direct, 240, 80);
        HFONT font = CreateFont(height, 0, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0, "MS Gothic");
        HGDIOBJ old = SelectObject(w.dc, font);
        SetBkMode(w.dc, TRANSPARENT);
        SetTextColor(w.dc, RGB(255, 255, 255));
        extent = GetTextExtent(w.dc, text, 8);
        TextOut(w.dc, static_cast<int16_t>(10 / scale), static_cast<int16_t>(6 / scale), text, 8);
        SelectObject(w.dc, old);
        DeleteObject(font);
        return w.surface;
    };
    DWORD small_extent = 0, scaled_extent = 0, big_extent = 0;
    draw(1, -16, small_extent);
    const Surface scaled = draw(2, -16, scaled_extent);
    const Surface big = draw(1, -32, big_extent);
    EXPECT_EQ(scaled_extent, small_extent) << "logical metrics";
    EXPECT_EQ(LOWORD(big_extent), 2 * LOWORD(small_extent));
    // The shapes of the face at 32 pixels, in the weight of 16 pixels doubled:
    // the same ink box as the large font's, about as much ink.
    int ink = 0, big_ink = 0;
    Rect box, big_box;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 240; ++x) {
            if (big.get(x, y) == 0xFFFFFF) {
                ++big_ink;
                big_box = big_box.unite({x, y, x + 1, y + 1});
            }
            if (scaled.get(x, y) == 0xFFFFFF) {
                ++ink;
                box = box.unite({x, y, x + 1, y + 1});
                EXPECT_TRUE(x >= 10 && x < 10 + 2 * LOWORD(small_extent) && y >= 6 &&
                            y < 6 + 2 * HIWORD(small_extent));
            }
        }
    EXPECT_GT(ink, 200);
    EXPECT_NEAR(ink, big_ink, big_ink / 4.0);
    EXPECT_NEAR(box.left, big_box.left, 1);
    EXPECT_NEAR(box.top, big_box.top, 1);
    EXPECT_NEAR(box.right, big_box.right, 1);
    EXPECT_NEAR(box.bottom, big_box.bottom, 1);
}

// The largest fonts too: their glyphs at scale 2 are twice as tall as at
// scale 1, however tall the font.
TEST(GdiScale, LargeFontsAreRasterizedAtTheDeviceSizeToo) {
    const char* kanji = "\x8a\xbf";
    auto ink_height = [&](int scale) {
        DisplayFormat display_format(Format::Direct, {640 * scale, 480 * scale}, scale);
        WindowDc w(Format::Direct, 420 * scale, 420 * scale);
        HFONT font = CreateFont(-400, 0, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0, "MS Gothic");
        HGDIOBJ old = SelectObject(w.dc, font);
        SetBkMode(w.dc, TRANSPARENT);
        SetTextColor(w.dc, RGB(255, 255, 255));
        TextOut(w.dc, 0, 0, kanji, 2);
        SelectObject(w.dc, old);
        DeleteObject(font);
        int top = -1, bottom = -1;
        for (int y = 0; y < w.surface.height(); ++y)
            for (int x = 0; x < w.surface.width(); ++x)
                if (w.surface.get(x, y) == 0xFFFFFF) {
                    if (top < 0) top = y;
                    bottom = y + 1;
                }
        return bottom - top;
    };
    const int one = ink_height(1), two = ink_height(2);
    ASSERT_GT(one, 200);
    EXPECT_NEAR(two, 2 * one, 4) << one;
}

} // namespace
