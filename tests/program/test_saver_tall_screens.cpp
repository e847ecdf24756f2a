// Tall screens at scale 1, where the falling ball can move farther in a tick
// than the block's margins: every shot of a long run is the background and
// one ball, never a slice of an earlier one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "dialog_screen.h"
#include "tests/support/param_names.h"

using namespace dialog_screen;

namespace {

// The box of the pixels where a shot differs from the background.
struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool empty() const { return right < left; }
    int width() const { return empty() ? 0 : right - left + 1; }
    int height() const { return empty() ? 0 : bottom - top + 1; }
    int middle_y() const { return (top + bottom) / 2; }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << b.width() << "x" << b.height() << " at " << b.left << "," << b.top;
}

Box Changed(const Shot& s, const Shot& background) {
    Box b;
    for (int y = 0; y < s.height; y++)
        for (int x = 0; x < s.width; x++) {
            if (s.at(x, y) == background.at(x, y)) continue;
            b.left = std::min(b.left, x), b.right = std::max(b.right, x);
            b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
        }
    return b;
}

struct TallScreen {
    const char* screen;
    bool keepDesktop;
};

void PrintTo(const TallScreen& t, std::ostream* os) {
    *os << t.screen << (t.keepDesktop ? " over the desktop" : " over black");
}

// This start time seeds a first launch with gravity 7, whose fall passes
// 128 pixels a tick from tick 19 on both screens, and later launches that
// do it again at 3840 x 2160.
constexpr const char* kStartTime = "1700000033";
constexpr int kTicks = 400;

// A shot after every tick of the first fast fall and bounce, then every 25
// ticks: what a long step leaves behind stays until something paints over it.
bool ShotAfter(int tick) { return (tick >= 15 && tick <= 35) || tick % 25 == 0; }

std::string ShotName(int tick) { return "t" + std::to_string(tick) + ".png"; }

class TallScreenBall : public ::testing::TestWithParam<TallScreen> {};

TEST_P(TallScreenBall, EveryShotIsTheBackgroundAndOneBall) {
    const TallScreen& t = GetParam();
    ProgramRun p;
    p.set_env("PELORIN_SCREEN", t.screen);
    p.set_env("PELORIN_SCALE", "1");
    p.set_env("PELORIN_TIME", kStartTime);
    p.write_file("control.ini",
                 Ini({t.keepDesktop ? "EraseFlag=1" : "EraseFlag=0", "BoundFlag=1001", "PaletteMode=1"}));
    std::string script = "shot " + p.path("background.png") + "\n";
    for (int tick = 1; tick <= kTicks; tick++) {
        script += "wait 50\n";
        if (ShotAfter(tick)) script += "shot " + p.path(ShotName(tick)) + "\n";
    }
    p.set_script(script + "key a\n");
    auto r = p.run({"/s"}, 300);
    ASSERT_EQ(r.exit_code, 0) << r.err;

    // Black, or the desktop as the erase showed it before the first tick.
    Shot background = Load(p.path("background.png"));
    ASSERT_TRUE(background.ok());
    if (!t.keepDesktop) std::fill(background.rgb.begin(), background.rgb.end(), 0);
    int longest = 0;
    Box previous;
    for (int tick = 1; tick <= kTicks; tick++) {
        if (!ShotAfter(tick)) continue;
        const Shot s = Load(p.path(ShotName(tick)));
        ASSERT_TRUE(s.ok());
        const Box ball = Changed(s, background);
        SCOPED_TRACE(::testing::Message() << "tick " << tick << ": " << ball);
        EXPECT_LE(ball.width(), 64);
        EXPECT_LE(ball.height(), 64);
        const bool whole = ball.height() >= 48 && previous.height() >= 48;
        if (whole && ShotAfter(tick - 1))
            longest = std::max(longest, std::abs(ball.middle_y() - previous.middle_y()));
        previous = ball;
    }
    EXPECT_GT(longest, 128) << "the run moves the ball farther than the margins in a tick";
}

INSTANTIATE_TEST_SUITE_P(Screens, TallScreenBall,
                         ::testing::Values(TallScreen{"2560x1440", false}, TallScreen{"2560x1440", true},
                                           TallScreen{"3840x2160", false}, TallScreen{"3840x2160", true}),
                         pelorin::test::NameFromPrint());

} // namespace
