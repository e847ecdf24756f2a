// The program at display scale 2 on a screen twice as large: the same ball,
// tick by tick, and the same dialogs, twice the size and drawn sharp, over a
// desktop kept to the device pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "config_layout.h"
#include "dialog_screen.h"
#include "harness.h"
#include "platform/backend/headless/png.h"
#include "tests/support/param_names.h"

using namespace dialog_screen;

namespace {

constexpr int kRanOut = 124;

// A desktop with detail in every device pixel: a checkerboard of black and
// a green that the ball never shows.
void UseCheckerDesktop(ProgramRun& p, int width, int height) {
    pelorin::ColorTable colors;
    colors.configure(pelorin::Format::Direct);
    pelorin::Surface s(pelorin::Format::Direct, width, height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) s.set(x, y, (x + y) % 2 ? 0x00FF00 : 0);
    ASSERT_TRUE(pelorin::backend::write_png(p.path("desktop.png"), s, colors));
    p.set_env("PELORIN_DESKTOP", p.path("desktop.png"));
}

Box Scaled(const Box& b, int s) { return {b.left * s, b.top * s, b.right * s, b.bottom * s}; }

// The box of the pixels where a shot differs from the desktop.
Box Changed(const Shot& s, const Shot& desktop) {
    Box b{s.width, s.height, 0, 0};
    for (int y = 0; y < s.height; y++)
        for (int x = 0; x < s.width; x++)
            if (!(s.at(x, y) == desktop.at(x, y))) {
                b.left = std::min(b.left, x), b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1), b.bottom = std::max(b.bottom, y + 1);
            }
    return b;
}

// Whether some 2 x 2 block inside the box mixes the picked and the other
// pixels: drawn at device resolution, not enlarged from logical pixels.
template <class Pick>
bool HasMixedBlock(const Box& b, Pick pick) {
    for (int y = b.top & ~1; y + 1 < b.bottom; y += 2)
        for (int x = b.left & ~1; x + 1 < b.right; x += 2) {
            const bool p = pick(x, y);
            if (pick(x + 1, y) != p || pick(x, y + 1) != p || pick(x + 1, y + 1) != p) return true;
        }
    return false;
}

constexpr int kTicks = 40;

struct RunShots {
    Shot desktop;
    std::vector<Shot> ticks;
};

