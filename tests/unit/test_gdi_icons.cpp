// Icons: loading stock and program icons and drawing them with transparency.
#include <gtest/gtest.h>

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
        for (int j = 0; j < i; ++j) EXPECT_NE(seen[i], seen[j]);
    }
    EXPECT_EQ(LoadIcon(0, MAKEINTRESOURCE(1)), 0);
    EXPECT_EQ(LoadIcon(0, "#32513"), seen[1]);
    EXPECT_EQ(LoadIcon(0, "#x"), 0);
    EXPECT_EQ(LoadIcon(0, "NAMED"), 0);
    EXPECT_EQ(LoadIcon(0, nullptr), 0);
}

TEST(GdiIcon, HandIsARedDiscWithAWhiteCrossAndTransparentCorners) {
    const Surface* s = icon_surface(LoadIcon(0, IDI_HAND));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->format(), Format::Direct);
    EXPECT_EQ(s->size(), (Size{32, 32}));
    uint32_t corner;
    std::memcpy(&corner, s->row(0), 4);
    EXPECT_EQ(corner, 0u) << "transparent";
    uint32_t centre, rim;
    std::memcpy(&centre, s->row(15) + 4 * 15, 4);
    std::memcpy(&rim, s->row(15) + 4 * 4, 4);
    EXPECT_EQ(centre, 0xFFFFFFFFu) << "white, opaque";
    EXPECT_EQ(rim, 0xFFFF0000u) << "red, opaque";
}

TEST(GdiIcon, DrawIconKeepsTheBackgroundWhereTransparent) {
    for (Format f : {Format::Planar16, Format::Indexed256, Format::Direct}) {
        DisplayFormat display_format(f);
        HICON icon = LoadIcon(0, IDI_EXCLAMATION);
        WindowDc w(f, 40, 40, {2, 3}, {0, 0, 30, 40});
        w.surface.fill(w.surface.bounds(), 5);
        ASSERT_TRUE(DrawIcon(w.dc, 1, 1, icon));
        const Surface* picture = icon_surface(icon);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const int X = x + 3, Y = y + 4;
                uint32_t argb;
                std::memcpy(&argb, picture->row(y) + 4 * x, 4);
                uint32_t want = 5;
                if (X < 30 && (argb >> 24) != 0) {
                    const Rgb c{static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                                static_cast<uint8_t>(argb)};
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
    HICON h = LoadIcon(1, MAKEINTRESOURCE(first.id));
    ASSERT_NE(h, 0);
    const Surface* s = icon_surface(h);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            uint32_t argb;
            std::memcpy(&argb, s->row(y) + 4 * x, 4);
            const char c = first.rows[y][x];
            ASSERT_EQ((argb >> 24) != 0, c != '.') << x << "," << y;
        }
    }
    EXPECT_EQ(icon_surface(0), nullptr);
}

} // namespace
