// The headless backend: its clock and scripted input, the cursor, the
// composed screen, what presents are recorded, and the settings it refuses.
#include <gtest/gtest.h>

#include "platform/backend/headless/png.h"
#include "tests/support/headless_fixture.h"

using namespace pelorin;
using namespace pelorin::backend;
using headless_test::HeadlessTest;

namespace {

using Kind = RawEvent::Kind;

// Waits without a deadline, so the call is expected to give an event. The check does not stop the
// test: on failure the caller gets a default event and its own checks go on.
RawEvent next(Backend& b) {
    RawEvent e;
    EXPECT_TRUE(b.next_event(std::nullopt, e));
    return e;
}

} // namespace

// A long wait in the script must not swallow timers. next_event returns false each time the
// deadline comes first, and returns true with the event once the wait is over.
TEST_F(HeadlessTest, WaitDeliversEveryTimerDeadlineWithinIt) {
    options_.start_time = 1'000'000;
    auto b = make("wait 1000\nmove 3 4\nwait 30\nmove 5 5\n");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->now_ms(), 0u);
    uint64_t deadline = 50; // a 50 ms timer
    int deadline_returns = 0;
    RawEvent e;
    // The deadlines 50, 100 and so on up to 1000 are all returned, which makes 20. The last one
    // falls on the very end of the wait and still comes before the motion event.
    while (!b->next_event(deadline, e)) {
        ASSERT_EQ(b->now_ms(), deadline);
        ++deadline_returns;
        deadline += 50;
        // Keeps a backend that only ever reports deadlines from looping for good.
        ASSERT_LE(deadline_returns, 21);
    }
    EXPECT_EQ(deadline_returns, 20);
    EXPECT_EQ(b->now_ms(), 1000u);
    // The start time plus one whole second of virtual time.
    EXPECT_EQ(b->wall_seconds(), 1'000'001);
    EXPECT_EQ(e.kind, Kind::Motion);
    EXPECT_EQ(e.pos, (Point{3, 4}));
    // A deadline past the wait's end leaves the clock at the end.
    ASSERT_TRUE(b->next_event(deadline, e));
    // The deadline is 1050 by now, but the second wait ends at 1000 + 30, and the event wins.
    EXPECT_EQ(b->now_ms(), 1030u);
    EXPECT_EQ(e.pos, (Point{5, 5}));
}

TEST_F(HeadlessTest, WaitWithoutDeadlineRunsToItsEnd) {
    auto b = make("wait 2500\nmove 1 1\n");
    ASSERT_TRUE(b);
    // Read before any event is taken, because the wait moves the wall clock as well.
    const int64_t start = b->wall_seconds();
    EXPECT_EQ(next(*b).kind, Kind::Motion);
    EXPECT_EQ(b->now_ms(), 2500u);
    // Wall time counts whole seconds, so 2500 ms add 2.
    EXPECT_EQ(b->wall_seconds(), start + 2);
}

// One command can give several events. A click with a position is a motion, a press and a release;
// 700 -3 lies off the screen and is pulled to (639, 0). Later button commands without a position
// keep that point.
TEST_F(HeadlessTest, CommandsBecomeEventsInOrder) {
    auto b = make("click left 700 -3\n"
                  "down right\n"
                  "up right\n"
                  "pause 1\n"
                  "key ctrl+Escape\n"
                  "type Hi\n"
                  "key alt+s\n");
    ASSERT_TRUE(b);
    // Modifiers go down as keys first and up last; mods: the state after
    // each key event (s shift, c ctrl, a alt).
    const struct {
        // The key rows leave pos and button at their defaults and the pointer rows leave the key
        // fields empty. The loop compares just the group that fits the kind, so these fillers are
        // never checked.
        Kind kind;
        Point pos;
        Button button;
        uint16_t vk;
        const char* text;
        const char* mods;
    } expected[] = {
        {Kind::Motion, {639, 0}, Button::Left, 0, "", ""},
        {Kind::ButtonDown, {639, 0}, Button::Left, 0, "", ""},
        {Kind::ButtonUp, {639, 0}, Button::Left, 0, "", ""},
        {Kind::ButtonDown, {639, 0}, Button::Right, 0, "", ""},
        {Kind::ButtonUp, {639, 0}, Button::Right, 0, "", ""},
        {Kind::KeyDown, {}, {}, 0x11, "", "c"},
        {Kind::KeyDown, {}, {}, 0x1B, "", "c"},
        {Kind::KeyUp, {}, {}, 0x1B, "", "c"},
        {Kind::KeyUp, {}, {}, 0x11, "", ""},
        {Kind::KeyDown, {}, {}, 0x10, "", "s"},
        {Kind::KeyDown, {}, {}, 0x48, "H", "s"},
        {Kind::KeyUp, {}, {}, 0x48, "H", "s"},
        {Kind::KeyUp, {}, {}, 0x10, "", ""},
        {Kind::KeyDown, {}, {}, 0x49, "i", ""},
        {Kind::KeyUp, {}, {}, 0x49, "i", ""},
        {Kind::KeyDown, {}, {}, 0x12, "", "a"},
        {Kind::KeyDown, {}, {}, 0x53, "", "a"},
        {Kind::KeyUp, {}, {}, 0x53, "", "a"},
        {Kind::KeyUp, {}, {}, 0x12, "", "a"},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const RawEvent e = next(*b);
        const auto& x = expected[i];
        EXPECT_EQ(e.kind, x.kind) << i;
        // Keys and pointer events fill different parts of RawEvent. The typed text is expected on
        // the release as well as on the press, as the rows for H and i show.
        if (x.kind == Kind::KeyDown || x.kind == Kind::KeyUp) {
            EXPECT_EQ(e.key.vk, x.vk) << i;
            EXPECT_STREQ(e.key.text, x.text) << i;
            // Built in the fixed order s, c, a, which strings in the table must follow.
            std::string mods =
                std::string(e.key.shift ? "s" : "") + (e.key.ctrl ? "c" : "") + (e.key.alt ? "a" : "");
            EXPECT_EQ(mods, x.mods) << i;
        } else {
            EXPECT_EQ(e.pos, x.pos) << i;
            EXPECT_EQ(e.button, x.button) << i;
        }
    }
    EXPECT_EQ(b->now_ms(), 0u); // pause stands the virtual clock still
}

