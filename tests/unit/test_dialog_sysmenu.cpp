// The system menu of a dialog: opened under its box by a click or Alt+Space,
// driven by the mouse and the keyboard, greyed commands shown greyed and
// refused, and the command chosen sent as WM_SYSCOMMAND.
#include "tests/support/dialog_fixture.h"

#include "platform/user/menu.h"
#include "platform/user/window.h"
#include "tests/support/param_names.h"

namespace {

using namespace dialog_test;
using pelorin::Point;

// Commands in the order the dialog received them. The first is the one that opened the menu, and a
// command chosen from it follows; SetUp empties the list.
std::vector<WPARAM> g_syscommands;

// The open menu's popup, 0 when none is open.
HWND open_menu() {
    // "#32768" is the system's class name for menu popups. The first visible one in z-order is
    // taken, and handles that find() cannot resolve are passed over.
    for (HWND h : pelorin::user::z_order()) {
        auto* w = pelorin::user::find(h);
        if (w && w->visible && w->cls && w->cls->name == "#32768") return h;
    }
    return 0;
}

RECT rect_of(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return r;
}

Point box_point() {
    RECT r = rect_of(g_dialog);
    return {r.left + 10, r.top + 10};
}

// The middle of line `index` of the open menu (0 Move, 1 Close, 3 Switch To).
Point item_point(int index) {
    RECT r = rect_of(open_menu());
    const int lh = 18, separator = 8; // the 16-pixel system font's item and separator heights
    // Index 2 is the separator, 8 high instead of 18, so lines after it move up by 10. With the
    // one-pixel border, Move is at top + 10, Close at top + 28 and Switch To at 1 + 54 - 10 + 9 =
    // top + 54. The menu must already be open.
    int y = r.top + 1 + index * lh - (index > 2 ? lh - separator : 0) + lh / 2;
    return {r.left + 20, y};
}

// keys, push_click and then are made public here so that open_by_click and the functions in the
// DriveCase table, which are not members, can use them.
class SystemMenu : public DialogTest {
public:
    using DialogTest::keys;
    using DialogTest::push_click;
    using DialogTest::then;
    // Inside a step: a raw mouse event at once.
    void raw(RawEvent::Kind kind, Point p) {
        // The cursor moves first, so that its position agrees with the event when the event is
        // handled.
        backend_->warp_cursor(p);
        RawEvent e;
        e.kind = kind;
        e.pos = p;
        backend_->events.push_back(e);
    }
    // Alt goes down and up with no key in between, both in one step, which makes it a tap of Alt
    // by itself.
    void alt_alone() {
        then([this] {
            RawEvent e;
            e.key.vk = VK_MENU;
            e.key.alt = true;
            e.kind = RawEvent::Kind::KeyDown;
            backend_->events.push_back(e);
            e.kind = RawEvent::Kind::KeyUp;
            backend_->events.push_back(e);
        });
    }

protected:
    void SetUp() override {
        DialogTest::SetUp();
        g_syscommands.clear();
        // The handler only watches: FALSE leaves each command to the default handling, without
        // which the menu would not open.
        g_extra = [](HWND, UINT m, WPARAM w, LPARAM) -> BOOL {
            if (m == WM_SYSCOMMAND) g_syscommands.push_back(w);
            return FALSE;
        };
    }
    void grey_close() {
        then([] { EnableMenuItem(GetSystemMenu(g_dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED); });
    }
    uint64_t beeps() const { return backend_->beeps(); }
};

TEST_F(SystemMenu, AClickOnTheBoxOpensItUnderTheBoxWithTheBoxPressed) {
    then([this] { push_click(box_point()); });
    then([] {
        HWND menu = open_menu();
        ASSERT_TRUE(menu);
        RECT m = rect_of(menu), d = rect_of(g_dialog);
        auto* w = pelorin::user::find(g_dialog);
        // The client rectangle is relative to the window, so adding the window's corner gives
        // screen coordinates. The menu's corner has to meet the corner of the client area.
        EXPECT_EQ(m.left, d.left + w->client.left);
        EXPECT_EQ(m.top, d.top + w->client.top);
        EXPECT_TRUE(w->menu_open);
        EXPECT_EQ(GetActiveWindow(), g_dialog) << "the menu never takes the activation";
    });
    keys("Escape");
    then([] {
        EXPECT_FALSE(open_menu());
        EXPECT_FALSE(pelorin::user::find(g_dialog)->menu_open);
        // The low four bits of a system command carry the hit-test code, here HTSYSMENU. The size
        // of 1 also shows that closing with Escape sends no further command.
        EXPECT_TRUE(g_syscommands.size() == 1 && g_syscommands[0] == (SC_MOUSEMENU | HTSYSMENU));
        EXPECT_TRUE(IsWindow(g_dialog));
        end_dialog();
    });
    run(kForm, RecordingDialog);
}

// What each way of driving it chooses: the command that reaches the dialog
// after the menu opened, or none.
struct DriveCase {
    const char* name;
    // Queues the input steps and returns; the steps run later, inside run().
    std::function<void(SystemMenu&)> drive;
    WPARAM chosen; // 0: nothing
};

void PrintTo(const DriveCase& c, std::ostream* os) { *os << c.name; }

class SystemMenuDrive : public SystemMenu, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(SystemMenuDrive, ChoosesTheCommandItShould) {
    const DriveCase& c = GetParam();
    c.drive(*this);
    then([&c] {
        EXPECT_FALSE(open_menu()) << c.name;
        // Has to stop the step here, because the lines below read the first element and start a
        // range one past it.
        ASSERT_FALSE(g_syscommands.empty()) << c.name << ": the menu never opened";
        EXPECT_TRUE(g_syscommands[0] == SC_KEYMENU || g_syscommands[0] == (SC_MOUSEMENU | HTSYSMENU))
            << c.name;
        // Leaves out the command that opened the menu: {SC_KEYMENU, SC_CLOSE} becomes {SC_CLOSE},
        // to be compared with chosen.
        std::vector<WPARAM> after(g_syscommands.begin() + 1, g_syscommands.end());
        if (c.chosen)
            EXPECT_EQ(after, std::vector<WPARAM>{c.chosen}) << c.name;
        else
            EXPECT_TRUE(after.empty()) << c.name;
        if (IsWindow(g_dialog)) end_dialog();
    });
    run(kForm, RecordingDialog);
}

void open_by_click(SystemMenu& t) {
    t.then([&t] { t.push_click(box_point()); });
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SystemMenuDrive,
    ::testing::Values(DriveCase{"click, click on Close",
                                [](SystemMenu& t) {
                                    open_by_click(t);
                                    t.then([&t] { t.push_click(item_point(1)); });
                                },
                                SC_CLOSE},
                      DriveCase{"press on the box, drag to Switch To, release",
                                [](SystemMenu& t) {
                                    // The press has a step to itself because item_point reads the
                                    // open popup's rectangle, and the popup is not there until the
                                    // press has been handled.
                                    t.then([&t] {
                                        t.raw(RawEvent::Kind::Motion, box_point());
                                        t.raw(RawEvent::Kind::ButtonDown, box_point());
                                    });
                                    t.then([&t] { t.raw(RawEvent::Kind::Motion, item_point(0)); });
                                    t.then([&t] {
                                        // The point is worked out inside the step and not when the
                                        // table is built, when there is no dialog or menu to
                                        // measure.
                                        t.raw(RawEvent::Kind::Motion, item_point(3));
                                        t.raw(RawEvent::Kind::ButtonUp, item_point(3));
                                    });
                                },
                                SC_TASKLIST},
                      DriveCase{"click, then a click beside it",
                                [](SystemMenu& t) {
                                    open_by_click(t);
                                    t.then([&t] { t.push_click({5, 400}); });
                                },
                                0},
                      DriveCase{"Alt+Space, Down, Return",
                                [](SystemMenu& t) { t.keys("alt+space Down Return"); }, SC_CLOSE},
                      DriveCase{"Alt+Space, Up goes round to Switch To",
                                [](SystemMenu& t) { t.keys("alt+space Up Return"); }, SC_TASKLIST},
                      DriveCase{"Alt+Space, the underlined letter",
                                [](SystemMenu& t) { t.keys("alt+space c"); }, SC_CLOSE},
                      DriveCase{"Alt+Space, Escape", [](SystemMenu& t) { t.keys("alt+space Escape"); }, 0},
                      DriveCase{"Alt+Space twice", [](SystemMenu& t) { t.keys("alt+space alt+space"); }, 0},
                      DriveCase{"Alt+Space, Alt alone",
                                [](SystemMenu& t) {
                                    // Both calls queue steps, so the tap of Alt comes after the
                                    // menu has opened.
                                    t.keys("alt+space");
                                    t.alt_alone();
                                },
                                0}),
    pelorin::test::NameFromPrint());

TEST_F(SystemMenu, MoveStartsTheKeyboardMove) {
    auto start = std::make_shared<RECT>();
    then([start] { *start = rect_of(g_dialog); });
    keys("alt+space m Left Left Down Return");
    then([start] {
        RECT r = rect_of(g_dialog);
        // An arrow key moves the outline by 8 pixels: two Left make -16 and one Down makes +8.
        EXPECT_EQ(r.left, start->left - 16);
        EXPECT_EQ(r.top, start->top + 8);
        end_dialog();
    });
    run(kForm, RecordingDialog);
}

TEST_F(SystemMenu, AGreyedCommandIsDrawnGreyAndCannotBeChosen) {
    // Queued before the click, so the command is already grey when the menu is drawn.
    grey_close();
    open_by_click(*this);
    then([this] {
        // The Close line holds grey ink and no black.
        Point p = item_point(1);
        const pelorin::Surface& screen = backend_->composed_screen();
        int grey = 0, black = 0;
        // The strip is 15 rows by 70 columns around the Close line. Asking for more than 20 grey
        // pixels leaves room for the shapes of the letters, while a single black one fails the
        // test.
        for (int y = p.y - 7; y <= p.y + 7; ++y)
            for (int x = p.x - 10; x < p.x + 60; ++x) {
                grey += screen.get(x, y) == 0x808080;
                black += screen.get(x, y) == 0;
            }
        EXPECT_GT(grey, 20);
        EXPECT_EQ(black, 0);
        // The click comes after the pixels are counted, so they show the menu as it was first
        // drawn.
        push_click(item_point(1));
    });
    then([this] {
        EXPECT_TRUE(open_menu()) << "a click on a greyed command leaves the menu open";
        EXPECT_EQ(beeps(), 0u);
    });
    keys("c");
    then([this] {
        EXPECT_TRUE(open_menu());
        // The beep comes from the refused letter alone, as the count was still 0 after the click.
        EXPECT_EQ(beeps(), 1u);
    });
    // Closes the menu first, so that Alt+F4 reaches the dialog and not the open menu.
    keys("Escape");
    // Alt+F4 and SC_CLOSE sent otherwise are refused as well.
    keys("alt+F4");
    then([] {
        EXPECT_TRUE(codes_from(IDCANCEL).empty());
        end_dialog();
    });
    run(kForm, RecordingDialog);
}

TEST_F(SystemMenu, TheBallGoesOnWhileItIsOpen) {
    static int ticks = 0;
    // Reset by hand because a static keeps its count when the test is repeated in one process.
    ticks = 0;
    HWND owner = CreateWindowEx(0, "BUTTON", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 1, nullptr);
    // The + turns the lambda into a plain function pointer, which the cast to FARPROC needs. Such
    // a lambda cannot capture, so ticks is static.
    SetTimer(owner, 1, 50, reinterpret_cast<FARPROC>(+[](HWND, UINT, UINT, DWORD) { ++ticks; }));
    keys("alt+space");
    then([] { ASSERT_TRUE(open_menu()); });
    // One step per 50 ms lets the loop deliver the timer in between; waiting timer messages merge,
    // so a single jump of 500 ms could give one tick. Ten waits allow ten ticks, and the check for
    // nine leaves room for where the timer started.
    for (int i = 0; i < 10; ++i) then([this] { backend_->advance(50); });
    then([] {
        EXPECT_TRUE(open_menu());
        EXPECT_GE(ticks, 9);
    });
    keys("Escape");
    then([] { end_dialog(); });
    run(kForm, RecordingDialog, owner);
    DestroyWindow(owner);
}

} // namespace
