// Block transfers: raster operations on stored values, clipping on both
// sides, overlapping moves and stretching.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "platform/gdi/changed_copy.h"
#include "platform/gdi/rop.h"
#include "tests/support/gdi_fixture.h"

using namespace pelorin;
using namespace pelorin::gdi;
using pelorin::testing::DisplayFormat;
using pelorin::testing::WindowDc;

namespace {

struct FormatValues {
    Format format;
    uint32_t src, dst;
    COLORREF brush;   // exact in the format
    // A COLORREF keeps red in its low byte, but a Direct pixel keeps it in the highest of its
    // three: RGB(1, 2, 3) is 0x030201 as a COLORREF and 0x010203 once stored.
    uint32_t pattern; // its stored value
};

// Each src and dst pair holds all four combinations of a source and a destination bit. In 1010
// against 0110, bit 3 is 1,0, bit 2 is 0,1, bit 1 is 1,1 and bit 0 is 0,0, so an operation wrong
// for a single combination shows in every pixel. Keep this property when changing the values.
const FormatValues kFormats[] = {
    {Format::Planar16, 0b1010, 0b0110, RGB(0, 0, 128), 4},
    {Format::Indexed256, 0xA5, 0x3C, RGB(255, 0, 0), 249},
    {Format::Direct, 0x123456, 0xF0F00F, RGB(1, 2, 3), 0x010203},
};

struct RopCase {
    const char* name;
    DWORD rop;
    // The mask is passed because an inversion also sets the bits above the pixel: ~0x123456 is
    // 0xFFEDCBA9, and only the masked 0xEDCBA9 can be stored in Direct.
    std::function<uint32_t(uint32_t p, uint32_t s, uint32_t d, uint32_t mask)> expect;
};

const RopCase kRops[] = {
    {"SRCCOPY", SRCCOPY, [](auto, auto s, auto, auto) { return s; }},
    {"SRCAND", SRCAND, [](auto, auto s, auto d, auto) { return s & d; }},
    {"SRCPAINT", SRCPAINT, [](auto, auto s, auto d, auto) { return s | d; }},
    {"SRCINVERT", SRCINVERT, [](auto, auto s, auto d, auto) { return s ^ d; }},
    {"NOTSRCCOPY", NOTSRCCOPY, [](auto, auto s, auto, auto m) { return ~s & m; }},
    {"DSTINVERT", DSTINVERT, [](auto, auto, auto d, auto m) { return ~d & m; }},
    {"PATCOPY", PATCOPY, [](auto p, auto, auto, auto) { return p; }},
    {"BLACKNESS", BLACKNESS, [](auto, auto, auto, auto) { return 0u; }},
    {"WHITENESS", WHITENESS, [](auto, auto, auto, auto m) { return m; }},
    // Operations without a fast path go through the general truth table.
    {"MERGECOPY", 0x00C000CA, [](auto p, auto s, auto, auto) { return p & s; }},
    {"PATINVERT", 0x005A0049, [](auto p, auto, auto d, auto) { return p ^ d; }},
    {"DSna", 0x00220326, [](auto, auto s, auto d, auto m) { return d & ~s & m; }},
};

// 13 pixels: whole 64-bit steps and a tail in every format.
constexpr int kW = 13, kH = 3;

TEST(GdiBlit, RasterOperationsWorkOnStoredValuesInEveryFormat) {
    for (const FormatValues& fv : kFormats) {
        // Display, surfaces and brush share one format here, so operands reach the operation as
        // stored numbers and are not converted by colour.
        DisplayFormat display_format(fv.format);
        const uint32_t mask = pixel_mask(fv.format);
        for (const RopCase& rc : kRops) {
            // Fresh surfaces for each operation: a reused destination would hand the previous
            // result to the next operation as its D operand.
            WindowDc src(fv.format, kW, kH), dst(fv.format, kW, kH);
            src.surface.fill(src.surface.bounds(), fv.src);
            dst.surface.fill(dst.surface.bounds(), fv.dst);
            HBRUSH brush = CreateSolidBrush(fv.brush);
            HGDIOBJ old = SelectObject(dst.dc, brush);
            EXPECT_TRUE(BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, rc.rop));
            // Both surfaces are filled with one value, so a single expected value serves all 39
            // pixels.
            const uint32_t want = rc.expect(fv.pattern, fv.src, fv.dst, mask);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    ASSERT_EQ(dst.at(x, y), want)
                        << rc.name << " format " << int(fv.format) << " at " << x << "," << y;
            // The brush has to leave the DC before it is deleted; GDI does not allow deleting an
            // object that is still selected.
            SelectObject(dst.dc, old);
            DeleteObject(brush);
        }
    }
}