// Each axis is clamped on its own to 0 up to size - 1. On a 200x100 screen {-10, 9999} lands on
// {0, 99}, and {200, 100}, one past the corner, lands on {199, 99}.
TEST_F(HeadlessTest, CursorStartsCentredAndStaysOnScreen) {
    options_.screen = {200, 100};
    auto b = make("");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->cursor_pos(), (Point{100, 50}));
    const struct {
        Point to, lands;
    } cases[] = {{{-10, 9999}, {0, 99}}, {{200, 100}, {199, 99}}, {{5, 6}, {5, 6}}, {{199, -1}, {199, 0}}};
    for (const auto& c : cases) {
        b->warp_cursor(c.to);
        EXPECT_EQ(b->cursor_pos(), c.lands);
    }
    EXPECT_EQ(as_headless(b.get())->cursor(), PointerShape::Arrow);
    b->set_cursor(PointerShape::Hidden);
    EXPECT_EQ(as_headless(b.get())->cursor(), PointerShape::Hidden);
}

TEST_F(HeadlessTest, ScriptRunningOutEndsTheProgram) {
    auto b = make("move 1 1\n");
    ASSERT_TRUE(b);
    // Uses up the script's only event, so that the next request finds nothing left.
    EXPECT_EQ(next(*b).kind, Kind::Motion);
    // The statement runs in a child process, so its exit does not end the test run. The exit code
    // must be 124 and the message must appear on stderr.
    EXPECT_EXIT(
        {
            RawEvent e;
            b->next_event(std::nullopt, e);
        },
        ::testing::ExitedWithCode(124), "the input script ran out");
}

TEST_F(HeadlessTest, WindowsComposeInStackOrder) {
    options_.screen = {64, 48};
    auto b = make("");
    ASSERT_TRUE(b);
    HeadlessBackend& h = *as_headless(b.get());
    // A copy of the bare desktop, kept to compare against after windows cover it.
    const Surface desktop = h.composed_screen();
    // Asks the display for the pixel values, so the test holds whatever colour format the fixture
    // set up.
    const uint32_t red = gdi::display().nearest({255, 0, 0});
    const uint32_t blue = gdi::display().nearest({0, 0, 255});

    TopLevelAttributes attributes;
    attributes.rect = {10, 10, 30, 30};
    auto a = b->create_toplevel(attributes);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->surface().size(), (Size{20, 20}));
    EXPECT_TRUE(a->surface().tracks_dirty());
    // It starts with what was beneath it.
    int differing = 0;
    // Surface coordinates start at the window's corner, so (x, y) is (x + 10, y + 10) on the
    // screen.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) differing += a->surface().get(x, y) != desktop.get(x + 10, y + 10);
    EXPECT_EQ(differing, 0);
    a->surface().fill(a->surface().bounds(), red);

    attributes.rect = {20, 20, 40, 40};
    TopLevel* stack[2] = {a.get(), nullptr};
    // Only the first slot is passed, as the second is still null. The red window is stacked before
    // the next one is created, since that one starts with the pixels of what lies beneath it.
    b->restack({stack, 1});
    auto c = b->create_toplevel(attributes); // sees the red window beneath it
    // Its (0, 0) is screen (20, 20), inside the red window that ends at 30. Its (15, 15) is screen
    // (35, 35), beyond it.
    EXPECT_EQ(c->surface().get(0, 0), red);
    EXPECT_EQ(c->surface().get(15, 15), desktop.get(35, 35));
    c->surface().fill(c->surface().bounds(), blue);

    stack[1] = c.get();
    b->restack(stack);
    // The stack runs from bottom to top. (25, 25) lies in both windows and shows the later one,
    // (15, 15) lies in the red one alone and (5, 5) in neither.
    EXPECT_EQ(h.composed_screen().get(25, 25), blue);
    EXPECT_EQ(h.composed_screen().get(15, 15), red);
    EXPECT_EQ(h.composed_screen().get(5, 5), desktop.get(5, 5));
    std::swap(stack[0], stack[1]);
    b->restack(stack);
    EXPECT_EQ(h.composed_screen().get(25, 25), red);

    // Hiding uncovers the blue window without another restack.
    a->set_visible(false);
    EXPECT_EQ(h.composed_screen().get(25, 25), blue);
    a->set_visible(true);
    // The size stays 20x20 and the pixels travel with the window, so (5, 5) turns red without
    // being drawn again.
    a->move({0, 0, 20, 20});
    EXPECT_EQ(h.composed_screen().get(5, 5), red);

    c.reset(); // a destroyed window leaves the stack
    EXPECT_EQ(h.composed_screen().get(35, 35), desktop.get(35, 35));
}

