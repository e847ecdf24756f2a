// Raw device events become window messages here: keys go to the focus
// window, the mouse to the window under it (or the capture), and window-system
// events to invalidation, activation and resizing.
#include <array>
#include <cstdlib>

#include "platform/core/api_guard.h"
#include "platform/core/runtime.h"
#include "platform/gdi/display.h"
#include "platform/user/device.h"
#include "platform/user/lock.h"
#include "platform/user/window.h"

namespace pelorin::user {

namespace {

std::array<bool, 256> g_keys{};

struct LastClick {
    HWND hwnd = 0;
    UINT message = 0;
    uint64_t time = 0;
    Point pos;
} g_last_click;

constexpr uint64_t kDoubleClickMs = 500;

WPARAM mouse_key_state() {
    WPARAM s = 0;
    if (g_keys[VK_LBUTTON]) s |= MK_LBUTTON;
    if (g_keys[VK_RBUTTON]) s |= MK_RBUTTON;
    if (g_keys[VK_MBUTTON]) s |= MK_MBUTTON;
    if (g_keys[VK_SHIFT]) s |= MK_SHIFT;
    if (g_keys[VK_CONTROL]) s |= MK_CONTROL;
    return s;
}

uint64_t now() { return current_backend() ? current_backend()->now_ms() : 0; }

// The window that mouse input at p goes to, or null when it is dropped.
Window* mouse_target(Point p) {
    if (Window* c = find(GetCapture())) return c;
    Window* w = find(WindowFromPoint(POINT{static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)}));
    if (!w) return nullptr;
    // Input to a disabled window, or to one inside a disabled window, is lost.
    for (Window* a = w; a; a = a->is_child() ? find(a->parent) : nullptr)
        if (!a->enabled()) return nullptr;
    return w;
}

LPARAM client_point(Window* w, Point p) {
    Point o = client_origin_on_screen(w);
    return MAKELPARAM(static_cast<int16_t>(p.x - o.x), static_cast<int16_t>(p.y - o.y));
}

bool in_client(Window* w, Point p) {
    Point o = client_origin_on_screen(w);
    return Rect{o.x, o.y, o.x + w->client.width(), o.y + w->client.height()}.contains(p);
}

UINT button_message(backend::Button b, bool down) {
    switch (b) {
    case backend::Button::Left: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case backend::Button::Right: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case backend::Button::Middle: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    }
    return WM_LBUTTONDOWN;
}

int button_vk(backend::Button b) {
    return b == backend::Button::Left ? VK_LBUTTON : b == backend::Button::Right ? VK_RBUTTON : VK_MBUTTON;
}

void post_mouse(Window* w, UINT msg, Point p) {
    MSG m{w->hwnd, msg, mouse_key_state(), client_point(w, p), static_cast<DWORD>(now()), {}};
    post_input(m, nullptr);
}

void on_motion(Point p) {
    set_cursor_for(p, WM_MOUSEMOVE);
    Window* w = mouse_target(p);
    if (!w) return;
    if (!GetCapture() && !in_client(w, p)) return;
    post_mouse(w, WM_MOUSEMOVE, p);
}

void on_button(const backend::RawEvent& e, bool down) {
    set_key_down(button_vk(e.button), down);
    UINT msg = button_message(e.button, down);
    Window* w = mouse_target(e.pos);
    if (!w) {
        // A press on a disabled window beeps where it asks for the cursor.
        set_cursor_for(e.pos, msg);
        return;
    }
    // What runs below may destroy the window: it is found again by handle.
    const HWND hwnd = w->hwnd;
    if (down) {
        // A click on another program window activates it first; one that
        // goes to the capture (an open menu, a move) activates nothing.
        Window* r = root_of(w);
        if (r->hwnd != active_window() && hwnd != GetCapture()) activate(r->hwnd);
        if (!(w = find(hwnd))) return;
        bool dbl = (w->cls && (w->cls->style & CS_DBLCLKS)) && g_last_click.hwnd == w->hwnd &&
                   g_last_click.message == msg && now() - g_last_click.time <= kDoubleClickMs &&
                   std::abs(g_last_click.pos.x - e.pos.x) <= 2 && std::abs(g_last_click.pos.y - e.pos.y) <= 2;
        g_last_click = dbl ? LastClick{} : LastClick{w->hwnd, msg, now(), e.pos};
        if (dbl) msg += 2;
    }
    set_cursor_for(e.pos, msg);
    if (!(w = find(hwnd))) return;
    if (!GetCapture() && !in_client(w, e.pos)) {
        // Non-client clicks: the caption and its system-menu box.
        UINT nc = down ? WM_NCLBUTTONDOWN : WM_NCLBUTTONUP;
        if (e.button == backend::Button::Left) {
            LRESULT hit = SendMessage(w->hwnd, WM_NCHITTEST, 0, MAKELPARAM(e.pos.x, e.pos.y));
            post_input(MSG{w->hwnd,
                           nc,
                           static_cast<WPARAM>(hit),
                           MAKELPARAM(e.pos.x, e.pos.y),
                           static_cast<DWORD>(now()),
                           {}},
                       nullptr);
        }
        return;
    }
    post_mouse(w, msg, e.pos);
}

void on_key(const backend::RawEvent& e, bool down) {
    const backend::KeyInfo& k = e.key;
    set_key_down(VK_SHIFT, k.shift);
    set_key_down(VK_CONTROL, k.ctrl);
    set_key_down(VK_MENU, k.alt);
    bool was_down = k.vk < 256 && g_keys[k.vk];
    if (k.vk < 256) set_key_down(k.vk, down);
    HWND target = focus_window();
    bool sys = k.alt && !k.ctrl;
    if (!find(target)) {
        target = active_window();
        sys = true;
    }
    if (!find(target)) return;
    if (down && k.ctrl && !k.alt && k.vk == VK_ESCAPE) {
        // Ctrl+Esc asks the active window for the task list.
        PostMessage(active_window(), WM_SYSCOMMAND, SC_TASKLIST, 0);
        return;
    }
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    DWORD lp = 1;
    if (k.alt) lp |= 1u << 29;
    if (was_down || !down) lp |= 1u << 30;
    if (!down) lp |= 1u << 31;
    MSG m{target, msg, k.vk, static_cast<LPARAM>(lp), static_cast<DWORD>(now()), {}};
    post_input(m, (down && !k.ctrl) ? k.text : nullptr);
}

void on_expose(const backend::RawEvent& e) {
    for (HWND h : z_order()) {
        Window* w = find(h);
        if (!w || w->toplevel.get() != e.target) continue;
        Rect r = surface_to_logical(e.rect).offset(-w->client.left, -w->client.top);
        invalidate(w, &r, true);
        invalidate_frame(w);
    }
}

void on_screen_resized(Size device) {
    Size old = gdi::display().size();
    gdi::display().set_device_size(device);
    Size s = gdi::display().size();
    for (HWND h : std::vector<HWND>(z_order())) {
        Window* w = find(h);
        // The window that covered the old screen covers the new one.
        if (w && (w->exstyle & WS_EX_TOPMOST) && w->rect.left <= 0 && w->rect.top <= 0 &&
            w->rect.right >= old.width && w->rect.bottom >= old.height)
            MoveWindow(h, 0, 0, static_cast<int16_t>(s.width), static_cast<int16_t>(s.height), TRUE);
    }
}

void on_moved(const backend::RawEvent& e) {
    for (HWND h : z_order()) {
        Window* w = find(h);
        if (!w || w->toplevel.get() != e.target) continue;
        const Point p = position_to_logical(e.pos);
        w->rect = w->rect.offset(p.x - w->rect.left, p.y - w->rect.top);
        SendMessage(h, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
        return;
    }
}

bool owned_by(const Window* o, const Window* owner) {
    for (int depth = 0; o && depth < 64; ++depth) {
        o = find(o->owner);
        if (o == owner) return true;
    }
    return false;
}

// A disabled window hands the activation to the window it waits for: the
// topmost enabled one that it owns (a modal dialog over it).
Window* enabled_popup_of(Window* w) {
    if (w->enabled()) return w;
    const auto& z = z_order();
    for (auto it = z.rbegin(); it != z.rend(); ++it)
        if (Window* o = find(*it); o && o->visible && o->enabled() && owned_by(o, w)) return o;
    return nullptr;
}

// The window manager gave one of our windows the keyboard (a click on its
// frame, a switch with the keyboard): that window becomes active again, and
// a dialog gives the focus back to the control that had it.
void on_focus_gained(const backend::RawEvent& e) {
    for (HWND h : z_order()) {
        Window* w = find(h);
        if (!w || w->toplevel.get() != e.target || !w->visible) continue;
        if (Window* to = enabled_popup_of(w)) activate(to->hwnd);
        return;
    }
}

void on_terminate(backend::Ending ending) {
    if (!lock::obeys(ending)) return;
    terminating_flag = true;
    for (HWND h : std::vector<HWND>(z_order())) DestroyWindow(h);
    PostQuitMessage(0);
}

} // namespace

void set_key_down(int vk, bool down) {
    if (vk >= 0 && vk < 256) g_keys[static_cast<size_t>(vk)] = down;
}

void handle_raw_event(const backend::RawEvent& raw) {
    using K = backend::RawEvent::Kind;
    backend::RawEvent e = raw;
    const bool pointer = e.kind == K::Motion || e.kind == K::ButtonDown || e.kind == K::ButtonUp;
    if (pointer) {
        e.pos = pointer_to_logical(raw.pos);
        note_cursor(e.pos);
    }
    switch (e.kind) {
    case K::KeyDown: on_key(e, true); break;
    case K::KeyUp: on_key(e, false); break;
    case K::Motion: on_motion(e.pos); break;
    case K::ButtonDown: on_button(e, true); break;
    case K::ButtonUp: on_button(e, false); break;
    case K::FocusLost: deactivate_program(); break;
    case K::FocusGained: on_focus_gained(e); break;
    case K::Expose: on_expose(e); break;
    case K::ScreenResized: on_screen_resized(e.size); break;
    case K::CloseRequest:
        for (HWND h : z_order())
            if (Window* w = find(h); w && w->toplevel.get() == e.target)
                PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case K::Moved: on_moved(e); break;
    case K::Terminate: on_terminate(e.ending); break;
    }
}

} // namespace pelorin::user

int16_t GetKeyState(int16_t vk) try {
    using namespace pelorin::user;
    if (vk < 0 || vk > 255) return 0;
    return g_keys[static_cast<size_t>(vk)] ? static_cast<int16_t>(0x8000) : 0;
}
PELORIN_API_CATCH(0)
