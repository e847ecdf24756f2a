// Out of memory at any allocation inside the calls that allocate most:
// each call fails the Windows 3.1 way (0 or -1), leaves no window, object or
// handle behind, and works again once memory is back.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/handles.h"
#include "platform/kernel/resources.h"
#include "platform/user/window.h"
#include "tests/fault/failing_new.h"
#include "tests/support/dialog_fixture.h"

namespace {

using fault_test::disarm_allocation_failure;
using fault_test::fail_allocation_after;

// The shared form under an id of its own, which DialogsFailAsMinusOne asks for with
// MAKEINTRESOURCE(2001).
const RESDIALOG kDialogs[] = {[] {
    RESDIALOG d = dialog_test::kForm;
    d.id = 2001;
    return d;
}()};
const RESOURCES kResources = {nullptr, 0, nullptr, 0, kDialogs, 1, "SCRNSAVE : Fault"};

size_t live_handles() {
    size_t n = 0;
    // The counter is wider than a handle on purpose: a 16-bit one would wrap from 65535 to 0 and
    // the loop would never end.
    for (uint32_t h = 1; h < 65536; ++h)
        if (pelorin::handles().kind(static_cast<uint16_t>(h)) != pelorin::ObjectKind::Free) ++n;
    return n;
}

LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// Ending the dialog while it is being initialised means that no input is needed. The 7 comes back
// from DialogBox and cannot be confused with the -1 of a failure.
BOOL EndsAtOnce(HWND dialog, UINT msg, WPARAM, LPARAM) {
    if (msg != WM_INITDIALOG) return FALSE;
    EndDialog(dialog, 7);
    return TRUE;
}

// A call, whether it worked, and the caller's release of what it got; and
// what it needs ready before each run (made with memory to spare).
struct Call {
    const char* name;
    std::function<bool()> run;
    // Called after failed runs too, so it must cope with a call that made nothing or only part of
    // its objects.
    std::function<void()> release;
    std::function<void()> prepare = [] {};
};

// The fixture registers its window classes before any failure is armed, so the sweeps meet only
// the allocations of the calls under test. TearDown undoes this in reverse order, before the base
// fixture goes.
class OutOfMemory : public dialog_test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        pelorin::kernel::install_program_resources(kResources);
        WNDCLASS wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "FaultTest";
        RegisterClass(&wc);
        pelorin::user::dialog::register_classes();
    }
    void TearDown() override {
        UnregisterClass("FaultTest", 0);
        DialogTest::TearDown();
    }

    // Fails the first allocation of the call, then the second, and so on
    // until the call runs through without reaching the failure.
    // A first run without a failure fills what the platform makes once
    // (stock objects, fonts, classes), so the sweep sees only the call itself.
    void sweep(const Call& c) {
        c.prepare();
        ASSERT_TRUE(c.run()) << c.name << " fails with memory to spare";
        c.release();
        backend_->steps.clear();
        // With three allocations in a call, n = 0, 1 and 2 each fail one of them, and n = 3 runs
        // through and ends the sweep. The upper bound stops a call that needs more memory on each
        // run from looping without end.
        for (long n = 0; n < 100000; ++n) {
            const size_t handles_before = live_handles();
            const size_t windows_before = pelorin::user::z_order().size();
            c.prepare();
            // Armed only after prepare, so that its allocations are not counted. The failure
            // strikes once: later allocations in the same run succeed, which also exercises the
            // call's own clean-up.
            fail_allocation_after(n);
            const bool ok = c.run();
            // Disarmed before release and the checks, which may allocate themselves and must not
            // meet a failure still pending.
            const bool failed = disarm_allocation_failure();
            c.release();
            backend_->steps.clear();
            // Both counts were taken before prepare and are compared after release, so whatever
            // differs was left behind by this run. The result of a run that met the failure is not
            // checked here, since a call may recover from it.
            EXPECT_EQ(live_handles(), handles_before) << c.name << ", allocation " << n;
            EXPECT_EQ(pelorin::user::z_order().size(), windows_before) << c.name << ", allocation " << n;
            if (!failed) {
                EXPECT_TRUE(ok) << c.name << " without a failure";
                // A first pass without a failure at n = 0 would mean that nothing was tested.
                EXPECT_GT(n, 0) << c.name << " allocates nothing";
                return;
            }
            // Stops at the first allocation that goes wrong, as what it left behind could upset
            // the following runs.
            if (::testing::Test::HasFailure()) return;
        }
        ADD_FAILURE() << c.name << " never ran through";
    }
};

