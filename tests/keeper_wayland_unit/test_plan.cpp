// The Wayland keeper's choices that need no compositor: the way it holds the
// screen from what is offered, the device size and pixel of a surface, and
// the resolution the program's automatic scale reads.
#include <gtest/gtest.h>

#include <string>

#include "platform/keeper_wayland/plan.h"

using namespace pelorin;
using namespace pelorin::keeper_wayland;

namespace {

TEST(WaylandPlan, APathOrWhatIsMissing) {
    struct Case {
        bool locks;
        Offered offered;
        std::optional<Path> expected;
        const char* missing; // a protocol named in why
    };
    const Case cases[] = {
        {true, {true, true, true, true}, Path::SessionLock, nullptr},
        {true, {true, false, false, false}, Path::SessionLock, nullptr},
        {true, {false, true, true, true}, Path::Inhibitor, nullptr},
        {true, {false, true, false, true}, std::nullopt, "zwlr_layer_shell_v1"},
        {true, {false, false, true, true}, std::nullopt, "zwlr_input_inhibit_manager_v1"},
        {true, {false, false, false, true}, std::nullopt, "ext_session_lock_manager_v1"},
        // Unprotected: no lock is taken even where one is offered.
        {false, {true, true, true, true}, Path::Overlay, nullptr},
        {false, {true, false, false, true}, Path::Toplevel, nullptr},
        {false, {false, false, false, false}, std::nullopt, "xdg_wm_base"},
    };
    for (const Case& c : cases) {
        std::string why;
        const std::optional<Path> got = choose_path(c.locks, c.offered, why);
        EXPECT_EQ(got, c.expected) << "locks " << c.locks << " lock " << c.offered.session_lock
                                   << " inhibitor " << c.offered.inhibitor << " layer "
                                   << c.offered.layer_shell;
        if (c.missing) {
            EXPECT_NE(why.find(c.missing), std::string::npos) << why;
        }
    }
}

TEST(WaylandPlan, DeviceSizeFollowsTheWholeOrFractionalScale) {
    EXPECT_EQ(device_size({960, 540}, 2, 0), (Size{1920, 1080}));
    EXPECT_EQ(device_size({640, 480}, 0, 0), (Size{640, 480}));
    // 1.5 in 120ths, rounded.
    EXPECT_EQ(device_size({1280, 720}, 2, 180), (Size{1920, 1080}));
    EXPECT_EQ(device_size({1001, 3}, 1, 150), (Size{1251, 4}));
    EXPECT_EQ(device_size({0, 0}, 1, 0), (Size{1, 1}));
}

TEST(WaylandPlan, APointerPositionBecomesADevicePixelInsideTheImage) {
    const Size logical{960, 540}, device{1920, 1080};
    EXPECT_EQ(device_point(0, 0, logical, device), (Point{0, 0}));
    EXPECT_EQ(device_point(10.5, 20.25, logical, device), (Point{21, 40}));
    EXPECT_EQ(device_point(959.99, 539.99, logical, device), (Point{1919, 1079}));
    // Off the surface (a pointer held while leaving): its nearest edge.
    EXPECT_EQ(device_point(-5, 2000, logical, device), (Point{0, 1079}));
    EXPECT_EQ(device_point(5, 5, {0, 0}, device), (Point{0, 0}));
}

TEST(WaylandPlan, TheScaleBecomesTheResolutionThatAutoRoundsBack) {
    EXPECT_EQ(dpi_milli_for_scale(0, 0), 0u);
    EXPECT_EQ(dpi_milli_for_scale(1, 0), 96000u);
    EXPECT_EQ(dpi_milli_for_scale(2, 0), 192000u);
    EXPECT_EQ(dpi_milli_for_scale(2, 180), 144000u); // 1.5 wins over the whole number
}

} // namespace