// The slow reference: each bit of the pixel looked up in the truth table.
uint32_t Rop3Reference(uint8_t table, uint32_t p, uint32_t s, uint32_t d, uint32_t mask) {
    uint32_t r = 0;
    for (int bit = 0; bit < 32; ++bit) {
        // Bits outside the format stay zero in the result, even for tables that turn three zero
        // operands into a one.
        if (!((mask >> bit) & 1)) continue;
        // P counts 4, S counts 2 and D counts 1 in the index. SRCCOPY has the table 0xCC, binary
        // 11001100: its set bits are 2, 3, 6 and 7, exactly the indices in which S is 1.
        const int k = static_cast<int>(((p >> bit) & 1) << 2 | ((s >> bit) & 1) << 1 | ((d >> bit) & 1));
        r |= static_cast<uint32_t>((table >> k) & 1) << bit;
    }
    return r;
}

// A block of w x h at (x, y) from (sx, sy) of a source; the surfaces are as
// wide as the block and its offset need, plus `spare` columns (none: whole
// rows, one run of bytes). A stretch doubles the source both ways.
struct RopShape {
    const char* name;
    // x and y also set how many untouched columns and rows lie before the block, and the surfaces
    // get one more row below it, so a write outside the block has somewhere to show.
    int w, h, x, y, sx, sy, spare;
    bool stretch;
};

// With no offsets and no spare columns, "whole rows" gives surfaces exactly 21 pixels wide. Any
// spare column or horizontal offset there would break up the single run of bytes.
const RopShape kRopShapes[] = {
    {"one pixel", 1, 1, 0, 0, 0, 0, 2, false},
    {"odd block at odd offsets", 13, 3, 3, 2, 5, 1, 3, false},
    {"every step of a row and a tail", 37, 4, 1, 3, 2, 2, 1, false},
    {"whole rows", 21, 3, 0, 0, 0, 0, 0, false},
    {"a long row", 71, 2, 2, 1, 3, 0, 1, false},
    {"stretched twice", 12, 4, 5, 1, 1, 2, 1, true},
};

// The row loops of one width for a scope, then the usual ones again.
struct RowWidth {
    explicit RowWidth(bool wide) { use_wide_rows(wide); }
    // A failed ASSERT returns from the test at once, and the destructor still runs, so later tests
    // do not inherit the narrow loops. It sets true instead of restoring an earlier value, so
    // these scopes must not be nested.
    ~RowWidth() { use_wide_rows(true); }
};

