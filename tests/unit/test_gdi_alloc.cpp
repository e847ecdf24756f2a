// The animation's tick must not allocate once warmed up. This file replaces
// the global operator new to count allocations while a tick runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "tests/support/gdi_fixture.h"

namespace {
// Raised only around the code being measured, so that allocations by the test framework and by the
// set-up are not counted.
bool counting = false;
long allocations = 0;
} // namespace

void* operator new(std::size_t n) {
    if (counting) ++allocations;
    // malloc(0) may return null, which would look like a failure here, while operator new must
    // give a valid pointer even for size 0. Asking for one byte avoids that.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, so an array is counted once and not twice.
void* operator new[](std::size_t n) { return operator new(n); }
// This form reports failure by returning null, since it must not throw.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (counting) ++allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
// The replaced operator new allocates with malloc, so free is its match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// The sized and array forms are replaced too, so that memory from malloc above goes back through
// free whichever form the compiler picks.
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace pelorin;
using namespace pelorin::gdi;
using pelorin::testing::DisplayFormat;

namespace {

// The saver's surfaces: ball image, mask, scratch and desktop snapshot, each
// in a memory DC, and the window it draws on.
struct Animation {
    HDC image_dc, mask_dc, scratch_dc, snapshot_dc;
    HBITMAP image, mask, scratch, snapshot;
    HPALETTE palette = 0;
    std::vector<uint8_t> record;
    // Takes the display's format when the object is built, so the format has to be set before an
    // Animation is made.
    Surface window{display().format(), 640, 480};

    // LOGPALETTE already holds one entry, so nine more make room for ten: 8 + 9 * 4 = 44 bytes.
    Animation() : record(sizeof(LOGPALETTE) + 9 * sizeof(PALETTEENTRY)) {
        image_dc = CreateCompatibleDC(0);
        mask_dc = CreateCompatibleDC(0);
        scratch_dc = CreateCompatibleDC(0);
        snapshot_dc = CreateCompatibleDC(0);
        image = CreateCompatibleBitmap(0, 192, 320);
        mask = CreateCompatibleBitmap(0, 192, 320);
        scratch = CreateCompatibleBitmap(0, 192, 320);
        snapshot = CreateCompatibleBitmap(0, 640, 480);
        window.set_track_dirty(true);
        auto* lp = reinterpret_cast<LOGPALETTE*>(record.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = 10;
    }
    ~Animation() {
        // A palette must not be deleted while a DC has it selected, so the stock one is put in its
        // place first.
        SelectPalette(image_dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
        DeleteObject(palette);
        // The DCs go before the bitmaps, which draw_frame and repaint_circles have already
        // selected out of them.
        for (HDC dc : {image_dc, mask_dc, scratch_dc, snapshot_dc}) DeleteDC(dc);
        for (HBITMAP b : {image, mask, scratch, snapshot}) DeleteObject(b);
    }
    PALETTEENTRY* entries() {
        return reinterpret_cast<PALETTEENTRY*>(record.data() + offsetof(LOGPALETTE, palPalEntry));
    }

    void refresh_palette(int tick) {
        HDC dc = open_window_dc(&window, {}, window.bounds());
        // The red value shifts with the tick, so the palette differs from the one before; the
        // highest is 59 + 9 = 68, well within a byte.
        for (int i = 0; i < 10; ++i) entries()[i] = {static_cast<uint8_t>(tick + i), 50, 90, 0};
        DeleteObject(palette);
        palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(record.data()));
        AnimatePalette(palette, 0, 10, entries());
        SelectPalette(image_dc, palette, FALSE);
        RealizePalette(image_dc);
        SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
        close_window_dc(dc);
    }

    void repaint_circles() {
        HGDIOBJ old_bitmap = SelectObject(image_dc, image);
        for (int level = 0; level < 10; ++level) {
            HPEN pen = CreatePen(PS_SOLID, 0, RGB(level * 20, 40, 60));
            HBRUSH brush = CreateSolidBrush(RGB(level * 20, 40, 60));
            HGDIOBJ old_pen = SelectObject(image_dc, pen), old_brush = SelectObject(image_dc, brush);
            // The circles shrink by 2 on each side per level, from 64 across at level 0 to 28 at
            // level 9 (82 to 110), so the earlier ones remain visible as rings.
            Ellipse(image_dc, 64 + level * 2, 128 + level * 2, 128 - level * 2, 192 - level * 2);
            // The old pen and brush go back first, because an object still selected in a DC must
            // not be deleted.
            SelectObject(image_dc, old_pen);
            SelectObject(image_dc, old_brush);
            DeleteObject(pen);
            DeleteObject(brush);
        }
        SelectObject(image_dc, old_bitmap);
    }

    void draw_frame(int x, int y) {
        HDC dc = open_window_dc(&window, {}, window.bounds());
        HGDIOBJ a = SelectObject(image_dc, image), b = SelectObject(mask_dc, mask);
        HGDIOBJ c = SelectObject(scratch_dc, scratch), d = SelectObject(snapshot_dc, snapshot);
        // A palette exists only in the Indexed256 format, where tick calls refresh_palette before
        // drawing.
        if (palette) {
            SelectPalette(dc, palette, FALSE);
            RealizePalette(dc);
        }
        // The frame is put together off screen: the background is copied, the mask is ANDed to cut
        // the ball's shape, the image is ORed in, and one copy goes to the window. The ball sits
        // at 64, 128 in its bitmap, so subtracting these puts its corner at x, y.
        BitBlt(scratch_dc, 0, 0, 192, 320, snapshot_dc, x - 64, y - 128, SRCCOPY);
        StretchBlt(scratch_dc, 0, 0, 192, 320, mask_dc, 0, 0, 192, 320, SRCAND);
        StretchBlt(scratch_dc, 0, 0, 192, 320, image_dc, 0, 0, 192, 320, SRCPAINT);
        BitBlt(dc, x - 64, y - 128, 192, 320, scratch_dc, 0, 0, SRCCOPY);
        SelectObject(snapshot_dc, d);
        SelectObject(scratch_dc, c);
        SelectObject(mask_dc, b);
        SelectObject(image_dc, a);
        close_window_dc(dc);
        window.dirty().clear(); // what a present does
    }

    void tick(int n) {
        if (display().format() == Format::Indexed256) refresh_palette(n);
        if (display().format() == Format::Direct) repaint_circles();
        // The product is taken before the remainder: at n = 59, x is 100 + 413 % 400 = 113 and y
        // is 50 + 767 % 300 = 217.
        draw_frame(100 + n * 7 % 400, 50 + n * 13 % 300);
    }
};

TEST(GdiAllocation, AnimationTickAllocatesNothingAfterWarmUp) {
    for (Format f : {Format::Indexed256, Format::Direct, Format::Planar16}) {
        DisplayFormat display_format(f);
        Animation a;
        // Three ticks may allocate, to fill whatever is kept for reuse; the 57 that follow may
        // not.
        for (int n = 0; n < 3; ++n) a.tick(n);
        allocations = 0;
        counting = true;
        for (int n = 3; n < 60; ++n) a.tick(n);
        // Lowered before the check, since GoogleTest may allocate while it compares and reports.
        counting = false;
        EXPECT_EQ(allocations, 0) << "format " << int(f);
    }
}

// Without this test, a counter that never moved would make the one above pass for nothing.
TEST(GdiAllocation, TheCounterSeesAllocations) {
    allocations = 0;
    counting = true;
    auto* v = new std::vector<int>(100);
    counting = false;
    delete v;
    EXPECT_GE(allocations, 1);
}

} // namespace
