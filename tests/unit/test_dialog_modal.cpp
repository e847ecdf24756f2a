// Modal dialogs: the owner, the message-filter hook, the ends of the loop,
// WM_INITDIALOG's focus, the Close command and the system keys.
#include "tests/support/dialog_fixture.h"

#include "platform/user/window.h"
#include "tests/support/param_names.h"

namespace {

using namespace dialog_test;

LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

HWND make_popup(const char* title, int x) {
    // The class is registered once for the process, since a second registration under the same
    // name would fail. A failed attempt leaves the flag false, and the next call tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "DialogTestPopup";
        registered = RegisterClass(&wc);
    }
    return CreateWindowEx(0, "DialogTestPopup", title, WS_POPUP | WS_CAPTION | WS_VISIBLE,
                          static_cast<int16_t>(x), 300, 200, 100, 0, 0, 1, nullptr);
}

// Pairs of hook code and message number in the order the hook saw them. Like g_eat_escape, it is
// global because the hook is a plain function, and TearDown resets both.
std::vector<std::pair<int16_t, UINT>> g_hooked;
bool g_eat_escape = false;

LRESULT RecordingHook(int16_t code, WPARAM, LPARAM lParam) {
    // For WH_MSGFILTER, lParam points to the MSG just taken from the queue.
    const MSG* m = reinterpret_cast<const MSG*>(lParam);
    g_hooked.emplace_back(code, m->message);
    // Nonzero tells the dialog's loop that the message was dealt with, so it goes no further. That
    // happens for Escape going down while the flag is up; other messages pass with 0.
    return g_eat_escape && m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE;
}

class DialogModal : public DialogTest {
protected:
    // An ASSERT that fails inside a step leaves the step before it can lower g_eat_escape, so the
    // flag is reset here as well to keep later tests from losing their Escape.
    void TearDown() override {
        UnhookWindowsHook(WH_MSGFILTER, RecordingHook);
        g_hooked.clear();
        g_eat_escape = false;
        DialogTest::TearDown();
    }
};

TEST_F(DialogModal, TheOwnerIsDisabledWhileItRunsAndActiveAgainAfter) {
    HWND owner = make_popup("owner", 10);
    ASSERT_TRUE(owner);
    ASSERT_EQ(GetActiveWindow(), owner);
    // The step is queued now and runs inside the loop that run() starts, the only time when the
    // dialog exists and the owner is disabled. The 5 given to end_dialog comes back as the result
    // of run().
    then([owner] {
        EXPECT_FALSE(IsWindowEnabled(owner));
        EXPECT_EQ(GetActiveWindow(), g_dialog);
        EXPECT_EQ(GetParent(g_dialog), owner);
        end_dialog(5);
    });
    EXPECT_EQ(run(kForm, RecordingDialog, owner), 5);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    // g_dialog still holds the old handle after the loop, which is how the test can tell that the
    // window was destroyed.
    EXPECT_FALSE(IsWindow(g_dialog));
}

