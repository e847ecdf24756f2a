// What the pointer shows: WM_SETCURSOR to the window under it (or to the
// capture), the class cursor by default and the arrow outside the client
// area, a parent's say over its children, disabled windows, and the shape
// asked for again when the windows under a still pointer change.
#include "tests/support/dialog_fixture.h"

#include <algorithm>

#include "platform/user/window.h"

namespace {

using namespace dialog_test;
using pelorin::backend::PointerShape;

struct Asked {
    HWND cursor_window;
    int16_t hit;
    UINT mouse;
    friend bool operator==(const Asked&, const Asked&) = default;
};
std::vector<Asked> g_asked;

// The dialog hears every WM_SETCURSOR over it and its controls first.
BOOL RecordSetCursor(HWND, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_SETCURSOR)
        g_asked.push_back({static_cast<HWND>(w), static_cast<int16_t>(LOWORD(l)), HIWORD(l)});
    return FALSE;
}

// A window that hides the pointer over it, as the saver's does.
LRESULT HidingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_SETCURSOR) SetCursor(0);
    return DefWindowProc(h, m, w, l);
}

HWND make_hiding_window() {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = HidingProc;
        wc.lpszClassName = "CursorTestHiding";
        registered = RegisterClass(&wc);
    }
    return CreateWindowEx(0, "CursorTestHiding", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 1, nullptr);
}

class Cursor : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        g_asked.clear();
        g_extra = RecordSetCursor;
    }
    PointerShape shown() const { return backend_->cursor(); }
    // Inside a step: the pointer goes to p (and a button is pressed or let go there).
    void push(RawEvent::Kind kind, pelorin::Point p) {
        backend_->warp_cursor(p);
        RawEvent e;
        e.kind = kind;
        e.pos = p;
        backend_->events.push_back(e);
    }
};

TEST_F(Cursor, ClassCursorsInTheClientAreaAndTheArrowOnTheFrame) {
    then([this] { push(RawEvent::Kind::Motion, centre_of(item(101))); });
    then([this] {
        EXPECT_EQ(shown(), PointerShape::IBeam);
        // The edit's own default asked its parent first, naming the edit.
        ASSERT_FALSE(g_asked.empty());
        EXPECT_EQ(g_asked.back(), (Asked{item(101), HTCLIENT, WM_MOUSEMOVE}));
        push(RawEvent::Kind::Motion, centre_of(item(IDOK)));
    });
    then([this] {
        EXPECT_EQ(shown(), PointerShape::Arrow);
        RECT r;
        GetWindowRect(g_dialog, &r);
        push(RawEvent::Kind::Motion, {r.left + 30, r.top + 5});
    });
    then([this] {
        EXPECT_EQ(shown(), PointerShape::Arrow);
        ASSERT_FALSE(g_asked.empty());
        EXPECT_EQ(g_asked.back().cursor_window, g_dialog);
        EXPECT_EQ(g_asked.back().hit, HTCAPTION);
        end_dialog();
    });
    run(kForm, RecordingDialog);
}

TEST_F(Cursor, AParentThatAnswersDecidesForItsChildren) {
    g_extra = [](HWND, UINT m, WPARAM, LPARAM) -> BOOL {
        if (m != WM_SETCURSOR) return FALSE;
        SetCursor(LoadCursor(0, IDC_WAIT));
        return TRUE;
    };
    then([this] { push(RawEvent::Kind::Motion, centre_of(item(101))); });
    then([this] {
        EXPECT_EQ(shown(), PointerShape::Wait);
        end_dialog();
    });
    run(kForm, RecordingDialog);
}

TEST_F(Cursor, ThePressSaysItsButtonAndTheCaptureAnswersWhileItHolds) {
    then([this] { push(RawEvent::Kind::ButtonDown, centre_of(item(IDOK))); });
    then([this] {
        ASSERT_FALSE(g_asked.empty());
        EXPECT_EQ(g_asked.back(), (Asked{item(IDOK), HTCLIENT, WM_LBUTTONDOWN}));
        EXPECT_EQ(GetCapture(), item(IDOK));
        // Held down over the edit: the button that holds the capture answers.
        push(RawEvent::Kind::Motion, centre_of(item(101)));
    });
    then([this] {
        EXPECT_EQ(g_asked.back(), (Asked{item(IDOK), HTCLIENT, WM_MOUSEMOVE}));
        EXPECT_EQ(shown(), PointerShape::Arrow);
        push(RawEvent::Kind::ButtonUp, centre_of(item(101)));
    });
    // The capture went as the button handled the release: the next move asks the edit.
    then([this] { push(RawEvent::Kind::Motion, centre_of(item(101))); });
    then([this] {
        EXPECT_EQ(shown(), PointerShape::IBeam);
        end_dialog();
    });
    run(kForm, RecordingDialog);
}

TEST_F(Cursor, ADisabledWindowAnswersWithTheArrowAndAStillPointerIsAskedAgain) {
    HWND hiding = make_hiding_window();
    ASSERT_TRUE(hiding);
    // Over the hiding window, clear of the dialog.
    backend_->warp_cursor({600, 450});
    pelorin::user::note_cursor({600, 450});
    pelorin::user::refresh_cursor();
    EXPECT_EQ(shown(), PointerShape::Hidden);
    then([this] {
        // Disabled by the modal dialog: input there is lost and the arrow shows.
        EXPECT_EQ(shown(), PointerShape::Arrow);
        EnableWindow(item(106), FALSE);
        push(RawEvent::Kind::ButtonDown, centre_of(item(106)));
    });
    then([this] {
        const Asked press{item(106), HTERROR, WM_LBUTTONDOWN};
        EXPECT_NE(std::find(g_asked.begin(), g_asked.end(), press), g_asked.end());
        EXPECT_EQ(shown(), PointerShape::Arrow);
        EXPECT_NE(GetCapture(), item(106));
        push(RawEvent::Kind::ButtonUp, centre_of(item(106)));
        end_dialog();
    });
    run(kForm, RecordingDialog, hiding);
    // The dialog is gone from under a pointer that never moved: the hiding
    // window, enabled again, is asked once the program waits.
    pelorin::user::refresh_cursor();
    EXPECT_EQ(shown(), PointerShape::Hidden);
}

TEST_F(Cursor, ShowCursorHidesWhateverIsSetUntilTheCountComesBack) {
    EXPECT_EQ(ShowCursor(FALSE), -1);
    SetCursor(LoadCursor(0, IDC_IBEAM));
    EXPECT_EQ(shown(), PointerShape::Hidden);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(shown(), PointerShape::IBeam);
    HCURSOR ibeam = SetCursor(0);
    EXPECT_EQ(ibeam, LoadCursor(0, IDC_IBEAM));
    EXPECT_EQ(shown(), PointerShape::Hidden);
    EXPECT_EQ(LoadCursor(0, "NOSUCH"), 0);
    EXPECT_EQ(LoadCursor(0, MAKEINTRESOURCE(1)), 0);
}

} // namespace