// The saver over the checker desktop, a shot after each of the first ticks.
RunShots RunSaver(int scale, const char* bound) {
    ProgramRun p;
    const int w = 640 * scale, h = 480 * scale;
    UseCheckerDesktop(p, w, h);
    p.set_env("PELORIN_SCREEN", std::to_string(w) + "x" + std::to_string(h));
    p.set_env("PELORIN_SCALE", std::to_string(scale));
    p.write_file("control.ini", Ini({"EraseFlag=1", "PaletteMode=1", std::string("BoundFlag=") + bound}));
    std::string script;
    for (int i = 0; i < kTicks; i++)
        script += "wait 50\nshot " + p.path("t" + std::to_string(i) + ".png") + "\n";
    p.set_script(script + "key a\n");
    auto r = p.run({"/s"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "") << "a normal run says nothing";
    RunShots out{Load(p.path("desktop.png")), {}};
    for (int i = 0; i < kTicks; i++) out.ticks.push_back(Load(p.path("t" + std::to_string(i) + ".png")));
    return out;
}

struct BallMode {
    const char* name;
    const char* bound;
};

void PrintTo(const BallMode& m, std::ostream* os) { *os << m.name; }

class ScaledBall : public ::testing::TestWithParam<BallMode> {};

// Same start time, same logical screen: the ball is where it was, doubled,
// on every tick; it is a smooth disc; everything around it is the desktop
// picture, pixel for pixel (the box of all that differs is the ball's).
// Where the screen's edge cuts the ball, the cut through the smooth disc and
// the one through the coarse disc may differ by a device pixel.
TEST_P(ScaledBall, FollowsTheScaleOneBallTickByTick) {
    RunShots one = RunSaver(1, GetParam().bound), two = RunSaver(2, GetParam().bound);
    ASSERT_EQ(two.ticks.size(), one.ticks.size());
    bool moved = false;
    int whole = 0;
    Box previous;
    for (size_t i = 0; i < one.ticks.size(); i++) {
        ASSERT_TRUE(one.ticks[i].ok() && two.ticks[i].ok()) << i;
        const Box b1 = Changed(one.ticks[i], one.desktop), b2 = Changed(two.ticks[i], two.desktop);
        moved |= i > 0 && !(previous == b1);
        previous = b1;
        SCOPED_TRACE(testing::Message() << "tick " << i + 1 << ": " << b1 << " and " << b2);
        if (b1.empty()) { // off the screen, before a falling ball's relaunch
            EXPECT_TRUE(b2.empty());
            continue;
        }
        const Box want = Scaled(b1, 2);
        if (b1.width() == 64 && b1.height() == 64) {
            EXPECT_EQ(b2, want);
            whole++;
        } else {
            EXPECT_LE(std::abs(b2.left - want.left), 1);
            EXPECT_LE(std::abs(b2.top - want.top), 1);
            EXPECT_LE(std::abs(b2.right - want.right), 1);
            EXPECT_LE(std::abs(b2.bottom - want.bottom), 1);
        }
        const Shot& s = two.ticks[i];
        EXPECT_TRUE(HasMixedBlock(b2, [&](int x, int y) { return !(s.at(x, y) == two.desktop.at(x, y)); }));
    }
    EXPECT_TRUE(moved);
    EXPECT_GT(whole, kTicks / 2);
}

INSTANTIATE_TEST_SUITE_P(Modes, ScaledBall,
                         ::testing::Values(BallMode{"Falling", "1001"}, BallMode{"Billiard", "1002"}),
                         pelorin::test::NameFromPrint());

// Connected areas of one colour, as boxes in reading order, leaving out
// specks and the areas inside others (the insides of letters).
std::vector<Box> Areas(const Shot& s, Rgb colour, int min_pixels) {
    std::vector<char> seen(static_cast<size_t>(s.width) * s.height, 0);
    std::vector<Box> out;
    for (int y0 = 0; y0 < s.height; y0++)
        for (int x0 = 0; x0 < s.width; x0++) {
            if (seen[y0 * s.width + x0] || !(s.at(x0, y0) == colour)) continue;
            Box b{x0, y0, x0 + 1, y0 + 1};
            int count = 0;
            std::deque<std::pair<int, int>> todo{{x0, y0}};
            seen[y0 * s.width + x0] = 1;
            while (!todo.empty()) {
                auto [x, y] = todo.front();
                todo.pop_front();
                count++;
                b.left = std::min(b.left, x), b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1), b.bottom = std::max(b.bottom, y + 1);
                for (auto [nx, ny] : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}}) {
                    if (nx < 0 || ny < 0 || nx >= s.width || ny >= s.height) continue;
                    char& m = seen[ny * s.width + nx];
                    if (m || !(s.at(nx, ny) == colour)) continue;
                    m = 1;
                    todo.push_back({nx, ny});
                }
            }
            if (count >= min_pixels) out.push_back(b);
        }
    auto inside = [&](const Box& b) {
        for (const Box& o : out)
            if (!(o == b) && b.left >= o.left && b.right <= o.right && b.top >= o.top && b.bottom <= o.bottom)
                return true;
        return false;
    };
    std::vector<Box> outer;
    for (const Box& b : out)
        if (!inside(b)) outer.push_back(b);
    return outer;
}

// The screen once the script has run; kept for review under `keep` when given.
Shot ShowDialog(int scale, const std::vector<std::string>& args, const std::string& ini,
                const std::string& script, const char* keep = nullptr) {
    ProgramRun p;
    UsePlainDesktop(p);
    p.set_env("PELORIN_SCREEN", std::to_string(640 * scale) + "x" + std::to_string(480 * scale));
    p.set_env("PELORIN_SCALE", std::to_string(scale));
    if (!ini.empty()) p.write_file("control.ini", ini);
    p.set_script(script + "shot " + p.path("dialog.png") + "\nkey Escape\nwait 100\n");
    p.run(args);
    if (keep) Keep(p.path("dialog.png"), keep);
    return Load(p.path("dialog.png"));
}

