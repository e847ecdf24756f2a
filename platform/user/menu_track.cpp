// The open system menu's own loop: the mouse (click, drag through, release
// on an item) and the keyboard (Up, Down, the underlined letters, Enter,
// Escape, Alt or Alt+Space to close) choose a command; everything else the
// program is doing (timers, painting) goes on meanwhile.
#include "platform/user/menu.h"
#include "platform/user/menu_popup.h"
#include "platform/user/window.h"

namespace pelorin::user::menu {

namespace {

constexpr DWORD kDoubleClickMs = 500;

struct Tracking {
    HWND owner = 0;
    HWND popup = 0;
    bool button_down = false; // the left button is held
    bool alt_alone = false;   // Alt went down in the menu and nothing since
    DWORD opened_at = 0;      // time of the click that opened it, +1; 0 by keyboard
    UINT chosen = 0;
    bool done = false;
};

bool on_box(HWND owner, Point screen) {
    return SendMessage(owner, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTSYSMENU;
}

void choose(Tracking& t, int index) {
    if (!choosable(t.owner, index)) {
        MessageBeep(0);
        return;
    }
    t.chosen = system_items()[static_cast<size_t>(index)].id;
    t.done = true;
}

// The next item that is not a separator, going round.
int step(int from, int by) {
    int n = item_count();
    int i = from < 0 ? (by > 0 ? -1 : 0) : from;
    for (int k = 0; k < n; ++k) {
        i = ((i + by) % n + n) % n;
        if (system_items()[static_cast<size_t>(i)].id) return i;
    }
    return -1;
}

void on_key(Tracking& t, WPARAM vk, bool alt) {
    t.alt_alone = false;
    switch (vk) {
    case VK_MENU: t.alt_alone = true; return;
    case VK_UP: select(t.popup, step(selected(t.popup), -1)); return;
    case VK_DOWN: select(t.popup, step(selected(t.popup), 1)); return;
    case VK_RETURN:
        if (selected(t.popup) >= 0) choose(t, selected(t.popup));
        return;
    case VK_ESCAPE: t.done = true; return;
    case VK_SPACE: // Alt+Space again
        if (alt) t.done = true;
        return;
    default: break;
    }
    if (vk >= 'A' && vk <= 'Z') {
        int i = item_with_mnemonic(static_cast<char>(vk));
        if (i < 0) {
            MessageBeep(0);
            return;
        }
        select(t.popup, i);
        choose(t, i);
    }
}

void on_mouse(Tracking& t, const MSG& msg) {
    const Point client{static_cast<int16_t>(LOWORD(msg.lParam)), static_cast<int16_t>(HIWORD(msg.lParam))};
    const Point screen{msg.pt.x, msg.pt.y};
    const int at = item_at(client);
    RECT r;
    GetClientRect(t.popup, &r);
    const bool inside = Rect{0, 0, r.right, r.bottom}.contains(client);
    switch (msg.message) {
    case WM_MOUSEMOVE:
        if (inside || t.button_down) select(t.popup, at);
        return;
    case WM_LBUTTONDOWN:
        t.button_down = true;
        if (inside) {
            select(t.popup, at);
            return;
        }
        t.done = true;
        // The second press of a double click on the box is the Close command.
        if (t.opened_at && msg.time + 1 - t.opened_at <= kDoubleClickMs && on_box(t.owner, screen) &&
            choosable(t.owner, item_of(SC_CLOSE)))
            t.chosen = SC_CLOSE;
        return;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (!inside) t.done = true;
        return;
    case WM_LBUTTONUP:
        if (!t.button_down) return;
        t.button_down = false;
        if (inside) {
            if (at >= 0 && choosable(t.owner, at)) choose(t, at);
            return;
        }
        // Released on the box that it was pressed on, the menu stays open.
        if (!on_box(t.owner, screen)) t.done = true;
        return;
    default: return;
    }
}

bool is_mouse(UINT m) { return m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK; }
bool is_key(UINT m) { return m >= WM_KEYDOWN && m <= WM_SYSCHAR; }

// One message of the loop: the menu's own input, or anything else as usual.
void handle(Tracking& t, MSG& msg) {
    if (is_mouse(msg.message)) {
        if (msg.hwnd == t.popup) on_mouse(t, msg);
        return;
    }
    if (is_key(msg.message)) {
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
            on_key(t, msg.wParam, msg.message == WM_SYSKEYDOWN);
        if ((msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) && msg.wParam == VK_MENU && t.alt_alone)
            t.done = true;
        return;
    }
    DispatchMessage(&msg);
}

void run(Tracking& t) {
    while (!t.done) {
        if (!IsWindow(t.owner) || !IsWindow(t.popup) || terminating() || active_window() != t.owner) break;
        if (GetCapture() != t.popup) SetCapture(t.popup);
        MSG msg;
        if (!wait_message(msg, 0, 0, 0)) break;
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int16_t>(msg.wParam));
            break;
        }
        if (CallMsgFilter(&msg, MSGF_MENU)) continue;
        handle(t, msg);
    }
}

void show_box_pressed(HWND owner, bool pressed) {
    if (Window* w = find(owner)) {
        w->menu_open = pressed;
        invalidate_frame(w);
    }
}

} // namespace

bool own_caption(HWND hwnd) {
    Window* w = find(hwnd);
    return w && has_caption(w) && w->client.top > 0;
}

void track_system_menu(HWND hwnd, bool by_mouse) {
    Window* w = find(hwnd);
    if (!w || !(w->style & WS_SYSMENU) || !own_caption(hwnd) || w->menu_open) return;
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    SendMessage(hwnd, WM_INITMENU, menu, 0);
    Tracking t;
    t.owner = hwnd;
    t.popup = open_popup(hwnd);
    if (!t.popup) return;
    t.button_down = by_mouse && GetKeyState(VK_LBUTTON) < 0;
    t.opened_at = by_mouse ? GetMessageTime() + 1 : 0;
    // Opened from the keyboard, the first command is selected.
    if (!by_mouse) select(t.popup, step(-1, 1));
    show_box_pressed(hwnd, true);
    HWND had_capture = GetCapture();
    try {
        run(t);
    } catch (...) {
        show_box_pressed(hwnd, false);
        close_popup(t.popup);
        throw;
    }
    if (GetCapture() == t.popup) SetCapture(had_capture);
    show_box_pressed(hwnd, false);
    close_popup(t.popup);
    if (t.chosen && IsWindow(hwnd)) PostMessage(hwnd, WM_SYSCOMMAND, t.chosen, 0);
}

} // namespace pelorin::user::menu