TEST_F(DialogModal, ADialogThatRefusesDeactivationKeepsItAndStillHandsItBack) {
    HWND owner = make_popup("owner", 10);
    HWND other = make_popup("other", 320);
    // A popup becomes active when it is created, so at this point it is the second one. The owner
    // has to be active before the dialog opens for the way back to it to be tested.
    SetActiveWindow(owner);
    // WM_NCACTIVATE with a zero wParam asks the window to become inactive. Answering TRUE claims
    // the message, so the default handling does not agree to it.
    g_extra = [](HWND, UINT m, WPARAM w, LPARAM) -> BOOL { return m == WM_NCACTIVATE && !w; };
    then([other] {
        SetActiveWindow(other);
        EXPECT_EQ(GetActiveWindow(), g_dialog);
        end_dialog();
    });
    run(kForm, RecordingDialog, owner);
    EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(DialogModal, TheHookSeesEveryMessageFirstAndCanDropIt) {
    SetWindowsHook(WH_MSGFILTER, RecordingHook);
    g_eat_escape = true;
    keys("Escape");
    // Runs after the first Escape has been dropped: the hook has a record of the key, but no
    // IDCANCEL has reached the dialog.
    then([] {
        EXPECT_TRUE(codes_from(IDCANCEL).empty());
        ASSERT_FALSE(g_hooked.empty());
        bool saw_escape = false;
        for (auto [code, msg] : g_hooked) {
            EXPECT_EQ(code, MSGF_DIALOGBOX);
            saw_escape = saw_escape || msg == WM_KEYDOWN;
        }
        EXPECT_TRUE(saw_escape);
        // Lowered before the second Escape is delivered, so the same key now gets through and
        // leaves exactly one IDCANCEL.
        g_eat_escape = false;
    });
    keys("Escape");
    then([] {
        EXPECT_EQ(codes_from(IDCANCEL), (std::vector<WORD>{BN_CLICKED}));
        end_dialog();
    });
    run(kForm, RecordingDialog);
}

TEST_F(DialogModal, AQuitMessageEndsTheLoopAndIsPostedAgain) {
    then([] { PostQuitMessage(7); });
    // Nothing calls end_dialog, so the result is 0 rather than the quit code. The 7 is found in
    // the queue afterwards, where an outer message loop would pick it up.
    EXPECT_EQ(run(kForm, RecordingDialog), 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 7);
}

TEST_F(DialogModal, DialogBoxAnswersMinusOneForATemplateThatIsNotThere) {
    // The same missing number is given as an integer and as a "#" string, then a missing name. The
    // answer is -1 because 0 can be a dialog's ordinary result.
    EXPECT_EQ(DialogBox(1, MAKEINTRESOURCE(4242), 0, RecordingDialog), -1);
    EXPECT_EQ(DialogBox(1, "#4242", 0, RecordingDialog), -1);
    EXPECT_EQ(DialogBox(1, "NOSUCHDIALOG", 0, RecordingDialog), -1);
}

TEST_F(DialogModal, EndDialogInsideInitDialogNeverShowsIt) {
    bool shown = false;
    // shown is captured by reference, which holds because run() returns before the test's locals
    // go. No step ends this dialog; the handler does so itself during WM_INITDIALOG.
    g_extra = [&shown](HWND d, UINT m, WPARAM, LPARAM) -> BOOL {
        if (m == WM_INITDIALOG) EndDialog(d, 9);
        if (m == WM_SHOWWINDOW) shown = true;
        return FALSE;
    };
    EXPECT_EQ(run(kForm, RecordingDialog), 9);
    EXPECT_FALSE(shown);
}

TEST_F(DialogModal, AZeroAnswerToInitDialogLeavesTheFocusWhereTheProcedurePutIt) {
    auto proc = [](HWND d, UINT m, WPARAM w, LPARAM l) -> BOOL {
        // WM_INITDIALOG does not reach RecordingDialog here, so g_dialog is set by hand below; the
        // later step needs it.
        if (m != WM_INITDIALOG) return RecordingDialog(d, m, w, l);
        g_dialog = d;
        SetFocus(GetDlgItem(d, IDCANCEL));
        // TRUE would let the dialog manager put the focus on its default control and undo the
        // SetFocus above.
        return FALSE;
    };
    then([] {
        EXPECT_EQ(focus_id(), IDCANCEL);
        end_dialog();
    });
    run(kForm, proc);
}

struct CloseCase {
    const char* name;
    bool procedure_takes_it;
    bool close_greyed;
    bool cancels;
};

// GoogleTest calls this to print a parameter, so a failing case shows its name instead of raw
// bytes.
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class DialogClose : public DialogTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(DialogClose, TheCloseCommandBecomesCancelUnlessTakenOrGreyed) {
    const CloseCase c = GetParam();
    g_extra = [c](HWND, UINT m, WPARAM w, LPARAM) -> BOOL {
        return c.procedure_takes_it && m == WM_SYSCOMMAND && w == SC_CLOSE;
    };
    then([c] {
        // Done inside the step, since the dialog and its system menu do not exist until run() has
        // created them.
        if (c.close_greyed)
            EnableMenuItem(GetSystemMenu(g_dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
        SendMessage(g_dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    // Alt+F4 comes the same way, through the control's DefWindowProc.
    keys("alt+F4");
    then([c] {
        // The close command arrives twice, once sent directly and once from Alt+F4, so the default
        // case counts 1 + 1 = 2 and the others 0. The procedure records the cancel without ending
        // the dialog, which therefore still exists.
        EXPECT_EQ(codes_from(IDCANCEL).size(), c.cancels ? 2u : 0u) << c.name;
        EXPECT_TRUE(IsWindow(g_dialog));
        end_dialog();
    });
    run(kForm, RecordingDialog);
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogClose,
                         ::testing::Values(CloseCase{"default", false, false, true},
                                           CloseCase{"taken", true, false, false},
                                           CloseCase{"greyed", false, true, false}),
                         pelorin::test::NameFromPrint());

TEST_F(DialogModal, SystemKeysSwitchAwayUnlessTheDialogRefusesAndTheTaskListLeavesItActive) {
    HWND other = make_popup("other", 320);
    bool refuse = true;
    // refuse is captured by reference, so a later step can change the answers of a handler that is
    // already installed.
    g_extra = [&refuse](HWND d, UINT m, WPARAM w, LPARAM) -> BOOL {
        bool switching = w == SC_NEXTWINDOW || w == SC_PREVWINDOW || w == SC_TASKLIST;
        // The whole chain of && is the condition. A refused switch answers with the dialog's
        // handle, which counts as TRUE because it is nonzero.
        return refuse && m == WM_SYSCOMMAND && switching ? d : 0;
    };
    then([] { EXPECT_EQ(GetActiveWindow(), g_dialog); });
    keys("alt+Escape ctrl+Escape alt+shift+Escape");
    then([&refuse] {
        EXPECT_EQ(GetActiveWindow(), g_dialog);
        refuse = false;
    });
    keys("alt+Escape");
    then([other] { EXPECT_EQ(GetActiveWindow(), other); });
    // After the real switch the dialog has to be made active again, or the keys that follow would
    // go to the other window.
    then([] { SetActiveWindow(g_dialog); });
    // There is no task list to switch to: the dialog stays active and hears Escape.
    keys("ctrl+Escape alt+space w Escape");
    then([] {
        EXPECT_EQ(GetActiveWindow(), g_dialog);
        EXPECT_EQ(codes_from(IDCANCEL), (std::vector<WORD>{BN_CLICKED}));
        end_dialog();
    });
    run(kForm, RecordingDialog);
}

TEST_F(DialogModal, ADoubleClickOnTheSystemMenuBoxIsTheCloseCommand) {
    auto sysmenu_box = [] {
        RECT r;
        GetWindowRect(g_dialog, &r);
        return pelorin::Point{r.left + 10, r.top + 10};
    };
    // Two clicks too far apart in time are two single clicks.
    then([this, sysmenu_box] { push_click(sysmenu_box()); });
    // 600 ms is longer than the double-click time, so the next click starts afresh. The second
    // wait keeps that click from pairing with the first one of the real double click.
    then([this] { backend_->advance(600); });
    then([this, sysmenu_box] { push_click(sysmenu_box()); });
    then([this] { backend_->advance(600); });
    then([] { EXPECT_TRUE(codes_from(IDCANCEL).empty()); });
    then([this, sysmenu_box] {
        push_click(sysmenu_box());
        push_click(sysmenu_box());
    });
    then([] {
        EXPECT_EQ(codes_from(IDCANCEL), (std::vector<WORD>{BN_CLICKED}));
        end_dialog();
    });
    run(kForm, RecordingDialog);
}

TEST_F(DialogModal, DefDlgProcFromTheProcedureRunsTheDefaultHandling) {
    g_extra = [](HWND d, UINT m, WPARAM w, LPARAM l) -> BOOL {
        if (m == WM_CLOSE) {
            DefDlgProc(d, m, w, l);
            // TRUE stops the default handling from running a second time for the same WM_CLOSE,
            // which would record another click.
            return TRUE;
        }
        return FALSE;
    };
    then([] {
        SendMessage(g_dialog, WM_CLOSE, 0, 0);
        EXPECT_EQ(codes_from(IDCANCEL), (std::vector<WORD>{BN_CLICKED}));
        end_dialog();
    });
    run(kForm, RecordingDialog);
}

// The window manager takes the keyboard away and gives it back to one of
// the program's windows, the dialog itself or its disabled owner.
TEST_F(DialogModal, TheKeyboardBackFromTheWindowManagerReturnsTheFocusToItsControl) {
    HWND owner = make_popup("owner", 10);
    ASSERT_TRUE(owner);
    // The event is only queued here and takes effect when the loop next reads the backend, so the
    // results are checked in the following step. With window 0 the target stays unset.
    auto focus_event = [this](RawEvent::Kind kind, HWND window) {
        RawEvent e;
        e.kind = kind;
        if (window) e.target = pelorin::user::find(window)->toplevel.get();
        backend_->events.push_back(e);
    };
    then([&] {
        SetFocus(item(IDCANCEL));
        focus_event(RawEvent::Kind::FocusLost, 0);
    });
    then([&] {
        EXPECT_EQ(GetActiveWindow(), 0);
        EXPECT_EQ(GetFocus(), 0);
        focus_event(RawEvent::Kind::FocusGained, g_dialog);
    });
    then([&] {
        EXPECT_EQ(GetActiveWindow(), g_dialog);
        EXPECT_EQ(focus_id(), IDCANCEL);
        // A different control from the first round, so a focus remembered from then would show up
        // as IDCANCEL instead of 106.
        SetFocus(item(106));
        focus_event(RawEvent::Kind::FocusLost, 0);
    });
    // The owner is disabled and cannot take the keyboard, so the activation has to end up at the
    // dialog with the focus on 106.
    then([&] { focus_event(RawEvent::Kind::FocusGained, owner); });
    then([&] {
        EXPECT_EQ(GetActiveWindow(), g_dialog);
        EXPECT_EQ(focus_id(), 106);
    });
    keys("Escape");
    then([] {
        EXPECT_EQ(codes_from(IDCANCEL).size(), 1u);
        end_dialog();
    });
    run(kForm, RecordingDialog, owner);
}

} // namespace
