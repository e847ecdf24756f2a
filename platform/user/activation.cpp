// Activation, focus, capture and enabling.
#include "platform/core/api_guard.h"
#include "platform/core/runtime.h"
#include "platform/user/window.h"

namespace pelorin::user {

namespace {
HWND g_active = 0;
HWND g_focus = 0;
HWND g_capture = 0;
} // namespace

HWND focus_window() { return g_focus; }
HWND active_window() { return g_active; }

bool activate(HWND hwnd) {
    Window* w = find(hwnd);
    // An unknown handle fails; a child, or the window already active, succeeds with nothing sent.
    if (!w || w->is_child() || hwnd == g_active) return w != nullptr;
    if (!w->toplevel) {
        // Another program's window: activating it is leaving ours.
        deactivate_program();
        return true;
    }
    HWND old = g_active;
    if (find(old)) {
        // A window may refuse to look inactive; then it keeps the activation.
        if (!SendMessage(old, WM_NCACTIVATE, FALSE, 0)) return false;
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(hwnd, 0));
    }
    g_active = hwnd;
    // Tells the program that it became active; a switch between two of its own living windows does
    // not send this.
    if (!find(old)) SendMessage(hwnd, WM_ACTIVATEAPP, TRUE, 0);
    // The messages above run window code that may destroy hwnd, so w is checked again before raise
    // uses it.
    if (!find(hwnd)) return false;
    raise(w);
    SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, MAKELPARAM(old, 0));
    return true;
}

void deactivate_program() {
    HWND old = g_active;
    if (!find(old)) {
        g_active = 0;
        return;
    }
    if (!SendMessage(old, WM_NCACTIVATE, FALSE, 0)) return;
    // Cleared before the messages, so a handler that asks for the active window no longer gets the
    // old one.
    g_active = 0;
    SendMessage(old, WM_ACTIVATE, WA_INACTIVE, 0);
    SendMessage(old, WM_ACTIVATEAPP, FALSE, 0);
    if (g_focus) SetFocus(0);
}

// Clears the handle wherever it is held and sends no messages.
void forget_window(HWND hwnd) {
    if (g_capture == hwnd) g_capture = 0;
    if (g_focus == hwnd) g_focus = 0;
    if (g_active == hwnd) g_active = 0;
}

} // namespace pelorin::user

using namespace pelorin::user;

HWND SetFocus(HWND hwnd) try {
    HWND old = g_focus;
    if (hwnd == old) return old;
    if (hwnd) {
        Window* w = find(hwnd);
        if (!w) return 0;
        Window* r = root_of(w);
        if (r->hwnd != g_active && !activate(r->hwnd)) return 0;
        // Activation may have run handlers that moved the focus. If it is already on hwnd nothing
        // is left to do; otherwise old is read again so that WM_KILLFOCUS goes to the present
        // holder.
        if (g_focus == hwnd) return old;
        old = g_focus;
    }
    if (find(old)) SendMessage(old, WM_KILLFOCUS, hwnd, 0);
    // The WM_KILLFOCUS handler may have destroyed hwnd; then nothing has the focus.
    g_focus = find(hwnd) ? hwnd : 0;
    if (g_focus) SendMessage(g_focus, WM_SETFOCUS, find(old) ? old : 0, 0);
    return find(old) ? old : 0;
}
PELORIN_API_CATCH(0)

HWND GetFocus(void) try { return g_focus; }
PELORIN_API_CATCH(0)
HWND GetActiveWindow(void) try {
    if (g_active) return g_active;
    pelorin::backend::Backend* b = pelorin::current_backend();
    return (b && b->has_foreign_active_window()) ? foreign_desktop_window() : 0;
}
PELORIN_API_CATCH(0)

HWND SetActiveWindow(HWND hwnd) try {
    HWND old = g_active;
    activate(hwnd);
    return old;
}
PELORIN_API_CATCH(0)

HWND SetCapture(HWND hwnd) try {
    HWND old = g_capture;
    g_capture = find(hwnd) ? hwnd : 0;
    return old;
}
PELORIN_API_CATCH(0)

void ReleaseCapture(void) try { g_capture = 0; }
PELORIN_API_CATCH()
HWND GetCapture(void) try { return g_capture; }
PELORIN_API_CATCH(0)

BOOL EnableWindow(HWND hwnd, BOOL enable) try {
    Window* w = find(hwnd);
    if (!w) return FALSE;
    BOOL was_disabled = !w->enabled();
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    // Already in the wanted state: no WM_ENABLE. Enabling an enabled window compares 0 with 0 and
    // returns 0.
    if (was_disabled == !enable) return was_disabled;
    if (!enable) {
        // A disabled window may keep neither focus nor capture; IsChild covers a focused control
        // inside a dialog being disabled.
        if (g_focus == hwnd || IsChild(hwnd, g_focus)) SetFocus(0);
        if (g_capture == hwnd) g_capture = 0;
    }
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    if (w->visible) cursor_window_changed();
    return was_disabled;
}
PELORIN_API_CATCH(0)
