// The window manager at a display scale: the program's logical pixels above,
// the backend's device pixels below.
#include <gtest/gtest.h>

#include <vector>

#include "platform/user/window.h"
#include "tests/support/platform_fixture.h"

using pelorin::Point;
using pelorin::Rect;
using pelorin::backend::RawEvent;

namespace {

std::vector<MSG> g_mouse;

LRESULT RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_MOUSEMOVE || m == WM_LBUTTONDOWN) g_mouse.push_back(MSG{h, m, w, l, 0, {}});
    return DefWindowProc(h, m, w, l);
}

HWND make_window(DWORD exstyle, int x, int y, int w, int h, int brush) {
    static int n = 0;
    static char names[8][16];
    char* name = names[n % 8];
    std::snprintf(name, 16, "Scaled%d", n++ % 100);
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = name;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(static_cast<int16_t>(brush)));
    RegisterClass(&wc);
    return CreateWindowEx(exstyle, name, "", WS_POPUP | WS_VISIBLE, static_cast<int16_t>(x),
                          static_cast<int16_t>(y), static_cast<int16_t>(w), static_cast<int16_t>(h), 0, 0, 1,
                          nullptr);
}

void drain() {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

// Hands the script's events to the platform for `ms` of virtual time.
void play(uint64_t ms) {
    pelorin::backend::Backend* b = pelorin::current_backend();
    const uint64_t until = b->now_ms() + ms;
    RawEvent e;
    while (b->next_event(until, e)) pelorin::user::handle_raw_event(e);
    drain();
}

class UserScale : public pelorin::testing::HeadlessPlatform {};

// 1281 x 963 at scale 2 is a logical 640 x 481 screen; a window covering it
// covers the device column and row left over too, in black.
TEST_F(UserScale, ScreenAndWindowsInLogicalPixels) {
    start(pelorin::Format::Direct, {1281, 963}, "# nothing\n", 2);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 481);
    HWND cover = make_window(WS_EX_TOPMOST, 0, 0, 640, 481, WHITE_BRUSH);
    HWND small = make_window(WS_EX_TOPMOST, 10, 20, 30, 40, GRAY_BRUSH);
    ASSERT_TRUE(cover && small);
    drain();
    RECT r;
    GetWindowRect(small, &r);
    EXPECT_EQ((Rect{r.left, r.top, r.right, r.bottom}), (Rect{10, 20, 40, 60}));
    GetClientRect(cover, &r);
    EXPECT_EQ((Rect{r.left, r.top, r.right, r.bottom}), (Rect{0, 0, 640, 481}));

    const pelorin::Surface& screen = headless().composed_screen();
    ASSERT_EQ(screen.size(), (pelorin::Size{1281, 963}));
    const uint32_t white = 0xFFFFFF, grey = 0x808080;
    for (int y = 0; y < 963; ++y)
        for (int x = 0; x < 1281; ++x) {
            const bool in_small = x >= 20 && x < 80 && y >= 40 && y < 120;
            const uint32_t want = x == 1280 || y == 962 ? 0 : in_small ? grey : white;
            ASSERT_EQ(screen.get(x, y), want) << x << "," << y;
        }
}

// Pointer positions come in device pixels and reach the program halved;
// the program's SetCursorPos goes out doubled, kept on the logical screen.
TEST_F(UserScale, PointerInLogicalPixels) {
    start(pelorin::Format::Direct, {1281, 963},
          "move 101 61\nwait 10\nmove 45 83\ndown left\nwait 10\nmove 1280 962\nwait 10\n", 2);
    HWND cover = make_window(WS_EX_TOPMOST, 0, 0, 640, 481, WHITE_BRUSH);
    HWND small = make_window(WS_EX_TOPMOST, 10, 20, 30, 40, GRAY_BRUSH);
    drain();
    g_mouse.clear();
    play(5);
    ASSERT_EQ(g_mouse.size(), 1u);
    EXPECT_EQ(g_mouse[0].hwnd, cover);
    EXPECT_EQ(g_mouse[0].lParam, MAKELPARAM(50, 30));
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ((Point{p.x, p.y}), (Point{50, 30}));

    // Into the small window, and a press there: logical (22, 41) is (12, 21) in it.
    play(10);
    ASSERT_EQ(g_mouse.size(), 3u);
    for (int i : {1, 2}) {
        EXPECT_EQ(g_mouse[i].hwnd, small);
        EXPECT_EQ(g_mouse[i].lParam, MAKELPARAM(12, 21));
    }
    EXPECT_EQ(g_mouse[2].message, WM_LBUTTONDOWN);
    GetCursorPos(&p);
    EXPECT_EQ((Point{p.x, p.y}), (Point{22, 41}));

    // The device pixels left over count as the last logical column and row.
    play(10);
    GetCursorPos(&p);
    EXPECT_EQ((Point{p.x, p.y}), (Point{639, 480}));

    SetCursorPos(7, 9);
    EXPECT_EQ(headless().cursor_pos(), (Point{14, 18}));
    GetCursorPos(&p);
    EXPECT_EQ((Point{p.x, p.y}), (Point{7, 9}));
    SetCursorPos(2000, -5);
    EXPECT_EQ(headless().cursor_pos(), (Point{1278, 0}));
}

// Exposed device areas invalidate the logical pixels they touch; a window
// manager's move in device pixels places the window at the logical pixel.
TEST_F(UserScale, WindowSystemEventsInDevicePixels) {
    start(pelorin::Format::Direct, {1280, 960}, "# nothing\n", 2);
    HWND h = make_window(0, 10, 20, 30, 40, WHITE_BRUSH);
    drain();
    pelorin::user::Window* w = pelorin::user::find(h);
    ASSERT_TRUE(w && w->toplevel);
    EXPECT_EQ(w->toplevel->surface().size(), (pelorin::Size{60, 80}));

    RawEvent e;
    e.kind = RawEvent::Kind::Expose;
    e.target = w->toplevel.get();
    e.rect = {3, 4, 7, 6};
    pelorin::user::handle_raw_event(e);
    EXPECT_EQ(w->update, (Rect{1, 2, 4, 3}));
    drain();

    e.kind = RawEvent::Kind::Moved;
    e.pos = {101, 203};
    pelorin::user::handle_raw_event(e);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ((Rect{r.left, r.top, r.right, r.bottom}), (Rect{50, 101, 80, 141}));
}

} // namespace
