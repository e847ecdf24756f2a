// The move loop: the window's own input moves its outline, everything else
// the program is doing (the ball behind a prompt, painting) goes on
// meanwhile; the window goes where the outline is when the move ends.
#include "platform/user/move.h"

#include <algorithm>
#include <optional>

#include "platform/gdi/display.h"
#include "platform/user/lock.h"
#include "platform/user/outline.h"
#include "platform/user/window.h"

namespace pelorin::user {

namespace {

constexpr int16_t kMsgfMove = 3; // what the message-filter hook is told
constexpr int kKeyStep = 8;      // pixels an arrow key moves

struct Moving {
    HWND hwnd = 0;
    bool by_mouse = false;
    Rect start;
    Rect to; // where the outline is
    MoveOutline* outline = nullptr;
    Point held;                     // the caption point held, relative to the window's corner
    Point at;                       // where that point is on the screen
    std::optional<Point> last_seen; // keyboard moves follow the mouse from where it was first seen
    bool done = false;
    bool cancelled = false;
};

Point on_screen(Point p) {
    Size s = gdi::display().size();
    return {std::clamp(p.x, 0, std::max(0, s.width - 1)), std::clamp(p.y, 0, std::max(0, s.height - 1))};
}

void place(Moving& m, Point to) {
    m.at = on_screen(to);
    m.to = m.start.offset(m.at.x - m.held.x - m.start.left, m.at.y - m.held.y - m.start.top);
    if (m.outline) m.outline->show(m.to);
}

// The window itself moves once, where the outline was left.
void finish(Moving& m) {
    if (m.cancelled || m.to == m.start || !IsWindow(m.hwnd)) return;
    MoveWindow(m.hwnd, static_cast<int16_t>(m.to.left), static_cast<int16_t>(m.to.top),
               static_cast<int16_t>(m.to.width()), static_cast<int16_t>(m.to.height()), FALSE);
}

void on_mouse(Moving& m, const MSG& msg) {
    const Point pt{msg.pt.x, msg.pt.y};
    switch (msg.message) {
    case WM_MOUSEMOVE:
        if (m.by_mouse) {
            place(m, pt);
        } else {
            if (m.last_seen) place(m, {m.at.x + pt.x - m.last_seen->x, m.at.y + pt.y - m.last_seen->y});
            m.last_seen = pt;
        }
        return;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        if (m.by_mouse) m.done = true;
        return;
    case WM_LBUTTONDOWN: // a click ends a move begun from the keyboard
        if (!m.by_mouse) m.done = true;
        return;
    default: return;
    }
}

void on_key(Moving& m, WPARAM vk) {
    switch (vk) {
    case VK_LEFT: place(m, {m.at.x - kKeyStep, m.at.y}); return;
    case VK_RIGHT: place(m, {m.at.x + kKeyStep, m.at.y}); return;
    case VK_UP: place(m, {m.at.x, m.at.y - kKeyStep}); return;
    case VK_DOWN: place(m, {m.at.x, m.at.y + kKeyStep}); return;
    case VK_RETURN: m.done = true; return;
    case VK_ESCAPE:
        m.cancelled = true;
        m.done = true;
        return;
    default: return;
    }
}

bool is_mouse(UINT msg) { return (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK) || msg == WM_NCLBUTTONUP; }
bool is_key(UINT msg) { return msg >= WM_KEYDOWN && msg <= WM_SYSCHAR; }

void run(Moving& m) {
    while (!m.done && IsWindow(m.hwnd) && !terminating()) {
        if (m.by_mouse && GetKeyState(VK_LBUTTON) >= 0) break;
        if (GetCapture() != m.hwnd) SetCapture(m.hwnd);
        MSG msg;
        if (!wait_message(msg, 0, 0, 0)) break;
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int16_t>(msg.wParam));
            break;
        }
        if (CallMsgFilter(&msg, kMsgfMove)) continue;
        if (is_mouse(msg.message)) {
            on_mouse(m, msg);
        } else if (is_key(msg.message)) {
            if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) on_key(m, msg.wParam);
        } else {
            DispatchMessage(&msg);
            // What was drawn beneath shows through the outline.
            if (m.outline) m.outline->refresh();
        }
    }
}

} // namespace

void move_window(HWND hwnd, bool by_mouse) {
    Window* w = find(hwnd);
    if (!w || w->is_child() || !has_caption(w) || w->client.top <= 0) return;
    Moving m;
    m.hwnd = hwnd;
    m.by_mouse = by_mouse;
    m.start = w->rect;
    m.to = w->rect;
    // By the mouse, the point pressed; by the keyboard, the caption's middle.
    Point caption_middle{w->rect.left + w->rect.width() / 2,
                         w->rect.top + (w->client.left + w->client.top) / 2};
    m.at = by_mouse ? on_screen(known_cursor()) : caption_middle;
    m.held = {m.at.x - w->rect.left, m.at.y - w->rect.top};
    HWND had_capture = GetCapture();
    SetCapture(hwnd);
    // However the loop ends, out of memory too, the mouse is the window's no more.
    struct GiveBack {
        HWND hwnd, had;
        ~GiveBack() {
            if (IsWindow(hwnd) && GetCapture() == hwnd) SetCapture(had);
        }
    } give_back{hwnd, had_capture};
    {
        // As wide as the window's border: its frame, or one pixel.
        MoveOutline outline(std::max(1, w->client.left), lock::role_for(*w));
        m.outline = &outline;
        outline.show(m.to);
        run(m);
        m.outline = nullptr;
    }
    finish(m);
}

} // namespace pelorin::user