// Every one of the 256 raster operations, in every format, with the loops
// of both widths, on random pixels: the destination is the reference's
// inside the block and untouched around it.
TEST(GdiBlit, EveryRop3MatchesTheBitwiseReferenceInEveryFormat) {
    // The fixed seed gives the same pixels on every run, so a reported table and position can be
    // reproduced.
    std::mt19937 random(21);
    for (const bool wide : {false, true})
        for (const FormatValues& fv : kFormats) {
            // Where the wide loops are not supported, the second pass is skipped.
            if (wide && !wide_rows_supported()) continue;
            RowWidth width(wide);
            DisplayFormat display_format(fv.format);
            const uint32_t mask = pixel_mask(fv.format);
            for (const RopShape& shape : kRopShapes) {
                // Rounded up so that the last column of an odd block would still have a source
                // pixel. The stretched shape here is 12 by 4 and reads 6 by 2.
                const int read_w = shape.stretch ? (shape.w + 1) / 2 : shape.w;
                const int read_h = shape.stretch ? (shape.h + 1) / 2 : shape.h;
                // One source serves all 256 tables, since it is only read; the destination is made
                // and filled anew for each.
                WindowDc src(fv.format, shape.sx + read_w + shape.spare, shape.sy + read_h + 1);
                for (int y = 0; y < src.surface.height(); ++y)
                    for (int x = 0; x < src.surface.width(); ++x) src.surface.set(x, y, random() & mask);
                for (int table = 0; table < 256; ++table) {
                    WindowDc dst(fv.format, shape.x + shape.w + shape.spare, shape.y + shape.h + 1);
                    for (int y = 0; y < dst.surface.height(); ++y)
                        for (int x = 0; x < dst.surface.width(); ++x) dst.surface.set(x, y, random() & mask);
                    // The copy has to be taken before the blit: it supplies the D operand of each
                    // pixel in the block and the expected value of each pixel around it.
                    const Surface before = dst.surface;
                    HBRUSH brush = CreateSolidBrush(fv.brush);
                    HGDIOBJ old = SelectObject(dst.dc, brush);
                    // The truth table sits in bits 16 to 23, and the low word stays zero. Table
                    // 0xCC becomes 0x00CC0000, while SRCCOPY is 0x00CC0020, so the blit has to
                    // choose the operation without relying on the low word.
                    const DWORD rop = static_cast<DWORD>(table) << 16;
                    const auto w = static_cast<int16_t>(shape.w), h = static_cast<int16_t>(shape.h);
                    if (shape.stretch)
                        EXPECT_TRUE(StretchBlt(dst.dc, shape.x, shape.y, w, h, src.dc, shape.sx, shape.sy,
                                               static_cast<int16_t>(read_w), static_cast<int16_t>(read_h),
                                               rop));
                    else
                        EXPECT_TRUE(BitBlt(dst.dc, shape.x, shape.y, w, h, src.dc, shape.sx, shape.sy, rop));
                    SelectObject(dst.dc, old);
                    DeleteObject(brush);
                    for (int y = 0; y < dst.surface.height(); ++y)
                        for (int x = 0; x < dst.surface.width(); ++x) {
                            // Position within the block; a negative value means the pixel lies
                            // left of it or above it.
                            const int u = x - shape.x, v = y - shape.y;
                            uint32_t want = before.get(x, y);
                            if (u >= 0 && v >= 0 && u < shape.w && v < shape.h) {
                                // Doubling maps two destination columns to each source column: u =
                                // 4 and u = 5 both read column 2 of the source block.
                                const int su = shape.stretch ? u / 2 : u, sv = shape.stretch ? v / 2 : v;
                                const uint32_t s = src.surface.get(shape.sx + su, shape.sy + sv);
                                // The argument want still holds the old destination pixel, the D
                                // operand, and is then replaced by the result.
                                want = Rop3Reference(static_cast<uint8_t>(table), fv.pattern, s, want, mask);
                            }
                            ASSERT_EQ(dst.at(x, y), want)
                                << "table 0x" << std::hex << table << std::dec << ", " << shape.name
                                << ", format " << int(fv.format) << " at " << x << "," << y;
                        }
                }
            }
        }
}

TEST(GdiBlit, MaskAndPaintComposeTheBallOverTheDesktop) {
    // The saver's composition: scratch = desktop; AND mask (white outside the
    // disc); OR image (black outside the disc). White must be all ones.
    for (const FormatValues& fv : kFormats) {
        DisplayFormat display_format(fv.format);
        // With every bit set, AND returns the desktop value unchanged. A white stored with any
        // zero bit would lose that bit of the desktop.
        const uint32_t white = pixel_mask(fv.format);
        WindowDc scratch(fv.format, 4, 1), mask(fv.format, 4, 1), image(fv.format, 4, 1);
        scratch.surface.fill(scratch.surface.bounds(), fv.dst);
        // Only the left half is written; the right half of the mask and the left half of the image
        // rely on a new surface being zero.
        mask.surface.fill({0, 0, 2, 1}, white);
        image.surface.set(2, 0, fv.src);
        image.surface.set(3, 0, fv.src);
        // AND must come before OR. In Planar16 a disc pixel goes 0110 & 0000 = 0000, then 0000 |
        // 1010 = 1010; in the reverse order the AND would wipe out the ball. A desktop pixel goes
        // 0110 & 1111 = 0110, then | 0000 leaves it alone.
        StretchBlt(scratch.dc, 0, 0, 4, 1, mask.dc, 0, 0, 4, 1, SRCAND);
        StretchBlt(scratch.dc, 0, 0, 4, 1, image.dc, 0, 0, 4, 1, SRCPAINT);
        EXPECT_EQ(scratch.at(0, 0), fv.dst);
        EXPECT_EQ(scratch.at(1, 0), fv.dst);
        EXPECT_EQ(scratch.at(2, 0), fv.src);
        EXPECT_EQ(scratch.at(3, 0), fv.src);
    }
}

