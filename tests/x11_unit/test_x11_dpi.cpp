// The screen's resolution as the desktop states it: the Xft.dpi resource and
// RandR's physical sizes.
#include <gtest/gtest.h>

#include <optional>

#include "platform/x11_shared/dpi.h"

namespace {

using pelorin::x11_shared::output_dpi;
using pelorin::x11_shared::xft_dpi;

TEST(X11Dpi, XftDpiIsReadFromTheResourceDatabase) {
    struct Case {
        const char* resources;
        std::optional<double> dpi;
    };
    for (Case c :
         {Case{"Xft.dpi:\t192\n", 192.0}, Case{"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144.0},
          Case{"Xft.dpi: 120.5\n", 120.5}, Case{"*dpi: 110\n", 110.0}, Case{"Xft.dpi:\t192", 192.0},
          Case{"Xcursor.size: 48\n", std::nullopt}, Case{"Xft.dpi: big\n", std::nullopt},
          Case{"Xft.dpi: 0\n", std::nullopt}, Case{"Xft.dpi: -96\n", std::nullopt},
          Case{"Xft.dpi: 96 dpi\n", std::nullopt}, Case{"", std::nullopt}, Case{nullptr, std::nullopt}}) {
        EXPECT_EQ(xft_dpi(c.resources), c.dpi) << (c.resources ? c.resources : "(none)");
    }
}

TEST(X11Dpi, OutputResolutionFollowsItsDiagonal) {
    // A 27-inch 4K monitor, either way round, and a 24-inch 1080p one.
    EXPECT_NEAR(*output_dpi(3840, 2160, 597, 336), 163.2, 0.5);
    EXPECT_NEAR(*output_dpi(2160, 3840, 597, 336), 163.2, 0.5);
    EXPECT_NEAR(*output_dpi(1920, 1080, 531, 299), 91.8, 0.5);
    EXPECT_FALSE(output_dpi(1920, 1080, 0, 0)) << "no physical size (a virtual or unknown monitor)";
    EXPECT_FALSE(output_dpi(0, 0, 531, 299));
}

} // namespace