// The black pixels inside a box.
Box InkIn(const Shot& s, const Box& area) {
    Box b{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; y++)
        for (int x = area.left; x < area.right; x++)
            if (s.at(x, y) == Rgb{0, 0, 0}) {
                b.left = std::min(b.left, x), b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1), b.bottom = std::max(b.bottom, y + 1);
            }
    return b;
}

// The configuration dialog at scale 2: the window and every grey face
// (buttons, the system-menu box, the emblem) at twice their places, and the
// labels drawn with glyphs twice as tall, not enlarged.
TEST(ScaledDialogs, ConfigurationDialogIsTwiceAsLargeAndSharp) {
    const Shot one = ShowDialog(1, {"/c"}, "", "wait 100\n");
    const Shot two = ShowDialog(2, {"/c"}, "", "wait 100\n", "dialog_configure_scale2.png");
    ASSERT_TRUE(one.ok() && two.ok());
    EXPECT_EQ(FindWindowOver(two, kTeal), Scaled(FindWindowOver(one, kTeal), 2));
    const Rgb face{192, 192, 192};
    const std::vector<Box> faces1 = Areas(one, face, 25), faces2 = Areas(two, face, 100);
    ASSERT_EQ(faces2.size(), faces1.size());
    ASSERT_GE(faces1.size(), 4u);
    for (size_t i = 0; i < faces1.size(); i++) EXPECT_EQ(faces2[i], Scaled(faces1[i], 2)) << faces1[i];

    // The Help button's label: its face is the one under the button's centre.
    const config_layout::Layout& l = config_layout::ConfigLayout();
    ASSERT_TRUE(l.ok);
    auto face_at = [](const std::vector<Box>& faces, Point p) {
        for (const Box& b : faces)
            if (p.x >= b.left && p.x < b.right && p.y >= b.top && p.y < b.bottom) return b;
        return Box{};
    };
    const Box help1 = face_at(faces1, l.help()), help2 = face_at(faces2, {2 * l.help().x, 2 * l.help().y});
    ASSERT_FALSE(help1.empty());
    const Box ink1 = InkIn(one, help1), ink2 = InkIn(two, help2);
    SCOPED_TRACE(testing::Message() << ink1 << " " << ink2);
    ASSERT_FALSE(ink1.empty());
    EXPECT_NEAR(ink2.height(), 2 * ink1.height(), 2);
    EXPECT_NEAR(ink2.width(), 2 * ink1.width(), 2);
    EXPECT_TRUE(HasMixedBlock(ink2, [&](int x, int y) { return two.at(x, y) == Rgb{0, 0, 0}; }));
}

// What the strokes of some ink are: the most common length of its runs
// along the rows (the upright strokes' width) and down the columns (the
// flat strokes' height), its pixel count and its box.
struct Strokes {
    int across = 0, down = 0, pixels = 0;
    Box box;
};

template <class Ink>
Strokes StrokesIn(const Box& area, Ink ink) {
    std::map<int, int> across, down;
    Strokes out;
    out.box = {area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; y++)
        for (int x = area.left, run = 0; x <= area.right; x++) {
            if (x < area.right && ink(x, y)) {
                run++, out.pixels++;
                out.box.left = std::min(out.box.left, x), out.box.top = std::min(out.box.top, y);
                out.box.right = std::max(out.box.right, x + 1),
                out.box.bottom = std::max(out.box.bottom, y + 1);
            } else if (run) {
                across[run]++, run = 0;
            }
        }
    for (int x = area.left; x < area.right; x++)
        for (int y = area.top, run = 0; y <= area.bottom; y++) {
            if (y < area.bottom && ink(x, y))
                run++;
            else if (run)
                down[run]++, run = 0;
        }
    out.across = MostCommon(across);
    out.down = MostCommon(down);
    return out;
}

