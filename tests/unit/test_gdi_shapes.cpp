// Ellipses, rectangles, lines and pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/gdi_fixture.h"

using namespace pelorin;
using namespace pelorin::gdi;
using pelorin::testing::DisplayFormat;
using pelorin::testing::Paint;
using pelorin::testing::WindowDc;

namespace {

// Draws shapes, lines and pixels on small black surfaces and compares them pixel by pixel with
// geometric rules or with a second drawing. The ellipse tests share solid_ellipse, whose
// single-colour figure also serves as the reference for which pixels belong to an ellipse when
// outlines and clipping are checked. Boxes leave out their right and bottom edges throughout, and
// lines leave out their end point. Expected values depend on the display format: packed colours in
// direct colour, palette indices otherwise.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

struct Box {
    int w, h;
};

// Even, odd, flat and tiny boxes are mixed because rounding about the centre differs between them:
// an odd width has a middle column, an even one has none.
const Box kBoxes[] = {{64, 64}, {60, 60}, {56, 56}, {50, 50}, {23, 23}, {15, 15}, {6, 6},
                      {1, 1},   {2, 2},   {7, 3},   {3, 7},   {100, 2}, {2, 100}, {5, 4}};

// The offset leaves an unpainted margin on the left and top, and the surface sizes below leave
// five pixels on the other sides, so paint that strays outside the box is seen.
constexpr int kLeft = 3, kTop = 5;

// Draws one solid ellipse (pen and brush alike) on black.
void solid_ellipse(WindowDc& w, int left, int top, int right, int bottom) {
    Paint paint(w.dc, RGB(255, 0, 0), RGB(255, 0, 0));
    // A failed assertion here ends only this helper; the calling test carries on with its own
    // checks.
    ASSERT_TRUE(Ellipse(w.dc, left, top, right, bottom));
}

TEST(GdiEllipse, SolidDiscIsSymmetricConvexAndTouchesItsBox) {
    DisplayFormat display_format(Format::Direct);
    for (const Box& b : kBoxes) {
        WindowDc w(Format::Direct, b.w + 8, b.h + 10);
        solid_ellipse(w, kLeft, kTop, kLeft + b.w, kTop + b.h);
        auto in = [&](int x, int y) { return w.at(kLeft + x, kTop + y) == kRed; };
        int painted = 0;
        // The scan starts at minus the offset and so covers the whole surface, margins included.
        for (int y = -kTop; y < b.h + 5; ++y)
            for (int x = -kLeft; x < b.w + 5; ++x)
                if (w.at(kLeft + x, kTop + y) == kRed) {
                    ++painted;
                    ASSERT_TRUE(x >= 0 && y >= 0 && x < b.w && y < b.h)
                        << b.w << "x" << b.h << " outside its box at " << x << "," << y;
                }
        bool top = false, bottom = false, left = false, right = false;
        // Each side of the box needs at least one painted pixel. Together with the check above,
        // this makes the figure's extent exactly the box.
        for (int x = 0; x < b.w; ++x) top |= in(x, 0), bottom |= in(x, b.h - 1);
        for (int y = 0; y < b.h; ++y) left |= in(0, y), right |= in(b.w - 1, y);
        EXPECT_TRUE(top && bottom && left && right) << b.w << "x" << b.h;
        for (int y = 0; y < b.h; ++y) {
            int runs = 0;
            for (int x = 0; x < b.w; ++x) {
                // Columns are mirrored about the middle: in a box 7 wide, 0 pairs with 6 and 3
                // with itself.
                ASSERT_EQ(in(x, y), in(b.w - 1 - x, y)) << b.w << "x" << b.h << " row " << y;
                ASSERT_EQ(in(x, y), in(x, b.h - 1 - y)) << b.w << "x" << b.h << " column " << x;
                // A run begins at a painted pixel with none to its left. Exactly one run rules out
                // both gaps and empty rows.
                if (in(x, y) && (x == 0 || !in(x - 1, y))) ++runs;
            }
            EXPECT_EQ(runs, 1) << b.w << "x" << b.h << " row " << y;
        }
        // Area is checked only for larger circles, since a few pixels weigh too much in small
        // ones. For 64 the ideal is about 3217 pixels, with some 96 allowed either way.
        if (b.w == b.h && b.w >= 15) {
            const double disc = M_PI * b.w * b.w / 4;
            EXPECT_NEAR(painted, disc, disc * 0.03) << b.w;
        }
    }
}

TEST(GdiEllipse, EmptyBoxesDrawNothing) {
    DisplayFormat display_format(Format::Direct);
    const Rect boxes[] = {{4, 4, 4, 4}, {4, 4, 9, 4}, {4, 4, 4, 9}};
    for (const Rect& r : boxes) {
        WindowDc w(Format::Direct, 12, 12);
        // The helper also asserts that Ellipse succeeds, so an empty box counts as success with
        // nothing drawn and not as a failure.
        solid_ellipse(w, r.left, r.top, r.right, r.bottom);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) ASSERT_EQ(w.at(x, y), 0u);
    }
}