struct ClipCase {
    const char* name;
    Point dst_origin;
    // Clips are in surface coordinates and are not moved by the DC origin, unlike the block's
    // corner.
    Rect dst_clip;
    Point src_origin;
    Rect src_clip;
    int x, y, w, h, sx, sy;
};

// Larger than both surfaces, so intersecting it with their bounds leaves just the bounds.
constexpr Rect kAll{0, 0, 1000, 1000};

// In "negative source" the block covers columns 2 to 7 and starts reading at source column -4.
// Source column 0 therefore lands on column 6, and columns 2 to 5 must keep their old value.
const ClipCase kClips[] = {
    {"inside", {}, kAll, {}, kAll, 1, 1, 4, 3, 2, 2},
    {"negative destination", {}, kAll, {}, kAll, -3, -2, 6, 6, 0, 0},
    {"negative source", {}, kAll, {}, kAll, 2, 2, 6, 6, -4, -1},
    {"past both far edges", {}, kAll, {}, kAll, 5, 6, 9, 9, 7, 4},
    {"source smaller than block", {}, kAll, {}, kAll, 0, 0, 12, 12, 0, 0},
    {"entirely outside the source", {}, kAll, {}, kAll, 0, 0, 4, 4, 20, 20},
    {"destination DC origin and clip", {2, 1}, {3, 2, 7, 6}, {}, kAll, -1, 0, 9, 9, 0, 0},
    {"source DC origin and clip", {}, kAll, {1, 2}, {2, 3, 6, 8}, 0, 0, 9, 9, -1, -1},
};

// What the destination should hold: the block's pixels whose source lies in
// the source's clip take the source value, everything else stays.
uint32_t expected_at(const ClipCase& c, const Surface& src, const Surface& before, int X, int Y) {
    const Rect dclip = c.dst_clip.intersect(before.bounds());
    const Rect block = Rect{c.x, c.y, c.x + c.w, c.y + c.h}.offset(c.dst_origin.x, c.dst_origin.y);
    // Runs the mapping backwards, from a destination pixel through the destination origin and
    // block corner to the source. In the last case this gives (X, Y + 1), so the source clip from
    // (2, 3) to (6, 8) lets through columns 2 to 5 and rows 2 to 6.
    const Point sp{X - c.dst_origin.x - c.x + c.sx + c.src_origin.x,
                   Y - c.dst_origin.y - c.y + c.sy + c.src_origin.y};
    const Rect sclip = c.src_clip.intersect(src.bounds());
    if (block.contains({X, Y}) && dclip.contains({X, Y}) && sclip.contains(sp)) return src.get(sp.x, sp.y);
    return before.get(X, Y);
}

// A straight copy finds the span between its first and last changed byte,
// wherever they lie against the blocks it compares, and copies every byte.
TEST(GdiBlit, ACopyFindsTheSpanItChanged) {
    struct Case {
        size_t n;
        std::vector<size_t> differ;
        // first is the index of the first changed byte and last is one past the final one. Equal
        // rows give n for both, an empty span at the end.
        ChangedBytes expect;
    };
    // Unchanged bytes between two changes belong to the span: differences at 100 and 700 give 100
    // to 701.
    const Case cases[] = {
        {768, {}, {768, 768}},         {768, {0}, {0, 1}},
        {768, {767}, {767, 768}},      {768, {31, 32}, {31, 33}},
        {768, {100, 700}, {100, 701}}, {20, {3, 19}, {3, 20}},
        {5000, {4096}, {4096, 4097}},  {1, {0}, {0, 1}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> src(c.n, 7), dst(c.n, 7);
        for (size_t i : c.differ) src[i] = 9;
        const ChangedBytes got = copy_row_changes(dst.data(), src.data(), c.n);
        EXPECT_EQ(got.first, c.expect.first) << c.n << " bytes";
        EXPECT_EQ(got.last, c.expect.last) << c.n << " bytes";
        // Checked separately because a correct span does not prove that the bytes were copied.
        EXPECT_EQ(dst, src) << c.n << " bytes";
    }
}

TEST(GdiBlit, ClipsToBothSidesAndLeavesTheRestAlone) {
    DisplayFormat display_format(Format::Indexed256);
    for (const ClipCase& c : kClips) {
        WindowDc src(Format::Indexed256, 8, 9, c.src_origin, c.src_clip);
        WindowDc dst(Format::Indexed256, 10, 8, c.dst_origin, c.dst_clip);
        // Each source pixel gets its own value, from 1 to 136, so none can be mistaken for the
        // 0xEE that marks an untouched destination pixel.
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 8; ++x) src.surface.set(x, y, static_cast<uint32_t>(16 * y + x + 1));
        dst.surface.fill(dst.surface.bounds(), 0xEE);
        const Surface before = dst.surface;
        // Success is expected even when clipping leaves nothing to draw, as in "entirely outside
        // the source".
        EXPECT_TRUE(BitBlt(dst.dc, c.x, c.y, c.w, c.h, src.dc, c.sx, c.sy, SRCCOPY)) << c.name;
        for (int Y = 0; Y < 8; ++Y)
            for (int X = 0; X < 10; ++X)
                ASSERT_EQ(dst.at(X, Y), expected_at(c, src.surface, before, X, Y))
                    << c.name << " at " << X << "," << Y;
    }
}

