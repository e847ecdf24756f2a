// The window calls of the API: creation, destruction, showing, geometry, fields.
#include <algorithm>
#include <cstring>

#include "platform/core/api_guard.h"
#include "platform/core/runtime.h"
#include "platform/text/font.h"
#include "platform/user/device.h"
#include "platform/user/window.h"

using namespace pelorin;
using namespace pelorin::user;

namespace {

// The field changes before WM_SHOWWINDOW goes out, so the handler sees the new state, and a nested
// call for the same state returns at once. Without a change there is no message and no repaint.
void set_visible(Window* w, bool on) {
    if (w->visible == on) return;
    w->visible = on;
    SendMessage(w->hwnd, WM_SHOWWINDOW, on, 0);
    if (w->toplevel) {
        w->toplevel->set_visible(on);
        sync_stacking();
        cursor_window_changed();
    }
    if (on) {
        invalidate_frame(w);
        invalidate(w, nullptr, true);
    } else if (Window* p = find(w->parent)) {
        // What the child covered shows its parent again.
        Rect r = w->rect;
        // A child's rect is already in its parent's client coordinates, which is what
        // InvalidateRect takes.
        RECT rr{static_cast<int16_t>(r.left), static_cast<int16_t>(r.top), static_cast<int16_t>(r.right),
                static_cast<int16_t>(r.bottom)};
        InvalidateRect(p->hwnd, &rr, TRUE);
    }
}

// Finds the topmost child not yet being destroyed. DestroyWindow asks again after each child,
// since handlers may change the list in between and an iterator kept across the calls could
// dangle.
HWND last_live_child(HWND parent) {
    Window* p = find(parent);
    if (!p) return 0;
    for (auto it = p->children.rbegin(); it != p->children.rend(); ++it)
        if (Window* k = find(*it); k && !k->destroying) return *it;
    return 0;
}

// Does nothing unless w is the active window, so hiding a background window leaves the activation
// alone.
void activate_after_hide(Window* w) {
    if (active_window() != w->hwnd) return;
    // The owner, else the topmost other visible window, takes the activation.
    Window* o = find(w->owner);
    if (o && o->visible && o->enabled()) {
        activate(o->hwnd);
        return;
    }
    const auto& z = z_order();
    // The list runs bottom to top, so the walk starts at its end. It returns right after
    // activate(), which may reorder the list being walked.
    for (auto it = z.rbegin(); it != z.rend(); ++it) {
        Window* c = find(*it);
        if (c && c != w && c->visible && c->enabled() && !c->destroying) {
            activate(c->hwnd);
            return;
        }
    }
    deactivate_program();
}

} // namespace

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int16_t x, int16_t y,
                    int16_t width, int16_t height, HWND parent, HMENU menu, HINSTANCE instance,
                    LPVOID param) try {
    // A negative width or height counts as 0, so the rect is never inverted.
    Rect rect{x, y, x + std::max<int>(width, 0), y + std::max<int>(height, 0)};
    Window* w = create_window(exStyle, className, windowName, style, rect, parent, menu, instance);
    if (!w) return 0;
    // From here on the handle is used and not the pointer: a handler for any of the messages below
    // may destroy the window and free its record.
    HWND h = w->hwnd;
    CREATESTRUCT cs{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                    windowName, className, exStyle};
    // WM_NCCREATE refuses with 0, WM_CREATE with -1. After a refused WM_NCCREATE no WM_CREATE is
    // sent, and in both cases the window is destroyed and the caller gets 0.
    if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        return 0;
    }
    // A handler can destroy the window and still report success, so the handle is looked up again,
    // here and after ShowWindow.
    if (!find(h)) return 0;
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return find(h) ? h : 0;
}
PELORIN_API_CATCH(0)

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int16_t x, int16_t y, int16_t width,
                  int16_t height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) try {
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu, instance,
                          param);
}
PELORIN_API_CATCH(0)

BOOL DestroyWindow(HWND hwnd) try {
    Window* w = find(hwnd);
    if (!w || w->destroying) return FALSE;
    // Set before anything else, so that a second DestroyWindow from a handler returns FALSE, and
    // the searches for owned windows, children and the next active window pass this one over.
    w->destroying = true;
    // Nothing on the way allocates, so a window always goes when it is told to.
    while (HWND o = first_owned_window(hwnd)) DestroyWindow(o);
    if (w->visible && !w->is_child()) {
        // The field is cleared directly and not through set_visible, so no WM_SHOWWINDOW is sent
        // for a window on its way out.
        w->visible = false;
        if (w->toplevel) w->toplevel->set_visible(false);
        sync_stacking();
        cursor_window_changed();
        activate_after_hide(w);
    }
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    // Children go after their parent has heard of its end, the topmost first.
    while (HWND child = last_live_child(hwnd)) DestroyWindow(child);
    // The handlers have run by now, so the record is looked up again before WM_NCDESTROY.
    if (!find(hwnd)) return TRUE;
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    // The clean-up follows the last message, so timers and messages that the WM_NCDESTROY handler
    // added are removed as well. The record goes last.
    forget_window(hwnd);
    remove_window_timers(hwnd);
    remove_window_messages(hwnd);
    if (Window* still = find(hwnd)) {
        destroy_record(still);
        sync_stacking();
    }
    return TRUE;
}
PELORIN_API_CATCH(0)

