// The password prompt over the running saver, moved by its caption and
// through its system menu: the ball goes on behind it, and what the prompt
// uncovers shows the saver again.
#include <gtest/gtest.h>

#include <string>

#include "dialog_screen.h"
#include "harness.h"

using namespace dialog_screen;

namespace {

const std::string kAsk = "wait 200\nkey space\nwait 100\n";

bool IsWhite(const Shot& s, int x, int y) { return s.at(x, y) == kWhite; }

Box PromptIn(const Shot& s) {
    return FindWindow(s, [&](int x, int y) { return IsWhite(s, x, y); });
}

int Differing(const Shot& a, const Shot& b, const Box& outside) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!(x >= outside.left && x < outside.right && y >= outside.top && y < outside.bottom))
                n += !(a.at(x, y) == b.at(x, y));
    return n;
}

TEST(PromptMoves, DraggedByItsCaptionOverTheRunningSaver) {
    ProgramRun p;
    p.write_file("control.ini", Ini({"PWProtected=1", "BoundFlag=1002"}, &kStoredAbc));
    // The prompt is centred: its caption runs along y = 137 on a 640 x 480 screen.
    p.set_script(kAsk + "shot " + p.path("before.png") +
                 "\nmove 330 137\ndown left\nmove 300 120\nmove 230 60\nup left\nwait 100\nshot " +
                 p.path("moved.png") + "\nwait 400\nshot " + p.path("later.png") +
                 "\ntype abc\nkey Return\nwait 200\n");
    auto r = p.run({"/s"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    Shot before = Load(p.path("before.png")), moved = Load(p.path("moved.png")),
         later = Load(p.path("later.png"));
    ASSERT_TRUE(before.ok() && moved.ok() && later.ok());
    Box was = PromptIn(before), now = PromptIn(moved);
    ASSERT_FALSE(was.empty() || now.empty());
    EXPECT_EQ(now.left, was.left - 100) << was << " " << now;
    EXPECT_EQ(now.top, was.top - 77) << was << " " << now;
    // Where the prompt was and is no longer, the saver shows: black and at
    // most a ball, never the prompt's white.
    int white = 0;
    for (int y = was.top; y < was.bottom; ++y)
        for (int x = was.left; x < was.right; ++x)
            if (!(x >= now.left && x < now.right + 8 && y >= now.top && y < now.bottom + 8))
                white += IsWhite(moved, x, y);
    EXPECT_LT(white, 64 * 64 / 4) << "the prompt's old place still shows it";
    EXPECT_GT(Differing(moved, later, {now.left - 8, now.top - 30, now.right + 8, now.bottom + 8}), 0)
        << "the ball stood still behind the moved prompt";
    Keep(p.path("moved.png"), "password_prompt_moved.png");
}

bool InRing(const Box& r, int width, int x, int y) {
    const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    const bool core =
        x >= r.left + width && x < r.right - width && y >= r.top + width && y < r.bottom - width;
    return inside && !core;
}

bool Inside(const Box& b, int x, int y) { return x >= b.left && x < b.right && y >= b.top && y < b.bottom; }

// While the caption is held the prompt stays and a grey outline moves over
// the saver, the ball going on behind it; Escape takes it away and leaves
// nothing of it.
TEST(PromptMoves, TheOutlineMovesOverTheRunningSaverAndLeavesNothing) {
    ProgramRun p;
    p.write_file("control.ini", Ini({"PWProtected=1", "BoundFlag=1002"}, &kStoredAbc));
    p.set_script(kAsk + "shot " + p.path("before.png") +
                 "\nmove 330 137\ndown left\nmove 300 120\nmove 230 60\nwait 100\nshot " + p.path("d1.png") +
                 "\nwait 400\nshot " + p.path("d2.png") + "\nkey Escape\nwait 100\nshot " +
                 p.path("after.png") + "\nup left\ntype abc\nkey Return\nwait 200\n");
    auto r = p.run({"/s"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    Shot before = Load(p.path("before.png")), d1 = Load(p.path("d1.png")), d2 = Load(p.path("d2.png")),
         after = Load(p.path("after.png"));
    ASSERT_TRUE(before.ok() && d1.ok() && d2.ok() && after.ok());
    const Box was = PromptIn(before);
    ASSERT_FALSE(was.empty());
    EXPECT_EQ(PromptIn(after), was);
    // The window's box (its frame a few pixels outside the white client) moved by -100, -77.
    const Box ring{was.left - 8 - 100, was.top - 30 - 77, was.right + 8 - 100, was.bottom + 8 - 77};
    // The prompt's lower part, which the outline does not cross, is where it was.
    int moved = 0;
    for (int y = ring.bottom; y < was.bottom; ++y)
        for (int x = was.left; x < was.right; ++x) moved += !(d1.at(x, y) == before.at(x, y));
    EXPECT_EQ(moved, 0) << "the prompt itself moved with the outline";
    auto white_in_ring = [&](const Shot& s) {
        int n = 0;
        for (int y = std::max(0, ring.top); y < ring.bottom; ++y)
            for (int x = std::max(0, ring.left); x < ring.right; ++x)
                if (InRing(ring, 16, x, y) && !Inside(was, x, y)) n += IsWhite(s, x, y);
        return n;
    };
    EXPECT_GT(white_in_ring(d1), 300) << "no outline over the black saver";
    EXPECT_LT(white_in_ring(after), 40) << "the outline left pixels behind";
    EXPECT_GT(Differing(d1, d2, was), 0) << "the ball stood still behind the outline";
    Keep(p.path("d1.png"), "password_prompt_outline.png");
}

TEST(PromptMoves, TheSystemMenuShowsCloseGreyedAndMovesByTheKeys) {
    ProgramRun p;
    p.write_file("control.ini", Ini({"PWProtected=1"}, &kStoredAbc));
    p.set_script(kAsk + "shot " + p.path("before.png") + "\nkey alt+space\nwait 100\nshot " +
                 p.path("menu.png") + "\nkey m\nkey Right\nkey Right\nkey Down\nkey Return\nwait 100\nshot " +
                 p.path("moved.png") + "\ntype abc\nkey Return\nwait 200\n");
    auto r = p.run({"/s"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    Shot before = Load(p.path("before.png")), menu = Load(p.path("menu.png")),
         moved = Load(p.path("moved.png"));
    ASSERT_TRUE(before.ok() && menu.ok() && moved.ok());
    Box was = PromptIn(before), now = PromptIn(moved);
    EXPECT_EQ(now.left, was.left + 16) << was << " " << now;
    EXPECT_EQ(now.top, was.top + 8) << was << " " << now;
    // Under the box: the menu's lines, Close among them in grey ink.
    int grey = 0;
    for (int y = was.top; y < was.top + 70; ++y)
        for (int x = was.left - 4; x < was.left + 100; ++x) grey += menu.at(x, y) == Rgb{128, 128, 128};
    EXPECT_GT(grey, 30) << "no greyed command under the box";
    Keep(p.path("menu.png"), "password_prompt_menu.png");
}

} // namespace