// Rectangles are clipped to the window's 20x20 surface before they are counted, and those left
// empty are not counted at all.
TEST_F(HeadlessTest, PresentsAreCountedClippedToTheSurface) {
    auto b = make("");
    ASSERT_TRUE(b);
    HeadlessBackend& h = *as_headless(b.get());
    TopLevelAttributes attributes;
    attributes.rect = {100, 100, 120, 120};
    auto w = b->create_toplevel(attributes);
    // Gives 25 pixels, then 400 for the one that covers the whole surface, then nothing for the
    // one outside. Overlaps are not merged, so this present counts 425 pixels in 2 rectangles.
    const Rect first[] = {{0, 0, 5, 5}, {-5, -5, 100, 100}, {30, 30, 40, 40}};
    w->present(first);
    const Rect second[] = {{1, 1, 3, 2}};
    w->present(second);
    const PresentStats& s = h.present_stats();
    EXPECT_EQ(s.presents, 2u);
    EXPECT_EQ(s.rects, 3u);
    EXPECT_EQ(s.pixels, 25u + 400u + 2u);
    // The largest single present, not the running total of 427.
    EXPECT_EQ(s.max_pixels, 425u);
    EXPECT_EQ(s.last_target, w.get());
    // The last_ fields describe the latest present alone, here one 2x1 rectangle.
    ASSERT_EQ(s.last_rects.size(), 1u);
    EXPECT_EQ(s.last_rects[0], (Rect{1, 1, 3, 2}));
    EXPECT_EQ(s.last_pixels, 2u);
    h.reset_present_stats();
    EXPECT_EQ(h.present_stats().presents, 0u);
    EXPECT_TRUE(h.present_stats().last_rects.empty());
}

// Each case spoils one setting and leaves the others usable, so the message can come only from
// that one.
TEST_F(HeadlessTest, BadSettingsAreRefusedByName) {
    const std::string bad_png = write_file("bad.png", "not a picture");
    const std::string script = write_file("bad.scr", "wait 10\njump\n");
    // The screen cases lie just outside the limits, at 0 and 8193. A missing file and a directory
    // are told apart by the system's own error text.
    const struct {
        Size screen;
        std::string desktop, script, error;
    } cases[] = {
        {{0, 480}, "", "", "PELORIN_SCREEN: 0x480 is not between 1x1 and 8192x8192"},
        {{8193, 10}, "", "", "PELORIN_SCREEN: 8193x10 is not between 1x1 and 8192x8192"},
        {{640, 480}, bad_png, "", "PELORIN_DESKTOP: cannot read '" + bad_png + "' as a PNG picture"},
        {{640, 480},
         "",
         dir_.string() + "/none.scr",
         "PELORIN_SCRIPT: cannot read '" + dir_.string() + "/none.scr': No such file or directory"},
        {{640, 480},
         "",
         dir_.string(),
         "PELORIN_SCRIPT: cannot read '" + dir_.string() + "': Is a directory"},
        {{640, 480}, "", script, "PELORIN_SCRIPT line 2: unknown command 'jump'"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so no bad value leaks into the next.
        Options o = options_;
        o.screen = c.screen;
        o.desktop_png = c.desktop;
        o.script_path = c.script;
        std::string error;
        EXPECT_FALSE(make_headless_backend(o, gdi::display(), error)) << c.error;
        // The whole text is compared, so rewording a message means changing this table too.
        EXPECT_EQ(error, c.error);
    }
}

// Both ends of the accepted range. The wide screen reaches the 8192 limit in one direction only,
// which keeps it to 16,384 pixels.
TEST_F(HeadlessTest, SmallestAndLargestScreensWork) {
    for (Size s : {Size{1, 1}, Size{8192, 2}}) {
        options_.screen = s;
        auto b = make("");
        ASSERT_TRUE(b);
        EXPECT_EQ(b->screen_size(), s);
        EXPECT_EQ(as_headless(b.get())->composed_screen().size(), s);
    }
}

TEST_F(HeadlessTest, InstanceKeyIsTheWindowsDirectory) {
    auto b = make("");
    ASSERT_TRUE(b);
    // The key is the directory's path as it stands, neither shortened nor hashed.
    EXPECT_EQ(b->instance_key(), dir_.string());
}
