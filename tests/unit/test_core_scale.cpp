// The display scale: the setting, the automatic choice from the screen's
// resolution, and the sums between logical and device pixels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/options.h"
#include "platform/core/scale.h"

using namespace pelorin;

namespace {

TEST(CoreScale, AutomaticScaleRoundsDpiOverNinetySix) {
    struct Case {
        std::optional<double> dpi;
        int scale;
    };
    // Halves round up and the result is held between 1 and 4: 143.9 / 96 is just under 1.5 and
    // gives 1, 144 / 96 is 1.5 and gives 2, and 1200 / 96 is 12.5 but gives 4. A missing, zero or
    // negative dpi gives 1.
    for (Case c : {Case{std::nullopt, 1}, Case{0.0, 1}, Case{-96.0, 1}, Case{72.0, 1}, Case{96.0, 1},
                   Case{143.9, 1}, Case{144.0, 2}, Case{192.0, 2}, Case{239.0, 2}, Case{240.0, 3},
                   Case{288.0, 3}, Case{336.0, 4}, Case{384.0, 4}, Case{1200.0, 4}}) {
        EXPECT_EQ(scale_for_dpi(c.dpi), c.scale) << (c.dpi ? *c.dpi : -1);
        // Setting 0 means automatic, so resolve_scale must agree with scale_for_dpi.
        EXPECT_EQ(resolve_scale(0, c.dpi), c.scale);
    }
    EXPECT_EQ(resolve_scale(3, 96.0), 3) << "a scale asked for wins";
    EXPECT_EQ(resolve_scale(1, 192.0), 1);
}

TEST(CoreScale, RoundingBetweenDeviceAndLogicalPixels) {
    // Points round towards minus infinity, not towards zero: -1 / 2 gives -1 and -4 / 3 gives -2.
    // Truncation would fold the device pixels on both sides of the origin into logical pixel 0.
    EXPECT_EQ(to_logical(Point{5, -1}, 2), (Point{2, -1}));
    EXPECT_EQ(to_logical(Point{-4, 7}, 3), (Point{-2, 2}));
    // A covering rectangle rounds its near edges down and its far edges up, so that a logical
    // pixel touched only in part is included: x 3 at scale 2 starts at 1, x -3 at -2.
    EXPECT_EQ(covering_logical(Rect{3, 4, 7, 6}, 2), (Rect{1, 2, 4, 3}));
    EXPECT_EQ(covering_logical(Rect{-3, 0, 1, 1}, 2), (Rect{-2, 0, 1, 1}));
    // A size rounds down, so the odd last row of 2161 belongs to no logical pixel.
    EXPECT_EQ(logical_size(Size{3840, 2161}, 2), (Size{1920, 1080}));
    EXPECT_EQ(to_device(Rect{1, 2, 3, 4}, 3), (Rect{3, 6, 9, 12}));
}

TEST(CoreScale, SettingTakesAutoOrOneToFour) {
    struct Case {
        const char* value;
        bool ok;
        int scale;
    };
    // "auto" is stored as 0, but a literal "0" is refused. Matching is exact, which rules out
    // "Auto", "2x" and "1.5".
    for (Case c : {Case{"auto", true, 0}, Case{"1", true, 1}, Case{"2", true, 2}, Case{"4", true, 4},
                   Case{"0", false, 0}, Case{"5", false, 0}, Case{"2x", false, 0}, Case{"-1", false, 0},
                   Case{"Auto", false, 0}, Case{"1.5", false, 0}}) {
        setenv("PELORIN_SCALE", c.value, 1);
        Options o;
        std::string error;
        EXPECT_EQ(options_from_env(o, error), c.ok) << c.value;
        if (c.ok) {
            EXPECT_EQ(o.scale, c.scale) << c.value;
        } else {
            EXPECT_NE(error.find("PELORIN_SCALE"), std::string::npos) << error;
        }
    }
    // The last case leaves a refused value behind, which would make the read of the defaults fail.
    unsetenv("PELORIN_SCALE");
    Options o;
    std::string error;
    ASSERT_TRUE(options_from_env(o, error));
    EXPECT_EQ(o.scale, 0) << "auto by default";
}

} // namespace