TEST(GdiBlit, OverlappingMovesWithinOneSurfaceReadTheOriginal) {
    DisplayFormat display_format(Format::Direct);
    struct Move {
        int x, y, sx, sy;
    };
    // Right, left, down, up and diagonal. A move to the right overwrites source pixels if copied
    // from left to right, and a move to the left does so in the other direction, so no single
    // fixed order passes them all.
    const Move moves[] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {2, 3, 1, 1}};
    for (const DWORD rop : {SRCCOPY, SRCINVERT}) {
        for (const Move& m : moves) {
            WindowDc w(Format::Direct, 20, 8);
            // The low byte identifies the column and the top byte adds the row, so every pixel
            // differs. The largest value, 0x841414, still fits in 24 bits.
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 20; ++x) w.surface.set(x, y, 0x010101u * (x + 1) + 0x100000u * y);
            const Surface original = w.surface;
            // The largest offsets, 2 and 3, keep the 17 by 4 block inside the 20 by 8 surface, so
            // clipping plays no part.
            BitBlt(w.dc, m.x, m.y, 17, 4, w.dc, m.sx, m.sy, rop);
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 17; ++x) {
                    const uint32_t s = original.get(x + m.sx, y + m.sy);
                    const uint32_t d = original.get(x + m.x, y + m.y);
                    ASSERT_EQ(w.at(x + m.x, y + m.y), rop == SRCCOPY ? s : (s ^ d))
                        << "move " << m.x << "," << m.y << " from " << m.sx << "," << m.sy;
                }
            }
        }
    }
}

TEST(GdiBlit, StretchBltScalesByNearestNeighbourAndMirrors) {
    DisplayFormat display_format(Format::Indexed256);
    WindowDc src(Format::Indexed256, 2, 2), dst(Format::Indexed256, 4, 4);
    src.surface.set(0, 0, 1);
    src.surface.set(1, 0, 2);
    src.surface.set(0, 1, 3);
    src.surface.set(1, 1, 4);
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY));
    const uint32_t doubled[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.at(x, y), doubled[y][x]) << x << "," << y;

    // A negative source width mirrors left to right.
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 2, 1, src.dc, 2, 0, -2, 1, SRCCOPY));
    // With a negative width, x = 2 is the edge just past the columns read: column 1 comes first,
    // then column 0.
    EXPECT_EQ(dst.at(0, 0), 2u);
    EXPECT_EQ(dst.at(1, 0), 1u);
    // A source width of zero leaves nothing to scale from and is refused.
    EXPECT_FALSE(StretchBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, 0, 2, SRCCOPY));
}

TEST(GdiBlit, RefusesMissingSourceAndBadDCs) {
    DisplayFormat display_format(Format::Direct);
    WindowDc dst(Format::Direct, 4, 4);
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 4, 4, 0, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(0, 0, 0, 4, 4, dst.dc, 0, 0, SRCCOPY));
    // Operations that read no source need none.
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 4, 4, 0, 0, 0, WHITENESS));
    EXPECT_EQ(dst.at(3, 3), 0xFFFFFFu);
}

TEST(GdiBlit, ConvertsBetweenFormatsThroughColour) {
    // A bitmap made before the display changed still blits, by colour.
    WindowDc src(Format::Planar16, 1, 1), dst(Format::Direct, 1, 1);
    src.surface.set(0, 0, 9); // red
    DisplayFormat display_format(Format::Direct);
    BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, SRCCOPY);
    // Copying the stored number would have given 0x000009; the red shows that the pixel went
    // through its colour.
    EXPECT_EQ(dst.at(0, 0), 0xFF0000u);
}

} // namespace