BOOL IsWindow(HWND hwnd) try { return find(hwnd) != nullptr; }
PELORIN_API_CATCH(0)

BOOL IsWindowVisible(HWND hwnd) try {
    // A child counts as visible only if every window up to its top-level one is visible. If a
    // parent is not found on the way, the answer is FALSE.
    for (Window* w = find(hwnd); w; w = w->is_child() ? find(w->parent) : nullptr) {
        if (!w->visible) return FALSE;
        if (!w->is_child()) return TRUE;
    }
    return FALSE;
}
PELORIN_API_CATCH(0)

BOOL IsWindowEnabled(HWND hwnd) try {
    // Looks at the window's own style only; a disabled parent makes no difference here.
    Window* w = find(hwnd);
    return w && w->enabled();
}
PELORIN_API_CATCH(0)

BOOL ShowWindow(HWND hwnd, int16_t cmd) try {
    Window* w = find(hwnd);
    if (!w) return FALSE;
    // The result tells whether the window was visible before, not whether the call succeeded:
    // showing a hidden window returns FALSE.
    BOOL was = w->visible;
    if (cmd == SW_HIDE) {
        set_visible(w, false);
        if (!w->is_child()) activate_after_hide(w);
        return was;
    }
    set_visible(w, true);
    // SW_SHOWNA shows a window without activating it. Children and disabled windows are not
    // activated either, and a window that was already visible still is.
    if (!w->is_child() && cmd != SW_SHOWNA && w->enabled()) activate(hwnd);
    return was;
}
PELORIN_API_CATCH(0)

BOOL MoveWindow(HWND hwnd, int16_t x, int16_t y, int16_t width, int16_t height, BOOL repaint) try {
    Window* w = find(hwnd);
    if (!w) return FALSE;
    Rect old = w->rect;
    w->rect = {x, y, x + std::max<int>(width, 0), y + std::max<int>(height, 0)};
    bool resized = old.width() != w->rect.width() || old.height() != w->rect.height();
    if (w->is_child()) {
        // The client area is measured from the window's own corner, so for a child it changes with
        // the size and not with the position. With a border, 80 by 30 gives (1, 1, 79, 29).
        if (resized)
            w->client = (w->style & WS_BORDER) ? Rect{1, 1, w->rect.width() - 1, w->rect.height() - 1}
                                               : Rect{0, 0, w->rect.width(), w->rect.height()};
        if (repaint && find(w->parent)) InvalidateRect(w->parent, nullptr, TRUE);
    } else {
        w->client = client_area_for(w->style, w->exstyle, {w->rect.width(), w->rect.height()});
        if (w->toplevel) w->toplevel->move(device_rect(w));
        if (w->visible) cursor_window_changed();
        if (w->toplevel && resized) w->toplevel->surface().set_track_dirty(true);
    }
    if (old.left != w->rect.left || old.top != w->rect.top)
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
    if (resized) SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(w->client.width(), w->client.height()));
    // A visible top-level window is redrawn even when repaint is FALSE. A child that only moved is
    // redrawn only if repaint asks for it.
    if (w->visible && (repaint || resized || !w->is_child())) {
        invalidate_frame(w);
        invalidate(w, nullptr, true);
    }
    return TRUE;
}
PELORIN_API_CATCH(0)

void GetClientRect(HWND hwnd, RECT* rect) try {
    if (!rect) return;
    *rect = RECT{0, 0, 0, 0};
    if (Window* w = find(hwnd)) {
        // Client coordinates start at 0, so just the size is filled in. For an unknown window all
        // four fields stay 0.
        rect->right = static_cast<int16_t>(w->client.width());
        rect->bottom = static_cast<int16_t>(w->client.height());
    }
}
PELORIN_API_CATCH()

void GetWindowRect(HWND hwnd, RECT* rect) try {
    if (!rect) return;
    *rect = RECT{0, 0, 0, 0};
    Window* w = find(hwnd);
    if (!w) return;
    Rect r = w->rect;
    if (w->is_child()) {
        Window* p = find(w->parent);
        // A child's rect counts from its parent's client area. With that area at (104, 73) on the
        // screen, a child at (10, 20) is reported at (114, 93).
        Point o = p ? client_origin_on_screen(p) : Point{};
        r = r.offset(o.x, o.y);
    }
    *rect = RECT{static_cast<int16_t>(r.left), static_cast<int16_t>(r.top), static_cast<int16_t>(r.right),
                 static_cast<int16_t>(r.bottom)};
}
PELORIN_API_CATCH()

void ClientToScreen(HWND hwnd, POINT* pt) try {
    Window* w = find(hwnd);
    if (!w || !pt) return;
    Point o = client_origin_on_screen(w);
    pt->x = static_cast<int16_t>(pt->x + o.x);
    pt->y = static_cast<int16_t>(pt->y + o.y);
}
PELORIN_API_CATCH()

