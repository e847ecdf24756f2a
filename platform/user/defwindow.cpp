// The default handling of window messages.
#include <cstring>

#include "platform/core/api_guard.h"
#include "platform/core/runtime.h"
#include "platform/text/font.h"
#include "platform/user/menu.h"
#include "platform/user/move.h"
#include "platform/user/window.h"

using namespace pelorin;
using namespace pelorin::user;

namespace {

// Gathers the visible, enabled windows of the z-order other than from, which may be a window not
// in the list. The result is 0 when no such window is left, and on_syscommand then deactivates the
// whole program instead.
HWND next_top_level(HWND from, bool previous) {
    const auto& z = z_order();
    std::vector<HWND> cand;
    for (HWND h : z) {
        Window* w = find(h);
        if (w && w->visible && w->enabled() && h != from) cand.push_back(h);
    }
    if (cand.empty()) return 0;
    // Alt+Esc goes to the bottom window; Alt+Shift+Esc to the top one.
    return previous ? cand.front() : cand.back();
}

LRESULT on_syscommand(HWND hwnd, WPARAM cmd, LPARAM lp) {
    // The low four bits are masked off because they carry the hit code: a caption press arrives as
    // SC_MOVE | HTCAPTION, 0xF012, and must still match SC_MOVE, 0xF010.
    switch (cmd & 0xFFF0) {
    case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); return 0;
    // HTCAPTION in the low bits tells a move begun by pressing the caption from one chosen in the
    // menu.
    case SC_MOVE: move_window(hwnd, (cmd & 0x000F) == HTCAPTION); return 0;
    case SC_MOUSEMENU: menu::track_system_menu(hwnd, true); return 0;
    case SC_KEYMENU:
        if (lp == ' ') menu::track_system_menu(hwnd, false);
        return 0;
    case SC_NEXTWINDOW:
    case SC_PREVWINDOW: {
        HWND next = next_top_level(hwnd, (cmd & 0xFFF0) == SC_PREVWINDOW);
        if (next)
            activate(next);
        else
            deactivate_program();
        return 0;
    }
    // SC_TASKLIST: no task list exists here: it opens and closes at once,
    // and the window that asked for it stays active.
    default: return 0;
    }
}

LRESULT on_syskeydown(HWND hwnd, WPARAM vk, LPARAM lp) {
    // Bit 29 of lParam is set while Alt is down. WM_SYSKEYDOWN also comes without Alt, for
    // instance when no window has the focus.
    bool alt = (static_cast<DWORD>(lp) & (1u << 29)) != 0;
    if (!alt) return 0;
    // The key may have gone to a child window, but the commands belong to its top-level window.
    Window* r = root_of(find(hwnd));
    if (!r) return 0;
    // Sent as a message, so that the window's own procedure sees the command before the default
    // does. The window may be gone afterwards; vk matches only one of these tests, so r is not
    // read again.
    if (vk == VK_F4) SendMessage(r->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (vk == VK_SPACE) SendMessage(r->hwnd, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    if (vk == VK_ESCAPE)
        SendMessage(r->hwnd, WM_SYSCOMMAND, GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW, 0);
    return 0;
}

LRESULT on_settext(Window* w, LPCSTR text) {
    w->text = text ? text : "";
    if (w->toplevel) w->toplevel->set_title(text::sjis_to_utf8(w->text));
    if (has_caption(w)) invalidate_frame(w);
    return TRUE;
}

LRESULT on_gettext(Window* w, WPARAM size, LPSTR buf) {
    if (!buf || !size) return 0;
    // size counts the terminating zero: with size 5 and the text "Notepad", four bytes are copied,
    // the fifth is the zero, and the answer is 4.
    size_t n = std::min<size_t>(w->text.size(), size - 1u);
    std::memcpy(buf, w->text.data(), n);
    buf[n] = 0;
    return static_cast<LRESULT>(n);
}

// Answers 0 when the class has no background brush, which tells the sender that nothing was
// erased.
LRESULT on_erase(Window* w, HDC hdc) {
    HBRUSH b = w->cls ? w->cls->background : 0;
    if (!b) return 0;
    RECT rc;
    GetClientRect(w->hwnd, &rc);
    FillRect(hdc, &rc, b);
    return 1;
}

LRESULT hit_test(Window* w, LPARAM lp) {
    // The coordinates are signed: 0xFFFF is -1, a point just left of the screen, not 65535.
    Point p{static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp))};
    Point o = client_origin_on_screen(w);
    Rect client{o.x, o.y, o.x + w->client.width(), o.y + w->client.height()};
    if (client.contains(p)) return HTCLIENT;
    if (!has_caption(w)) return HTBORDER;
    // client.left serves as the frame's thickness on the left, top and right. With the window at
    // 100,50 and the client area at 4,24 inside it, the caption starts at 104,54 and ends above
    // row 74.
    Rect cap{w->rect.left + w->client.left, w->rect.top + w->client.left, w->rect.right - w->client.left,
             w->rect.top + w->client.top};
    if (!cap.contains(p)) return HTBORDER;
    if ((w->style & WS_SYSMENU) && p.x < cap.left + GetSystemMetrics(SM_CYCAPTION)) return HTSYSMENU;
    return HTCAPTION;
}

} // namespace

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) try {
    Window* w = find(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND: return on_syscommand(hwnd, wParam, lParam);
    case WM_NCLBUTTONDOWN:
        // The caption moves the window; its box opens the system menu.
        if (wParam == HTCAPTION) SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
        if (wParam == HTSYSMENU) SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | HTSYSMENU, lParam);
        return 0;
    case WM_SYSKEYDOWN: return on_syskeydown(hwnd, wParam, lParam);
    case WM_SETTEXT: return on_settext(w, reinterpret_cast<LPCSTR>(lParam));
    case WM_GETTEXT: return on_gettext(w, wParam, reinterpret_cast<LPSTR>(lParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    // Beginning and ending the paint marks the area as valid; otherwise WM_PAINT would keep
    // coming.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return on_erase(w, static_cast<HDC>(wParam));
    case WM_NCPAINT: paint_frame(w); return 0;
    // The caption is painted at once, in the colour paint_frame picks from the active window. TRUE
    // agrees to the change of activation.
    case WM_NCACTIVATE:
        if (has_caption(w)) {
            invalidate_frame(w);
            paint_frame(w);
        }
        return TRUE;
    case WM_ACTIVATE:
        // A child that already has the focus keeps it.
        if (wParam != WA_INACTIVE && !IsChild(hwnd, GetFocus())) SetFocus(hwnd);
        return 0;
    case WM_NCHITTEST: return hit_test(w, lParam);
    case WM_MOUSEACTIVATE: return 1;
    case WM_SETCURSOR: return default_set_cursor(hwnd, wParam, lParam);
    default: return 0;
    }
}
PELORIN_API_CATCH(0)