TEST(GdiEllipse, ReversedCornersDrawTheSameFigure) {
    DisplayFormat display_format(Format::Direct);
    WindowDc a(Format::Direct, 30, 30), b(Format::Direct, 30, 30);
    solid_ellipse(a, 2, 3, 25, 19);
    solid_ellipse(b, 25, 19, 2, 3);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(a.at(x, y), b.at(x, y));
}

TEST(GdiEllipse, NestedShadeCirclesStayInsideEachOther) {
    // The ball's ten levels: each circle's box lies inside the previous one.
    DisplayFormat display_format(Format::Direct);
    // Each pair gives both the horizontal and the vertical edges, so level 1 is the square from 1
    // to 61. The centres drift from 32 to 23 as the circles shrink, so nesting has to be checked
    // and does not follow from symmetry.
    const int near_edge[] = {0, 1, 2, 4, 6, 8, 10, 13, 16, 20};
    const int far_edge[] = {64, 61, 58, 54, 50, 46, 42, 36, 31, 26};
    for (int level = 1; level < 10; ++level) {
        WindowDc outer(Format::Direct, 64, 64), inner(Format::Direct, 64, 64);
        solid_ellipse(outer, near_edge[level - 1], near_edge[level - 1], far_edge[level - 1],
                      far_edge[level - 1]);
        solid_ellipse(inner, near_edge[level], near_edge[level], far_edge[level], far_edge[level]);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (inner.at(x, y) == kRed) {
                    ASSERT_EQ(outer.at(x, y), kRed) << level << " " << x << "," << y;
                }
    }
}

TEST(GdiEllipse, PenOutlinesAndBrushFillsTheInside) {
    DisplayFormat display_format(Format::Direct);
    WindowDc w(Format::Direct, 24, 20);
    {
        Paint paint(w.dc, RGB(255, 0, 0), RGB(0, 0, 255));
        Ellipse(w.dc, 2, 2, 22, 16);
    }
    WindowDc solid(Format::Direct, 24, 20);
    solid_ellipse(solid, 2, 2, 22, 16);
    auto inside = [&](int x, int y) { return solid.at(x, y) == kRed; };
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 24; ++x) {
            if (!inside(x, y)) {
                ASSERT_EQ(w.at(x, y), 0u);
                continue;
            }
            // Only the four direct neighbours count, so a pixel that touches the outside just at a
            // corner is filled with the brush. The figure stays clear of the surface's border,
            // which keeps these lookups within it.
            const bool edge =
                !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            ASSERT_EQ(w.at(x, y), edge ? kRed : kBlue) << x << "," << y;
        }
    }
}

TEST(GdiEllipse, ClippedDrawingMatchesTheUnclippedFigure) {
    DisplayFormat display_format(Format::Direct);
    const Rect clip{5, 4, 17, 30};
    WindowDc clipped(Format::Direct, 40, 40, {}, clip), full(Format::Direct, 40, 40);
    // The box starts at negative coordinates, so the figure runs off the surface as well as the
    // clip. Clipping may hide pixels but must not shift or reshape the curve.
    solid_ellipse(clipped, -10, -6, 30, 34);
    solid_ellipse(full, -10, -6, 30, 34);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(clipped.at(x, y), clip.contains({x, y}) ? full.at(x, y) : 0u) << x << "," << y;
}

TEST(GdiRectangle, OutlineWithPenFillWithBrushRightAndBottomExclusive) {
    DisplayFormat display_format(Format::Direct);
    WindowDc w(Format::Direct, 10, 10);
    {
        Paint paint(w.dc, RGB(255, 0, 0), RGB(0, 0, 255));
        Rectangle(w.dc, 1, 2, 6, 8);
    }
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            // The right and bottom edges are exclusive: the box from (1, 2) to (6, 8) covers
            // columns 1 to 5 and rows 2 to 7, and the outline takes the outermost of these.
            const bool in = x >= 1 && x < 6 && y >= 2 && y < 8;
            const bool edge = x == 1 || x == 5 || y == 2 || y == 7;
            ASSERT_EQ(w.at(x, y), !in ? 0u : edge ? kRed : kBlue) << x << "," << y;
        }
    }
    // A null pen leaves the brush the whole box; a null brush only the outline.
    WindowDc n(Format::Direct, 10, 10);
    {
        Paint paint(n.dc, 0, RGB(0, 0, 255), PS_NULL);
        Rectangle(n.dc, 1, 1, 4, 4);
        SelectObject(n.dc, GetStockObject(NULL_BRUSH));
        SelectObject(n.dc, GetStockObject(WHITE_PEN));
        Rectangle(n.dc, 5, 5, 9, 9);
    }
    EXPECT_EQ(n.at(1, 1), kBlue);
    EXPECT_EQ(n.at(3, 3), kBlue);
    EXPECT_EQ(n.at(4, 4), 0u);
    EXPECT_EQ(n.at(5, 5), 0xFFFFFFu);
    EXPECT_EQ(n.at(6, 6), 0u);
}

