// Message boxes: modal over a disabled owner, centred, text in lines, the
// icon asked for, the hook's message-box code, and IDOK.
#include "tests/support/dialog_fixture.h"

#include "platform/user/look.h"

namespace {

using namespace dialog_test;

// CodeHook is a plain function and cannot carry state of its own, so the codes it receives are
// kept here until TearDown empties the list.
std::vector<int16_t> g_codes;

// Returning 0 lets the message go on to the box. A nonzero answer would mark it as handled, and
// the Return key would never press OK.
LRESULT CodeHook(int16_t code, WPARAM, LPARAM) {
    g_codes.push_back(code);
    return 0;
}

LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

class MessageBoxTest : public DialogTest {
protected:
    void TearDown() override {
        UnhookWindowsHook(WH_MSGFILTER, CodeHook);
        g_codes.clear();
        DialogTest::TearDown();
    }
    // The box that is up now: the active window.
    static HWND box() { return GetActiveWindow(); }
    static std::vector<HWND> children() { return pelorin::user::dialog::controls_of(box()); }
};

TEST_F(MessageBoxTest, ItRunsOverADisabledOwnerAndAnswersOk) {
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "BoxOwner";
    RegisterClass(&wc);
    HWND owner = CreateWindowEx(0, "BoxOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 1, nullptr);
    SetWindowsHook(WH_MSGFILTER, CodeHook);
    then([owner] {
        EXPECT_NE(box(), owner);
        EXPECT_EQ(GetParent(box()), owner);
        EXPECT_FALSE(IsWindowEnabled(owner));
        char caption[32];
        GetWindowText(box(), caption, sizeof caption);
        EXPECT_STREQ(caption, "Title");
    });
    // Queued before the call, because MessageBox does not return until the box is answered; the
    // key follows the checking step, which needs the box still up.
    keys("Return");
    EXPECT_EQ(MessageBox(owner, "Text", "Title", MB_OK), IDOK);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    // The loop below would pass on an empty list, so a hook that was never called has to fail
    // here.
    ASSERT_FALSE(g_codes.empty());
    for (int16_t c : g_codes) EXPECT_EQ(c, MSGF_MESSAGEBOX);
}

TEST_F(MessageBoxTest, EscapeAndTheCloseCommandAlsoAnswerOk) {
    keys("Escape");
    EXPECT_EQ(MessageBox(0, "one", "", MB_OK), IDOK);
    then([] { PostMessage(box(), WM_SYSCOMMAND, SC_CLOSE, 0); });
    EXPECT_EQ(MessageBox(0, "two", "", MB_OK), IDOK);
}

TEST_F(MessageBoxTest, CentredWithItsLinesAndIcon) {
    then([] {
        RECT r;
        GetWindowRect(box(), &r);
        // 320 and 240 are the middle of 640 by 480. The tolerance allows for odd sizes: a width of
        // 201 from 219 to 420 has its middle at 319.5.
        EXPECT_NEAR((r.left + r.right) / 2.0, 320, 1);
        EXPECT_NEAR((r.top + r.bottom) / 2.0, 240, 1);
        std::vector<HWND> c = children();
        ASSERT_EQ(c.size(), 3u);
        EXPECT_EQ(static_cast<HICON>(SendMessage(c[0], STM_GETICON, 0, 0)), LoadIcon(0, IDI_HAND));
        // Three lines of text, one of them empty.
        RECT t;
        GetClientRect(c[1], &t);
        // The height is measured with the control's own font, so the check does not depend on a
        // fixed line height.
        int lh = pelorin::user::look::line_height(static_cast<HFONT>(SendMessage(c[1], WM_GETFONT, 0, 0)));
        EXPECT_EQ(t.bottom, 3 * lh);
        EXPECT_EQ(GetDlgCtrlID(c[2]), IDOK);
        EXPECT_EQ(GetFocus(), c[2]);
    });
    keys("space");
    EXPECT_EQ(MessageBox(0, "first line\n\nthird line", "caption", MB_ICONHAND), IDOK);
}

TEST_F(MessageBoxTest, NoBoxWithoutADisplay) {
    // No steps are queued here, since no box comes up to run them; 0 is the answer for failure,
    // distinct from IDOK.
    pelorin::remove_backend();
    EXPECT_EQ(MessageBox(0, "text", "caption", MB_OK), 0);
}

} // namespace
