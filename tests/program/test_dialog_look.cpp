// The dialogs as drawn: Windows 3.1's default colours for the caption, the
// frame, push buttons (the default one's heavier outline), greyed text of
// disabled controls, and a message box centred on the screen. The shots are
// kept for people to look at.
#include <gtest/gtest.h>

#include "config_layout.h"
#include "dialog_screen.h"
#include "harness.h"

using namespace dialog_screen;

namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kNavy{0, 0, 128};
constexpr Rgb kGrey{192, 192, 192};
constexpr Rgb kDarkGrey{128, 128, 128};

// The colours found in a box of the shot.
std::vector<Rgb> ColoursIn(const Shot& s, Box b) {
    std::vector<Rgb> out;
    for (int y = b.top; y < b.bottom; y++)
        for (int x = b.left; x < b.right; x++)
            if (std::find(out.begin(), out.end(), s.at(x, y)) == out.end()) out.push_back(s.at(x, y));
    return out;
}

bool Has(const std::vector<Rgb>& v, Rgb c) { return std::find(v.begin(), v.end(), c) != v.end(); }

// A control's box on the screen from its template rectangle.
Box ControlBox(const config_layout::Layout& l, int x, int y, int cx, int cy) {
    Box b;
    b.left = l.client.left + l.units.dx(x);
    b.top = l.client.top + l.units.dy(y);
    b.right = b.left + l.units.dx(cx);
    b.bottom = b.top + l.units.dy(cy);
    return b;
}

TEST(DialogLook, ConfigurationDialogInTheDefaultColours) {
    const config_layout::Layout& l = config_layout::ConfigLayout();
    ASSERT_TRUE(l.ok);
    ProgramRun p;
    UsePlainDesktop(p);
    p.set_script("wait 100\nshot " + p.path("d.png") + "\nkey Escape\n");
    ASSERT_EQ(p.run({"/c"}).exit_code, 1);
    Keep(p.path("d.png"), "dialog_configure.png");
    Shot s = Load(p.path("d.png"));
    ASSERT_TRUE(s.ok());
    // The active caption is navy, and so is the modal frame's band.
    int midY = (l.window.top + l.window.bottom) / 2;
    EXPECT_EQ(s.at(l.window.left + 2, midY), kNavy);
    EXPECT_EQ(s.at(l.window.left, midY), kBlack);
    EXPECT_EQ(s.at(l.client.left + 30, l.client.top - 4), kNavy);
    // The client area is the window colour, white.
    EXPECT_EQ(s.at(l.client.left + 2, l.client.top + l.client.height() / 2), kWhite);

    // Push buttons: grey faces, black outlines; OK, the default, has a second black line.
    Box ok = ControlBox(l, 145, 140, 40, 14), cancel = ControlBox(l, 100, 140, 40, 14);
    int okMid = (ok.top + ok.bottom) / 2;
    EXPECT_EQ(s.at(ok.left, okMid), kBlack);
    EXPECT_EQ(s.at(ok.left + 1, okMid), kBlack);
    EXPECT_EQ(s.at(cancel.left, okMid), kBlack);
    EXPECT_EQ(s.at(cancel.left + 1, okMid), kWhite);
    EXPECT_TRUE(Has(ColoursIn(s, cancel), kGrey));
    EXPECT_TRUE(Has(ColoursIn(s, cancel), kDarkGrey));

    // Button 109 is disabled without protection: its text is grey, with no black inside the face.
    Box set = ControlBox(l, 85, 115, 93, 15);
    Box face{set.left + 3, set.top + 3, set.right - 3, set.bottom - 3};
    std::vector<Rgb> inside = ColoursIn(s, face);
    EXPECT_TRUE(Has(inside, kDarkGrey));
    EXPECT_FALSE(Has(inside, kBlack));
}

