// The animation seen from outside: screenshots of a headless run show one
// ball that moves and leaves no trace, over black or over the desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/backend/headless/png.h"
#include "tests/support/param_names.h"

using pelorin::testing::control_ini;
using pelorin::testing::ProgramRun;

namespace {

// A decoded screenshot with three bytes per pixel, row by row: pixel (x, y) has index i = y *
// width + x and its bytes start at 3 * i. The index is not checked, and same_at needs two shots of
// the same size to compare the same place.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool same_at(const Shot& o, int i) const {
        return rgb[3 * i] == o.rgb[3 * i] && rgb[3 * i + 1] == o.rgb[3 * i + 1] &&
               rgb[3 * i + 2] == o.rgb[3 * i + 2];
    }
    bool black_at(int i) const { return !rgb[3 * i] && !rgb[3 * i + 1] && !rgb[3 * i + 2]; }
};

// A failed read is recorded without stopping the test, since gtest's ASSERT macros cannot be used
// in a function that returns a value.
Shot Load(const std::string& path) {
    Shot s;
    EXPECT_TRUE(pelorin::backend::read_png_rgb(path, s.width, s.height, s.rgb)) << path;
    return s;
}

// The pixels that a predicate picks, and the box around them.
struct Blob {
    int count = 0;
    // The start values lie outside the screen sizes used here, so the first picked pixel replaces
    // all four. If nothing is picked, width() and height() are negative and pass an upper limit,
    // so a caller has to check count as well.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// The box spans all picked pixels, connected or not. That is how a trace shows up: a ball at x 100
// to 163 is 64 wide, but one leftover pixel at x 90 makes it 74.
template <class Pick>
Blob Find(const Shot& s, Pick pick) {
    Blob b;
    for (int y = 0; y < s.height; y++)
        for (int x = 0; x < s.width; x++)
            if (pick(y * s.width + x)) {
                b.count++;
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// Both values go into the run as text: colors into PELORIN_COLORS, bound into BoundFlag, where
// 1001 is the falling ball and 1002 the billiard one.
struct DisplayCase {
    const char* colors;
    const char* bound;
};

// Tells the modes apart by the fourth character of bound, so bound must have at least four.
void PrintTo(const DisplayCase& c, std::ostream* os) {
    *os << c.colors << " colours " << (c.bound[3] == '1' ? "falling" : "billiard");
}

class SaverAnimation : public ::testing::TestWithParam<DisplayCase> {};

// Keeps a screenshot of the run where a reviewer can look at it.
void Keep(const std::string& path, const DisplayCase& r, const char* background) {
    // With an error code the copy does not throw, and the code is ignored: a picture that cannot
    // be kept does not fail the test.
    std::error_code ec;
    const std::string mode = r.bound == std::string("1001") ? "falling" : "billiard";
    std::filesystem::copy_file(
        path, pelorin::testing::shots_dir() + "/saver_" + r.colors + "_" + mode + "_" + background + ".png",
        std::filesystem::copy_options::overwrite_existing, ec);
}

// Two and three ticks in: each shot shows one ball-sized blob on black, and
// the ball has moved between them.
TEST_P(SaverAnimation, OneBallMovesOverBlack) {
    const DisplayCase& r = GetParam();
    ProgramRun p;
    p.set_env("PELORIN_COLORS", r.colors);
    p.write_file("control.ini",
                 control_ini("ScreenSaver.Pelorin", {"EraseFlag=0", std::string("BoundFlag=") + r.bound}));
    // A tick comes every 50 ms, so the shot at 120 follows the ticks at 50 and 100, and the one at
    // 170 follows the tick at 150.
    p.set_script("wait 120\nshot " + p.path("a.png") + "\nwait 50\nshot " + p.path("b.png") + "\nkey a\n");
    auto result = p.run({"/s"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // Kept before the checks, so the picture is there when one of them fails.
    Keep(p.path("a.png"), r, "black");
    Shot a = Load(p.path("a.png")), b = Load(p.path("b.png"));
    Blob ballA = Find(a, [&](int i) { return !a.black_at(i); });
    Blob ballB = Find(b, [&](int i) { return !b.black_at(i); });
    for (const Blob& ball : {ballA, ballB}) {
        // A full disc 64 pixels across covers about 3217 pixels, so 2500 leaves room for its edge
        // and shading but not for a half-drawn ball.
        EXPECT_GT(ball.count, 2500) << r.colors << " " << r.bound;
        EXPECT_LE(ball.width(), 64);
        EXPECT_LE(ball.height(), 64);
    }
    // A step along one axis is enough, as a ball may move straight down or sideways.
    EXPECT_TRUE(ballA.left != ballB.left || ballA.top != ballB.top);
}

// With the desktop kept, the first screen is the desktop, and later shots
// differ from it only inside the ball's square.
TEST_P(SaverAnimation, BallMovesOverTheFrozenDesktop) {
    const DisplayCase& r = GetParam();
    ProgramRun p;
    p.set_env("PELORIN_COLORS", r.colors);
    p.write_file("control.ini",
                 control_ini("ScreenSaver.Pelorin", {"EraseFlag=1", std::string("BoundFlag=") + r.bound}));
    // The first shot has no wait before it, so it shows the screen before the ball is drawn and
    // serves as the reference for the other two.
    p.set_script("shot " + p.path("d.png") + "\nwait 120\nshot " + p.path("a.png") + "\nwait 50\nshot " +
                 p.path("b.png") + "\nkey a\n");
    auto result = p.run({"/s"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    Keep(p.path("a.png"), r, "desktop");
    Shot d = Load(p.path("d.png")), a = Load(p.path("a.png")), b = Load(p.path("b.png"));
    Blob painted = Find(d, [&](int i) { return !d.black_at(i); });
    // A mostly black reference would turn this into the black-background test again.
    EXPECT_GT(painted.count, d.width * d.height / 2) << "the erase shows the desktop";
    Blob ballA = Find(a, [&](int i) { return !a.same_at(d, i); });
    Blob ballB = Find(b, [&](int i) { return !b.same_at(d, i); });
    for (const Blob& ball : {ballA, ballB}) {
        // The limit is lower than over black because ball pixels that happen to match the desktop
        // behind them are not counted.
        EXPECT_GT(ball.count, 500) << r.colors << " " << r.bound;
        EXPECT_LE(ball.width(), 64);
        EXPECT_LE(ball.height(), 64);
    }
    EXPECT_TRUE(ballA.left != ballB.left || ballA.top != ballB.top);
}

INSTANTIATE_TEST_SUITE_P(Displays, SaverAnimation,
                         ::testing::Values(DisplayCase{"16", "1001"}, DisplayCase{"16", "1002"},
                                           DisplayCase{"256", "1001"}, DisplayCase{"256", "1002"},
                                           DisplayCase{"direct", "1001"}, DisplayCase{"direct", "1002"}),
                         pelorin::test::NameFromPrint());

// Screens smaller than the start margins still run and end normally.
TEST(SaverAnimationTiny, SmallScreensRunAndEnd) {
    // Two of these screens are smaller than the 64-pixel ball itself.
    for (const char* screen : {"120x100", "40x30", "1x1"}) {
        for (const char* bound : {"1001", "1002"}) {
            ProgramRun p;
            p.set_env("PELORIN_SCREEN", screen);
            p.write_file("control.ini", control_ini("ScreenSaver.Pelorin",
                                                    {"EraseFlag=1", std::string("BoundFlag=") + bound}));
            // About 60 ticks, enough for the ball to meet the edges of such small screens many
            // times.
            p.set_script("wait 3000\nkey a\n");
            auto result = p.run({"/s"}, 30);
            EXPECT_EQ(result.exit_code, 0) << screen << " " << bound << ": " << result.err;
        }
    }
}

} // namespace
