// Icons: loading stock and program icons and drawing them with transparency.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/gdi/icon.h"
#include "tests/support/gdi_fixture.h"
#include "tests/unit/fixture_resources.h"

using namespace pelorin;
using namespace pelorin::gdi;
using pelorin::testing::DisplayFormat;
using pelorin::testing::WindowDc;

namespace {

TEST(GdiIcon, StockIconsLoadOnceEachAndDifferFromEachOther) {
    LPCSTR ids[] = {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK};
    HICON seen[5];
    for (int i = 0; i < 5; ++i) {
        seen[i] = LoadIcon(0, ids[i]);
        ASSERT_NE(seen[i], 0) << i;
        EXPECT_EQ(LoadIcon(0, ids[i]), seen[i]) << "loaded once";
        // Comparing with each earlier handle covers every pair of the five icons.
        for (int j = 0; j < i; ++j) EXPECT_NE(seen[i], seen[j]);
    }
    EXPECT_EQ(LoadIcon(0, MAKEINTRESOURCE(1)), 0);
    // A name starting with # is read as a decimal id, and 32513 is IDI_HAND, so this must return
    // the handle already loaded as seen[1].
    EXPECT_EQ(LoadIcon(0, "#32513"), seen[1]);
    EXPECT_EQ(LoadIcon(0, "#x"), 0);
    EXPECT_EQ(LoadIcon(0, "NAMED"), 0);
    EXPECT_EQ(LoadIcon(0, nullptr), 0);
}

uint32_t argb_at(const Surface& s, int x, int y) {
    uint32_t v;
    // Four bytes per pixel with alpha in the top byte of the value. The copy avoids reading a byte
    // row through a uint32_t pointer.
    std::memcpy(&v, s.row(y) + 4 * x, 4);
    return v;
}

// The signs of the message boxes are flat, as Windows 3.1 drew them: no
// grey shadow, a black outline, a face colour and a mark; the hand is an
// octagonal stop sign (long straight edges), the others are round.
TEST(GdiIcon, MessageBoxSignsAreTheFlatSignsOfWindows31) {
    constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;
    struct Sign {
        LPCSTR id;
        uint32_t face, mark;
        bool octagon;
    };
    const Sign signs[] = {
        {IDI_HAND, 0xFFFF0000, kWhite, true},
        {IDI_EXCLAMATION, 0xFFFFFF00, kBlack, false},
        {IDI_QUESTION, 0xFF008000, kWhite, false},
        {IDI_ASTERISK, 0xFF0000FF, kWhite, false},
    };
    for (const Sign& sign : signs) {
        const Surface* s = icon_surface(LoadIcon(0, sign.id));
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->size(), (Size{32, 32}));
        const int id = static_cast<int>(reinterpret_cast<uintptr_t>(sign.id));
        // left_edge starts one past the last column, so the first opaque pixel found replaces it.
        int face = 0, mark = 0, left_edge = 32, straight = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const uint32_t c = argb_at(*s, x, y);
                const bool opaque = (c >> 24) != 0;
                // Left and right, top and bottom: the same outline.
                EXPECT_EQ(opaque, (argb_at(*s, 31 - x, y) >> 24) != 0) << id << " at " << x << "," << y;
                EXPECT_EQ(opaque, (argb_at(*s, x, 31 - y) >> 24) != 0) << id << " at " << x << "," << y;
                if (!opaque) continue;
                EXPECT_TRUE(c == kBlack || c == kWhite || c == sign.face)
                    << id << " at " << x << "," << y << ": " << std::hex << c;
                face += c == sign.face;
                // The mark is counted only in the middle, columns 8 to 23 and rows 6 to 25. The
                // exclamation mark is black like the outline, and counting the whole picture would
                // let the outline pass for a mark.
                mark += c == sign.mark && x >= 8 && x < 24 && y >= 6 && y < 26;
            }
        // The leftmost opaque column must be known over all rows before the next loop can count
        // how many rows begin there.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if ((argb_at(*s, x, y) >> 24) != 0) {
                    left_edge = std::min(left_edge, x);
                    break;
                }
        for (int y = 0; y < 32; ++y) {
            int x = 0;
            while (x < 32 && (argb_at(*s, x, y) >> 24) == 0) ++x;
            // Adds one for each row whose outline starts in the leftmost column, which gives the
            // length of the straight left side.
            straight += x == left_edge;
            if (x < 32) {
                EXPECT_EQ(argb_at(*s, x, y), kBlack) << id << ": the outline in row " << y;
            }
        }
        // More than 400 of the 1024 pixels must have the face colour.
        EXPECT_GT(face, 400) << id;
        EXPECT_GT(mark, 30) << id;
        if (sign.octagon) {
            // The two limits leave a gap: 13 rows or more is a flat side, 11 or fewer is the short
            // flat part of a disc, and 12 satisfies neither.
            EXPECT_GE(straight, 13) << id << ": an octagon's side";
        } else {
            EXPECT_LE(straight, 11) << id << ": a disc's side";
        }
    }
}

TEST(GdiIcon, DrawIconKeepsTheBackgroundWhereTransparent) {
    for (Format f : {Format::Planar16, Format::Indexed256, Format::Direct}) {
        DisplayFormat display_format(f);
        HICON icon = LoadIcon(0, IDI_EXCLAMATION);
        // The DC origin (2, 3) moves an icon drawn at (1, 1) to (3, 4) on the surface. The clip
        // ends at column 30, so icon columns 27 to 31 are cut off.
        WindowDc w(f, 40, 40, {2, 3}, {0, 0, 30, 40});
        w.surface.fill(w.surface.bounds(), 5);
        ASSERT_TRUE(DrawIcon(w.dc, 1, 1, icon));
        const Surface* picture = icon_surface(icon);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const int X = x + 3, Y = y + 4;
                uint32_t argb;
                std::memcpy(&argb, picture->row(y) + 4 * x, 4);
                // 5 is the background fill; it stays expected where the icon is transparent or
                // clipped.
                uint32_t want = 5;
                // Only X needs a test against the clip: the lowest icon row lands on 35, inside
                // the clip's 40.
                if (X < 30 && (argb >> 24) != 0) {
                    const Rgb c{static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                                static_cast<uint8_t>(argb)};
                    // The surface holds the display's stored value and not the ARGB colour, so the
                    // expected pixel goes through the same display's nearest match.
                    want = display().nearest(c);
                }
                ASSERT_EQ(w.at(X, Y), want) << int(f) << " at " << x << "," << y;
            }
        }
    }
    EXPECT_FALSE(DrawIcon(0, 0, 0, LoadIcon(0, IDI_HAND)));
}

TEST(GdiIcon, ProgramIconsComeFromTheResources) {
    const RESICON& first = unit_test::FixtureResources.icons[0];
    // A nonzero instance selects the program's own resources, where 0 selects the stock icons.
    HICON h = LoadIcon(1, MAKEINTRESOURCE(first.id));
    ASSERT_NE(h, 0);
    const Surface* s = icon_surface(h);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            uint32_t argb;
            std::memcpy(&argb, s->row(y) + 4 * x, 4);
            const char c = first.rows[y][x];
            // Only transparency is compared: a dot in the resource's rows is a transparent pixel,
            // and any other character is an opaque one.
            ASSERT_EQ((argb >> 24) != 0, c != '.') << x << "," << y;
        }
    }
    EXPECT_EQ(icon_surface(0), nullptr);
}

} // namespace