TEST(DialogLook, MessageBoxIsCentredOverTheScreen) {
    ProgramRun p;
    UsePlainDesktop(p);
    p.set_env("PELORIN_HELP_VIEWER", p.path("no-such-viewer"));
    p.set_script("wait 100\nkey F1\nwait 100\nshot " + p.path("box.png") +
                 "\nkey Return\nkey Escape\nwait 100\n");
    auto r = p.run({"/c"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    Keep(p.path("box.png"), "dialog_message_box.png");
    Shot after = Load(p.path("box.png"));
    ASSERT_TRUE(after.ok());
    // Only the active window is navy, caption and frame: the box, not the dialog behind it.
    Box box{after.width, after.height, 0, 0};
    for (int y = 0; y < after.height; y++)
        for (int x = 0; x < after.width; x++)
            if (after.at(x, y) == kNavy) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    ASSERT_FALSE(box.empty());
    // The navy band lies one pixel inside the black outline.
    EXPECT_NEAR((box.left + box.right) / 2.0, after.width / 2.0, 1) << box;
    EXPECT_NEAR((box.top + box.bottom) / 2.0, after.height / 2.0, 1) << box;
    EXPECT_EQ(after.at(box.left - 1, (box.top + box.bottom) / 2), kBlack);
}

Rgb Inverted(Rgb c) { return {255 - c.r, 255 - c.g, 255 - c.b}; }

// A caption drag shows a grey outline, the window's size and its border's
// width, XORed on every other pixel, and leaves the window where it is;
// Escape takes the outline away and the screen is as it was, pixel for pixel.
TEST(DialogLook, MovingShowsAnOutlineAndEscapeLeavesTheScreenAsItWas) {
    const config_layout::Layout& l = config_layout::ConfigLayout();
    ASSERT_TRUE(l.ok);
    ProgramRun p;
    UsePlainDesktop(p);
    const int hx = l.window.left + 160, hy = l.client.top - 8; // on the caption
    const int dx = 90, dy = 60;
    p.set_script("wait 100\nshot " + p.path("before.png") + "\nmove " + std::to_string(hx) + " " +
                 std::to_string(hy) + "\ndown left\nmove " + std::to_string(hx + dx / 2) + " " +
                 std::to_string(hy + dy / 2) + "\nmove " + std::to_string(hx + dx) + " " +
                 std::to_string(hy + dy) + "\nwait 100\nshot " + p.path("drag.png") +
                 "\nkey Escape\nwait 100\nshot " + p.path("after.png") + "\nup left\nkey Escape\nwait 100\n");
    ASSERT_EQ(p.run({"/c"}).exit_code, 1);
    Keep(p.path("drag.png"), "dialog_move_outline.png");
    Shot before = Load(p.path("before.png")), drag = Load(p.path("drag.png")),
         after = Load(p.path("after.png"));
    ASSERT_TRUE(before.ok() && drag.ok() && after.ok());
    const Box w = l.window;
    const Box to{w.left + dx, w.top + dy, w.right + dx, w.bottom + dy};
    const int border = l.client.left - w.left;
    ASSERT_GT(border, 0);
    int outline = 0, other = 0;
    for (int y = 0; y < drag.height; y++)
        for (int x = 0; x < drag.width; x++) {
            const bool in = x >= to.left && x < to.right && y >= to.top && y < to.bottom;
            const bool core = x >= to.left + border && x < to.right - border && y >= to.top + border &&
                              y < to.bottom - border;
            const Rgb want = in && !core && (x + y) % 2 == 0 ? Inverted(before.at(x, y)) : before.at(x, y);
            if (drag.at(x, y) == want)
                outline += in && !core;
            else
                other++;
        }
    EXPECT_EQ(other, 0) << "pixels that are neither the screen before nor its outline";
    EXPECT_GT(outline, 1000);
    EXPECT_TRUE(after.rgb == before.rgb) << "the outline left something behind, or the window moved";
}

TEST(DialogLook, PasswordDialogsAreKeptForReview) {
    {
        ProgramRun p;
        UsePlainDesktop(p);
        p.write_file("control.ini", Ini({"PWProtected=1"}));
        p.set_script("wait 100\nkey alt+s\nwait 100\ntype ab\nshot " + p.path("c.png") +
                     "\nkey Escape\nkey Escape\nwait 100\n");
        EXPECT_EQ(p.run({"/c"}).exit_code, 1);
        Keep(p.path("c.png"), "dialog_change_password.png");
    }
    {
        ProgramRun p;
        p.write_file("control.ini", Ini({"PWProtected=1"}, &kStoredAbc));
        p.set_script("wait 200\nkey space\nwait 100\ntype xy\nshot " + p.path("p.png") +
                     "\nkey Return\nwait 100\nshot " + p.path("n.png") +
                     "\nkey Return\nwait 100\nkey space\nwait 100\ntype abc\nkey Return\nwait 100\n");
        EXPECT_EQ(p.run({"/s"}).exit_code, 0);
        Keep(p.path("p.png"), "dialog_password_prompt.png");
        Keep(p.path("n.png"), "dialog_wrong_password.png");
        Shot prompt = Load(p.path("p.png")), notice = Load(p.path("n.png"));
        ASSERT_TRUE(prompt.ok() && notice.ok());
        EXPECT_FALSE(prompt.rgb == notice.rgb);
    }
}

} // namespace