TEST_F(OutOfMemory, WindowsFailAsZero) {
    // Shared by the three sweeps: each run overwrites it, with 0 when creation fails, so destroy
    // never meets the window of an earlier run.
    HWND created = 0;
    auto destroy = [&] {
        if (created) DestroyWindow(created);
    };
    sweep({"CreateWindowEx, top level",
           [&] {
               created = CreateWindowEx(WS_EX_TOPMOST, "FaultTest", "top", WS_POPUP | WS_VISIBLE, 0, 0, 640,
                                        480, 0, 0, 0, nullptr);
               return created != 0;
           },
           destroy});
    // Made between sweeps with nothing armed. It outlives the next two, so it counts equally
    // before and after each of their runs.
    HWND parent =
        CreateWindowEx(0, "FaultTest", "parent", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, 0, 0, 0, nullptr);
    ASSERT_TRUE(parent);
    sweep({"CreateWindowEx, child",
           [&] {
               created = CreateWindowEx(0, "EDIT", "text", WS_CHILD | WS_VISIBLE | WS_BORDER, 5, 5, 80, 20,
                                        parent, 0, 0, nullptr);
               UpdateWindow(created);
               return created != 0;
           },
           destroy});
    sweep({"CreateWindowEx, caption and system menu",
           [&] {
               created = CreateWindowEx(0, "FaultTest", "caption", WS_POPUP | WS_CAPTION | WS_SYSMENU, 10, 10,
                                        200, 100, parent, 0, 0, nullptr);
               ShowWindow(created, SW_SHOWNORMAL);
               UpdateWindow(created);
               // A window that exists but has no system menu counts as a failed call too; destroy
               // still removes the window.
               return created != 0 && GetSystemMenu(created, FALSE) != 0;
           },
           destroy});
    DestroyWindow(parent);
}

TEST_F(OutOfMemory, SystemMenusOpenOrLeaveNothing) {
    HWND owner = CreateWindowEx(0, "FaultTest", "owner", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 10,
                                10, 200, 100, 0, 0, 0, nullptr);
    ASSERT_TRUE(owner);
    bool opened = false;
    sweep({"the system menu by Alt+Space",
           [&] {
               // Reset on each run, or one menu that opened would make all later runs look
               // successful.
               opened = false;
               // SendMessage returns only when the menu has closed, so the look at the open menu
               // and the Escape that closes it are queued beforehand. The menu is known by its
               // window class, #32768.
               then([&] {
                   for (HWND h : pelorin::user::z_order())
                       if (auto* w = pelorin::user::find(h); w && w->visible && w->cls->name == "#32768")
                           opened = true;
               });
               keys("Escape");
               SendMessage(owner, WM_SYSCOMMAND, SC_KEYMENU, ' ');
               return opened;
           },
           [] {}});
    DestroyWindow(owner);
}

