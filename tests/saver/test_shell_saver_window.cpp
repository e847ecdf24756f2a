// The saver window's default handling, driven message by message.
#include <cstdlib>
#include <fstream>

#include "platform/kernel/ime.h"
#include "res/scr.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/saver_window.h"

namespace {

LRESULT TestSaverProc(HWND h, UINT m, WPARAM w, LPARAM l) { return SaverDefaultProc(h, m, w, l); }

class SaverWindowTest : public pelorin::testing::HeadlessPlatform {
protected:
    HWND make_window() {
        HWND h = pelorin::testing::open_saver_window(TestSaverProc, "TestSaverClass");
        LoadSaverStrings();
        return h;
    }
    void check_nudges(int scale, pelorin::Size screen);
};

struct NudgeCase {
    int16_t x, y;
    int16_t after_x, after_y;
};

// The close attempt that a press starts leaves the module's state changed, so
// it runs in a child process of its own.
TEST_F(SaverWindowTest, ButtonPressNudgesTheCursorUpAndSideways) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            check_nudges(1, {640, 480});
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// At scale 2 the nudge moves by logical pixels, and the device pixels left
// over at the right and bottom count as the last logical column and row.
TEST_F(SaverWindowTest, ButtonPressNudgesByLogicalPixelsAtScaleTwo) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            check_nudges(2, {1281, 961});
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

void SaverWindowTest::check_nudges(int scale, pelorin::Size screen) {
    start(pelorin::Format::Direct, screen, "# nothing\n", scale);
    HWND h = make_window();
    ASSERT_TRUE(h);
    // 640 x 480 logical: the right edge is x 639, the bottom edge y 479.
    for (NudgeCase c :
         {NudgeCase{320, 240, 321, 239}, NudgeCase{639, 240, 639, 239}, NudgeCase{320, 479, 321, 478},
          NudgeCase{639, 479, 638, 478}, NudgeCase{320, 0, 321, 0}, NudgeCase{0, 0, 1, 0}}) {
        for (UINT msg : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN}) {
            SetCursorPos(c.x, c.y);
            SendMessage(h, msg, 0, 0);
            POINT p;
            GetCursorPos(&p);
            EXPECT_EQ(p.x, c.after_x) << c.x << "," << c.y;
            EXPECT_EQ(p.y, c.after_y) << c.x << "," << c.y;
            const pelorin::Point device = headless().cursor_pos();
            EXPECT_EQ(device, (pelorin::Point{c.after_x * scale, c.after_y * scale}));
        }
    }
}

TEST_F(SaverWindowTest, InputMethodIsRestoredOnlyWhenItHadBeenOn) {
    start();
    for (bool before : {false, true}) {
        pelorin::kernel::set_ime_enabled(before);
        HWND h = make_window();
        ASSERT_TRUE(h);
        EXPECT_FALSE(pelorin::kernel::ime_enabled());
        DestroyWindow(h);
        EXPECT_EQ(pelorin::kernel::ime_enabled(), before);
    }
}

// Over the saver the pointer shows nothing; while a modal prompt has the
// saver disabled, the platform's default shows the arrow over it.
TEST_F(SaverWindowTest, ThePointerIsHiddenOverTheSaverAndTheArrowWhileItWaitsForAPrompt) {
    start();
    HWND h = make_window();
    ASSERT_TRUE(h);
    SendMessage(h, WM_SETCURSOR, h, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(headless().cursor(), pelorin::backend::PointerShape::Hidden);
    SendMessage(h, WM_SETCURSOR, h, MAKELPARAM(static_cast<WORD>(HTERROR), WM_MOUSEMOVE));
    EXPECT_EQ(headless().cursor(), pelorin::backend::PointerShape::Arrow);
}

TEST_F(SaverWindowTest, ScreenSaveAndCloseCommandsAreIgnored) {
    start();
    HWND h = make_window();
    ASSERT_TRUE(h);
    EXPECT_EQ(SendMessage(h, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_EQ(SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_TRUE(IsWindow(h));
    // A command with extra low bits is not SC_CLOSE as a whole word.
    SendMessage(h, WM_SYSCOMMAND, SC_CLOSE | 1, 0);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(SaverWindowTest, RefusesToLookInactiveWhileNoUnlockRuns) {
    start();
    HWND h = make_window();
    ASSERT_TRUE(h);
    EXPECT_EQ(SendMessage(h, WM_NCACTIVATE, FALSE, 0), 0);
    EXPECT_NE(SendMessage(h, WM_NCACTIVATE, TRUE, 0), 0);
}

} // namespace