void ScreenToClient(HWND hwnd, POINT* pt) try {
    Window* w = find(hwnd);
    if (!w || !pt) return;
    // The reverse of ClientToScreen; an unknown window leaves the point as it was.
    Point o = client_origin_on_screen(w);
    pt->x = static_cast<int16_t>(pt->x - o.x);
    pt->y = static_cast<int16_t>(pt->y - o.y);
}
PELORIN_API_CATCH()

LONG GetWindowLong(HWND hwnd, int16_t index) try {
    Window* w = find(hwnd);
    if (!w) return 0;
    switch (index) {
    // Puts the visible field back into the style bits, since the stored style lacks WS_VISIBLE.
    case GWL_STYLE: return static_cast<LONG>(w->style | (w->visible ? WS_VISIBLE : 0));
    case GWL_EXSTYLE: return static_cast<LONG>(w->exstyle);
    case 0: return w->user_long;
    default: return 0;
    }
}
PELORIN_API_CATCH(0)

LONG SetWindowLong(HWND hwnd, int16_t index, LONG value) try {
    Window* w = find(hwnd);
    if (!w) return 0;
    // Read before the change and through GetWindowLong, so an old style includes WS_VISIBLE if the
    // window is visible.
    LONG old = GetWindowLong(hwnd, index);
    switch (index) {
    // The bit is dropped, so this call neither shows nor hides a window. It only stores the style,
    // and does not recompute the client area or repaint.
    case GWL_STYLE: w->style = static_cast<DWORD>(value) & ~WS_VISIBLE; break;
    case GWL_EXSTYLE: w->exstyle = static_cast<DWORD>(value); break;
    case 0: w->user_long = value; break;
    default: return 0;
    }
    return old;
}
PELORIN_API_CATCH(0)

WORD GetWindowWord(HWND hwnd, int16_t index) try {
    Window* w = find(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWW_HINSTANCE: return w->instance;
    // Children and top-level windows keep this in different fields; GetParent makes the same
    // choice.
    case GWW_HWNDPARENT: return w->is_child() ? w->parent : w->owner;
    case GWW_ID: return static_cast<WORD>(w->id);
    default: return 0;
    }
}
PELORIN_API_CATCH(0)

HWND GetParent(HWND hwnd) try {
    Window* w = find(hwnd);
    if (!w) return 0;
    return w->is_child() ? w->parent : w->owner;
}
PELORIN_API_CATCH(0)

BOOL IsChild(HWND parent, HWND hwnd) try {
    // Climbs through all the parents, so a grandchild counts too. A window is not its own child,
    // and the walk ends at the top-level window, so an owned window is no child of its owner.
    for (Window* w = find(hwnd); w && w->is_child(); w = find(w->parent))
        if (w->parent == parent) return TRUE;
    return FALSE;
}
PELORIN_API_CATCH(0)

BOOL SetWindowText(HWND hwnd, LPCSTR text) try {
    // The text goes through the window procedure, so a window can handle WM_SETTEXT in its own
    // way. A null text is sent as an empty one.
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}
PELORIN_API_CATCH(0)

int16_t GetWindowText(HWND hwnd, LPSTR buffer, int16_t size) try {
    if (!buffer || size <= 0) return 0;
    // Ends the buffer first, so that it holds an empty string if the window writes nothing.
    buffer[0] = 0;
    return static_cast<int16_t>(
        SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}
PELORIN_API_CATCH(0)

int16_t GetWindowTextLength(HWND hwnd) try {
    return static_cast<int16_t>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}
PELORIN_API_CATCH(0)

HWND WindowFromPoint(POINT pt) try {
    const auto& z = z_order();
    // From the top down, so the first visible window containing the point wins. Disabled windows
    // are found as well, since only visibility is tested.
    for (auto it = z.rbegin(); it != z.rend(); ++it) {
        Window* w = find(*it);
        if (!w || !w->visible || !w->rect.contains({pt.x, pt.y})) continue;
        // Descend into the topmost visible child under the point.
        for (bool deeper = true; deeper;) {
            deeper = false;
            for (auto c = w->children.rbegin(); c != w->children.rend(); ++c) {
                Window* k = find(*c);
                if (!k || !k->visible) continue;
                // Each child's rect counts from its parent's client area, so it is moved to screen
                // coordinates before the test.
                Point o = client_origin_on_screen(find(k->parent));
                if (k->rect.offset(o.x, o.y).contains({pt.x, pt.y})) {
                    // The inner loop is walking the old window's children, so it must stop here;
                    // the outer loop then starts again with the children of the one found. When
                    // none contains the point, w is the deepest window.
                    w = k;
                    deeper = true;
                    break;
                }
            }
        }
        return w->hwnd;
    }
    return 0;
}
PELORIN_API_CATCH(0)

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) try {
    // A null procedure gives 0 and is not called.
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}
PELORIN_API_CATCH(0)