TEST(GdiRectangle, FillRectAndFrameRect) {
    DisplayFormat display_format(Format::Indexed256);
    // The origin moves logical (0, 0) to surface pixel (1, 1), while at() reads surface
    // coordinates. The 4 x 3 rectangle thus ends at (4, 3), and the frame from 2 to 6 occupies
    // pixels 3 to 6.
    WindowDc w(Format::Indexed256, 8, 8, {1, 1});
    const RECT r{0, 0, 4, 3};
    EXPECT_TRUE(FillRect(w.dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
    EXPECT_EQ(w.at(1, 1), 255u);
    EXPECT_EQ(w.at(4, 3), 255u);
    EXPECT_EQ(w.at(5, 3), 0u);
    EXPECT_EQ(w.at(4, 4), 0u);
    const RECT f{2, 2, 6, 6};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    EXPECT_TRUE(FrameRect(w.dc, &f, red));
    EXPECT_EQ(w.at(3, 3), 249u);
    EXPECT_EQ(w.at(6, 6), 249u);
    EXPECT_EQ(w.at(4, 4), 0u);
    EXPECT_EQ(w.at(7, 7), 0u);
    DeleteObject(red);
    EXPECT_FALSE(FillRect(w.dc, &r, 0));
}

TEST(GdiLine, LineToLeavesOutItsEndPoint) {
    DisplayFormat display_format(Format::Direct);
    WindowDc w(Format::Direct, 10, 10);
    SelectObject(w.dc, GetStockObject(WHITE_PEN));
    MoveTo(w.dc, 1, 1);
    LineTo(w.dc, 6, 1);
    LineTo(w.dc, 6, 4);
    for (int x = 1; x < 6; ++x) EXPECT_EQ(w.at(x, 1), 0xFFFFFFu) << x;
    // The first line stops at x = 5. This corner is painted because the second line starts there.
    EXPECT_EQ(w.at(6, 1), 0xFFFFFFu);
    EXPECT_EQ(w.at(6, 3), 0xFFFFFFu);
    EXPECT_EQ(w.at(6, 4), 0u);
    // MoveTo returns the previous position with x in the low word. It is (6, 4), so LineTo moves
    // to its end point even though it does not paint it.
    EXPECT_EQ(MoveTo(w.dc, 0, 0), static_cast<DWORD>(MAKELONG(6, 4)));
}

TEST(GdiPixel, SetPixelMapsToTheNearestColourAndGetPixelReadsWhatShows) {
    DisplayFormat display_format(Format::Planar16);
    WindowDc w(Format::Planar16, 4, 4, {}, {0, 0, 3, 3});
    // The result is the colour that was really stored, pure red at index 9, and not the one asked
    // for.
    EXPECT_EQ(SetPixel(w.dc, 1, 1, RGB(250, 10, 10)), RGB(255, 0, 0));
    EXPECT_EQ(w.at(1, 1), 9u);
    EXPECT_EQ(GetPixel(w.dc, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(SetPixel(w.dc, 3, 3, RGB(255, 255, 255)), 0xFFFFFFFFu); // outside the clip
    EXPECT_EQ(w.at(3, 3), 0u);
    EXPECT_EQ(GetPixel(w.dc, -1, 0), 0xFFFFFFFFu);
}

// The largest box the coordinates allow, at every scale: a window onto a
// part well inside the figure, away from its centre, is all inside.
TEST(GdiEllipse, HugeBoxesStayExact) {
    for (int scale = 1; scale <= kMaxScale; ++scale) {
        DisplayFormat display_format(Format::Direct, {640 * scale, 480 * scale}, scale);
        // At scale 1 the surface's corner shows logical (20000, 12000), about 23300 from the
        // centre and well within the radius of nearly 32768.
        WindowDc w(Format::Direct, 40 * scale, 30 * scale, {-20000, -12000});
        // The box is 65535 wide, and the square of that, 4294836225, no longer fits a signed
        // 32-bit integer. Ellipse arithmetic in that width would wrap and leave holes here.
        solid_ellipse(w, -32768, -32768, 32767, 32767);
        for (int y = 0; y < 30 * scale; ++y)
            for (int x = 0; x < 40 * scale; ++x)
                ASSERT_EQ(w.at(x, y), kRed) << scale << ": " << x << "," << y;
    }
}

} // namespace
