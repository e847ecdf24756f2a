// Surfaces, their changed rectangles, and what window DCs mark as changed.
#include <gtest/gtest.h>

#include <functional>
#include <span>

#include "tests/support/gdi_fixture.h"

using namespace pelorin;
using namespace pelorin::gdi;
using pelorin::testing::DisplayFormat;
using pelorin::testing::MemoryDc;
using pelorin::testing::WindowDc;

namespace {

// One containing rectangle is enough, so the answer stays the same however the region merges or
// splits its rectangles.
bool covered(std::span<const Rect> rects, Point p) {
    for (const Rect& r : rects)
        if (r.contains(p)) return true;
    return false;
}

// Pins the stored size apart from what the device reports. Planar16 claims 4 planes of 1 bit yet
// keeps each pixel in one byte, and Direct uses 4 bytes for 24 bits. The mask is what a stored
// value is cut down to.
TEST(GdiSurface, FormatsStoreMaskedValues) {
    struct Case {
        Format format;
        int bytes, planes, bits;
        uint32_t mask;
    };
    const Case cases[] = {{Format::Planar16, 1, 4, 1, 0x0F},
                          {Format::Indexed256, 1, 1, 8, 0xFF},
                          {Format::Direct, 4, 1, 24, 0xFFFFFF}};
    for (const Case& c : cases) {
        EXPECT_EQ(bytes_per_pixel(c.format), c.bytes);
        EXPECT_EQ(device_planes(c.format), c.planes);
        EXPECT_EQ(device_bits_per_pixel(c.format), c.bits);
        EXPECT_EQ(pixel_mask(c.format), c.mask);
        Surface s(c.format, 3, 2);
        // Writes every bit to the last pixel of the 3x2 surface; only the bits in the mask may
        // come back, 0x0F for Planar16.
        s.set(2, 1, 0xFFFFFFFFu);
        EXPECT_EQ(s.get(2, 1), c.mask);
        // The rectangle reaches past three edges and is clipped to {0, 0, 2, 2}. Its right edge is
        // exclusive, so column 2 is untouched and (2, 0) still reads the 0 of a new surface.
        s.fill({-5, -5, 2, 9}, 0xFFFFFFFFu);
        EXPECT_EQ(s.get(1, 1), c.mask);
        EXPECT_EQ(s.get(2, 0), 0u);
        EXPECT_EQ(s.get(7, 7), 0u) << "outside reads 0";
    }
}

TEST(GdiSurface, CopiesOwnTheirPixelsAndMovesKeepThem) {
    Surface a(Format::Direct, 4, 4);
    a.set(1, 1, 0x123456);
    Surface b = a;
    b.set(1, 1, 0x654321);
    EXPECT_EQ(a.get(1, 1), 0x123456u);
    // Taken before the move, so that equal addresses afterwards prove the buffer was handed over
    // and not copied.
    const uint8_t* pixels = a.row(0);
    Surface c = std::move(a);
    EXPECT_EQ(c.row(0), pixels);
    EXPECT_EQ(c.get(1, 1), 0x123456u);

    uint8_t external[2 * 3 * 4] = {};
    // This surface draws in the caller's array: 2 pixels of 4 bytes give the stride of 8, and 3
    // rows fill the 24 bytes. A copy of it gets memory of its own, so it does not depend on the
    // array's lifetime.
    Surface e(Format::Direct, 2, 3, external, 8);
    e.set(1, 2, 0xABCDEF);
    Surface f = e;
    EXPECT_NE(f.row(0), external);
    EXPECT_EQ(f.get(1, 2), 0xABCDEFu);
    // Four Direct pixels need 16 bytes a row, twice the stride given. The constructor reports this
    // through valid().
    Surface bad(Format::Direct, 4, 1, external, 8); // stride too small
    EXPECT_FALSE(bad.valid());
}

TEST(GdiDirty, MergesOverlapsAndStaysBounded) {
    DirtyRegion d;
    d.add({0, 0, 10, 10});
    d.add({2, 2, 5, 5});   // inside
    d.add({5, 0, 15, 10}); // overlapping: one rectangle
    ASSERT_EQ(d.rects().size(), 1u);
    // The union of x 0 to 10 and x 5 to 15, with the same height. The contained rectangle leaves
    // no trace.
    EXPECT_EQ(d.rects()[0], (Rect{0, 0, 15, 10}));
    d.add({}); // empty: nothing
    EXPECT_EQ(d.rects().size(), 1u);

    d.clear();
    // Twenty 5x5 squares that never touch: x steps by 20 while y cycles through 0, 50 and 100, so
    // i = 4 gives {80, 50, 85, 55}. Overlap alone cannot bring their number down; only the limit
    // can.
    for (int i = 0; i < 20; ++i) d.add({i * 20, (i % 3) * 50, i * 20 + 5, (i % 3) * 50 + 5});
    EXPECT_LE(d.rects().size(), static_cast<size_t>(DirtyRegion::kMaxRects));
    for (int i = 0; i < 20; ++i) {
        // Merging may cover more than was added but must not lose anything. The first and last
        // pixel of each square are probed, +4 being the last one inside an exclusive edge at +5.
        EXPECT_TRUE(covered(d.rects(), {i * 20, (i % 3) * 50})) << i;
        EXPECT_TRUE(covered(d.rects(), {i * 20 + 4, (i % 3) * 50 + 4})) << i;
    }
}

// Calls use window coordinates, while dirty rectangles are in surface coordinates. Each expected
// rectangle is therefore the call's own, shifted by the origin (10, 20) and cut to the clip.
TEST(GdiDirty, WindowDcMarksWhatEachCallChangedInsideItsClip) {
    DisplayFormat display_format(Format::Direct);
    const Point origin{10, 20};
    const Rect clip{10, 20, 110, 70};
    WindowDc w(Format::Direct, 200, 100, origin, clip);
    w.surface.set_track_dirty(true);
    MemoryDc source(300, 300);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    const RECT fill{0, 0, 50, 5}, whole{0, 0, 300, 300};
    // Gives the source a colour that the untouched window pixels do not have, so that the first
    // block changes every pixel it covers.
    FillRect(source.dc, &whole, brush);
    struct Case {
        const char* name;
        std::function<void()> draw;
        Rect expect;
    };
    // The order matters, because the drawn pixels carry over from case to case: the repeated block
    // changes nothing only because the case before it drew the same one. That block starts at (60,
    // -10), which is (70, 10) on the surface, and the clip cuts it to {70, 20, 110, 70}.
    const Case cases[] = {
        {"FillRect", [&] { FillRect(w.dc, &fill, brush); }, {10, 20, 60, 25}},
        {"Ellipse", [&] { Ellipse(w.dc, 5, 5, 25, 15); }, {15, 25, 35, 35}},
        {"Rectangle past the clip", [&] { Rectangle(w.dc, -5, 40, 30, 80); }, {10, 60, 40, 70}},
        {"BitBlt of the tick's block",
         [&] { BitBlt(w.dc, 60, -10, 192, 320, source.dc, 0, 0, SRCCOPY); },
         {70, 20, 110, 70}},
        // A copy marks only what it changed: the block again changes nothing.
        {"the same block again", [&] { BitBlt(w.dc, 60, -10, 192, 320, source.dc, 0, 0, SRCCOPY); }, {}},
        {"a block over one pixel drawn since",
         [&] {
             // Window (80, 30) is surface (90, 50). Both the pixel and the copy that overwrites it
             // mark that one spot, so a single 1x1 rectangle remains.
             SetPixel(w.dc, 80, 30, RGB(9, 9, 9));
             BitBlt(w.dc, 60, -10, 192, 320, source.dc, 0, 0, SRCCOPY);
         },
         {90, 50, 91, 51}},
        {"SetPixel", [&] { SetPixel(w.dc, 3, 4, RGB(255, 255, 255)); }, {13, 24, 14, 25}},
        {"outside the clip", [&] { SetPixel(w.dc, 150, 4, RGB(255, 255, 255)); }, {}},
    };
    for (const Case& c : cases) {
        // Drops the marks of the previous case but not its pixels.
        w.surface.dirty().clear();
        c.draw();
        if (c.expect.empty()) {
            EXPECT_TRUE(w.surface.dirty().empty()) << c.name;
            continue;
        }
        // Stops here on a wrong count, since the next line indexes the first rectangle.
        ASSERT_EQ(w.surface.dirty().rects().size(), 1u) << c.name;
        EXPECT_EQ(w.surface.dirty().rects()[0], c.expect) << c.name;
    }
    // The cases above use the brush by reference, so it has to outlive their loop.
    DeleteObject(brush);

    // Surfaces that do not track (bitmaps, by default) collect nothing.
    WindowDc quiet(Format::Direct, 10, 10);
    Rectangle(quiet.dc, 0, 0, 5, 5);
    EXPECT_TRUE(quiet.surface.dirty().empty());
}

// In 256 colours the same values may show other colours after a palette
// change: a copy marks all it covers, changed or not; in 16 colours, whose
// palette never moves, only what it changed.
TEST(GdiDirty, ACopyIn256ColoursMarksAllItCovers) {
    for (Format f : {Format::Indexed256, Format::Planar16}) {
        DisplayFormat display_format(f);
        WindowDc w(f, 200, 100);
        w.surface.set_track_dirty(true);
        MemoryDc source(64, 64);
        // Makes the window equal to the source, so that the second, identical copy changes no
        // pixel value in either format.
        BitBlt(w.dc, 10, 10, 64, 64, source.dc, 0, 0, SRCCOPY);
        w.surface.dirty().clear();
        BitBlt(w.dc, 10, 10, 64, 64, source.dc, 0, 0, SRCCOPY);
        if (f == Format::Indexed256) {
            ASSERT_EQ(w.surface.dirty().rects().size(), 1u);
            // The full 64x64 block placed at (10, 10), though no value in it changed.
            EXPECT_EQ(w.surface.dirty().rects()[0], (Rect{10, 10, 74, 74}));
        } else {
            EXPECT_TRUE(w.surface.dirty().empty());
        }
    }
}

} // namespace