TEST_F(OutOfMemory, MovesEndWithTheCaptureGivenBack) {
    HWND owner = CreateWindowEx(0, "FaultTest", "owner", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 10,
                                10, 200, 100, 0, 0, 0, nullptr);
    ASSERT_TRUE(owner);
    sweep({"a move from the keyboard",
           [&] {
               RECT before;
               GetWindowRect(owner, &before);
               SendMessage(owner, WM_SYSCOMMAND, SC_MOVE, 0);
               RECT after;
               GetWindowRect(owner, &after);
               // Checked on every run, since a move cut short by the failure must give the capture
               // back as well.
               EXPECT_EQ(GetCapture(), 0) << "the capture stays with the window";
               // Puts the window back, so that each run starts from the same place.
               MoveWindow(owner, 10, 10, 200, 100, FALSE);
               // Each of the 30 Right keys moves the window 8 pixels, so it goes from 10 to 250. A
               // move that ends early falls short of that and counts as failed.
               return after.left == before.left + 30 * 8;
           },
           [this] {
               // Keys that a failed move left unread go with it.
               backend_->events.clear();
               MSG m;
               while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
           },
           [this] {
               // Enough keys that the input queue grows while the move runs.
               for (int i = 0; i < 30; ++i) keys("Right");
               keys("Return");
           }});
    DestroyWindow(owner);
}

TEST_F(OutOfMemory, BitmapsAndContextsFailAsZero) {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    sweep({"CreateCompatibleDC and CreateCompatibleBitmap",
           [&] {
               dc = CreateCompatibleDC(0);
               // Without a context the bitmap is set to 0, which also clears the handle that the
               // previous run deleted.
               bitmap = dc ? CreateCompatibleBitmap(dc, 300, 200) : 0;
               HGDIOBJ old = bitmap ? SelectObject(dc, bitmap) : 0;
               // The old bitmap goes back in, so release does not delete one that is still
               // selected.
               if (old) SelectObject(dc, old);
               return dc && bitmap && old;
           },
           [&] {
               if (bitmap) DeleteObject(bitmap);
               if (dc) DeleteDC(dc);
           }});
}

TEST_F(OutOfMemory, FontsFailAsZero) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP b = CreateCompatibleBitmap(dc, 100, 40);
    HGDIOBJ old_bitmap = SelectObject(dc, b);
    HFONT font = 0;
    int16_t size = 20;
    sweep({"CreateFont and text with it",
           [&] {
               // A size of its own each time: the font is opened afresh.
               font = CreateFont(static_cast<int16_t>(-++size), 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0,
                                 "\x82l\x82r \x83S\x83V\x83\x62\x83N");
               if (!font) return false;
               HGDIOBJ old = SelectObject(dc, font);
               // The result is kept rather than returned at once, so the font is deselected and
               // deleted even when drawing fails. The count of 4 is in bytes: the two escaped
               // ones, the space and the letter.
               BOOL drawn = TextOut(dc, 0, 0, "\x82\xa0 a", 4);
               DWORD extent = GetTextExtent(dc, "\x82\xa0 a", 4);
               SelectObject(dc, old);
               bool ok = drawn && LOWORD(extent) > 0;
               DeleteObject(font);
               return ok;
           },
           [] {}});
    SelectObject(dc, old_bitmap);
    DeleteObject(b);
    DeleteDC(dc);
}

TEST_F(OutOfMemory, DialogsFailAsMinusOne) {
    sweep({"DialogBox",
           [] {
               const int16_t r = DialogBox(1, MAKEINTRESOURCE(2001), 0, EndsAtOnce);
               // A dialog that could not be made must give exactly -1; another value, such as 0,
               // would look like a result from the dialog itself.
               EXPECT_TRUE(r == 7 || r == -1) << r;
               return r == 7;
           },
           [] {}});
}

TEST_F(OutOfMemory, MessageBoxesFailAsZero) {
    sweep({"MessageBox",
           [this] {
               keys("Return");
               const int16_t r =
                   MessageBox(0, "\x83\x81\x83\x62\x83Z\x81[\x83W", "Fault", MB_OK | MB_ICONHAND);
               // Return presses the only button, giving IDOK; a box that could not be shown must
               // give 0.
               EXPECT_TRUE(r == IDOK || r == 0) << r;
               return r == IDOK;
           },
           [] {}});
}

} // namespace