// Text at scale 2 weighs what scale 1 shows, twice: the caption's title (in
// the system font) and a label's strokes are twice as wide and as tall, and
// take four times the ink, give or take the shapes drawn afresh.
TEST(ScaledDialogs, TextAtScaleTwoIsAsHeavyAsScaleOneDoubled) {
    const Shot one = ShowDialog(1, {"/c"}, "", "wait 100\n");
    const Shot two = ShowDialog(2, {"/c"}, "", "wait 100\n");
    ASSERT_TRUE(one.ok() && two.ok());
    const Box w1 = FindWindowOver(one, kTeal);
    const Box c1 = ClientOf(one, w1);
    ASSERT_FALSE(w1.empty() || c1.empty());
    // The caption right of its system-menu box, and the line of the erase box.
    const Box caption{c1.left + 22, w1.top + 4, c1.right, c1.top};
    const config_layout::Layout& l = config_layout::ConfigLayout();
    ASSERT_TRUE(l.ok);
    const Point erase = l.erase();
    const Box label{erase.x - 60, erase.y - 8, erase.x + 150, erase.y + 9};
    struct Text {
        const char* what;
        Box area;
        Rgb ink;
    };
    for (const Text& t : {Text{"caption", caption, kWhite}, Text{"label", label, Rgb{0, 0, 0}}}) {
        const Strokes s1 = StrokesIn(t.area, [&](int x, int y) { return one.at(x, y) == t.ink; });
        const Strokes s2 = StrokesIn(Scaled(t.area, 2), [&](int x, int y) { return two.at(x, y) == t.ink; });
        SCOPED_TRACE(testing::Message() << t.what << ": " << s1.box << " " << s2.box);
        ASSERT_GT(s1.pixels, 50);
        EXPECT_EQ(s2.across, 2 * s1.across);
        EXPECT_EQ(s2.down, 2 * s1.down);
        EXPECT_NEAR(s2.pixels, 4 * s1.pixels, 4 * s1.pixels / 8.0) << s1.pixels << " " << s2.pixels;
        EXPECT_NEAR(s2.box.left, 2 * s1.box.left, 2);
        EXPECT_NEAR(s2.box.right, 2 * s1.box.right, 2);
    }
    // The title is the system font's, 16 dots high (its ink no taller than the cell).
    const Strokes title = StrokesIn(caption, [&](int x, int y) { return one.at(x, y) == kWhite; });
    EXPECT_GE(title.box.height(), 11);
    EXPECT_LE(title.box.height(), 16);
}

// The prompt is centred on the logical screen: at scale 2, twice where it is at scale 1.
TEST(ScaledDialogs, PasswordPromptIsCentredInLogicalPixels) {
    const std::string ini = Ini({"PWProtected=1", "EraseFlag=1"}, &kStoredAbc);
    const std::string ask = "wait 200\nkey space\nwait 100\n";
    const Shot one = ShowDialog(1, {"/s"}, ini, ask), two = ShowDialog(2, {"/s"}, ini, ask);
    ASSERT_TRUE(one.ok() && two.ok());
    const Box b1 = FindWindowOver(one, kTeal);
    ASSERT_FALSE(b1.empty());
    EXPECT_EQ(FindWindowOver(two, kTeal), Scaled(b1, 2)) << b1;
}

struct MouseCase {
    const char* name;
    const char* moves; // device pixels, from a first move to 600, 400
    bool ends;
};

void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.name; }

class ScaledMouseRule : public ::testing::TestWithParam<MouseCase> {};

// At scale 2 the rule's 3 pixels are 6 device pixels.
TEST_P(ScaledMouseRule, CountsLogicalPixels) {
    const MouseCase& c = GetParam();
    ProgramRun p;
    p.set_env("PELORIN_SCREEN", "1280x960");
    p.set_env("PELORIN_SCALE", "2");
    p.set_script(std::string("wait 100\nmove 600 400\nwait 100\n") + c.moves + "wait 200\n");
    auto r = p.run({"/s"});
    EXPECT_EQ(r.exit_code, c.ends ? 0 : kRanOut) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Saver, ScaledMouseRule,
                         ::testing::Values(MouseCase{"SixRight", "move 606 400\n", false},
                                           MouseCase{"EightRight", "move 608 400\n", true},
                                           MouseCase{"SixDiagonal", "move 604 402\n", false},
                                           MouseCase{"EightDiagonal", "move 604 404\n", true},
                                           MouseCase{"SevenInsideTheLastPixel", "move 607 401\n", false},
                                           MouseCase{"SevenUpIntoTheFourth", "move 600 393\n", true}),
                         pelorin::test::NameFromPrint());

} // namespace
