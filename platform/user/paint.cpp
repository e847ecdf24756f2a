// Invalidation, painting and presenting.
#include "platform/core/api_guard.h"
#include "platform/core/runtime.h"
#include "platform/gdi/dc.h"
#include "platform/user/device.h"
#include "platform/user/window.h"

namespace pelorin::user {

namespace {

// In the client's own coordinates, starting at 0, 0; w->client itself is relative to the window's
// corner.
Rect client_bounds(const Window* w) { return {0, 0, w->client.width(), w->client.height()}; }

Rect from_api(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Climbs to the top-level window: one hidden or dying window on the way is enough for false, as is
// a parent that is gone.
bool visible_on_screen(const Window* w) {
    for (; w; w = w->is_child() ? find(w->parent) : nullptr) {
        if (!w->visible || w->destroying) return false;
        if (!w->is_child()) return w->toplevel != nullptr;
    }
    return false;
}

// Depth first, a parent before its children, because its painting covers theirs. A hidden window
// hides its whole subtree from the search.
Window* first_needing_paint(Window* w) {
    if (!w || !w->visible) return nullptr;
    if (!w->update.empty()) return w;
    for (HWND c : w->children)
        if (Window* k = first_needing_paint(find(c))) return k;
    return nullptr;
}

} // namespace

void invalidate(Window* w, const Rect* client_rect, bool erase) {
    if (!w) return;
    Rect r = client_bounds(w);
    if (client_rect) r = r.intersect(*client_rect);
    if (r.empty()) return;
    // The update area is one rectangle: 0, 0, 10, 10 and 90, 90, 100, 100 together become 0, 0,
    // 100, 100. A request to erase sticks until painting or validation clears it.
    w->update = w->update.unite(r);
    w->erase = w->erase || erase;
    // A parent paints over its children, so they paint again after it.
    for (HWND c : w->children) {
        Window* k = find(c);
        if (!k || !k->visible) continue;
        Rect kr = k->rect.intersect(r);
        if (kr.empty()) continue;
        // From the parent's client coordinates to the child's. For a child at 20, 10 with a border
        // of 1, the area 20, 10, 50, 50 becomes -1, -1, 29, 39, and the recursive call clips it to
        // the child's client area.
        Rect local = kr.offset(-k->rect.left - k->client.left, -k->rect.top - k->client.top);
        invalidate(k, &local, true);
        if (k->client.left || k->client.top) invalidate_frame(k);
    }
}

void invalidate_frame(Window* w) {
    if (w && (has_caption(w) || w->client.left > 0 || w->client.top > 0 || has_leftover(w)))
        w->frame_dirty = true;
}

Window* next_window_to_paint() {
    for (HWND h : z_order()) {
        Window* w = find(h);
        if (!w || !w->visible) continue;
        if (w->frame_dirty) {
            // Cleared before the call, so that a frame made dirty by the procedure itself is not
            // forgotten. Even a mere peek for messages can send this.
            w->frame_dirty = false;
            SendMessage(w->hwnd, WM_NCPAINT, 0, 0);
        }
        if (Window* p = first_needing_paint(w)) return p;
    }
    return nullptr;
}

void present_dirty() {
    for (HWND h : z_order()) {
        Window* w = find(h);
        if (!w || !w->toplevel) continue;
        auto& s = w->toplevel->surface();
        if (s.dirty().empty()) continue;
        if (w->visible) w->toplevel->present(s.dirty().rects());
        // A hidden window's changes are dropped here without being presented.
        s.dirty().clear();
    }
}

} // namespace pelorin::user

using namespace pelorin;
using namespace pelorin::user;

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) try {
    Window* w = find(hwnd);
    if (!w) return;
    if (rect) {
        Rect r = from_api(*rect);
        invalidate(w, &r, erase);
    } else {
        invalidate(w, nullptr, erase);
    }
}
PELORIN_API_CATCH()

void ValidateRect(HWND hwnd, const RECT* rect) try {
    Window* w = find(hwnd);
    if (!w) return;
    // All or nothing: with an update area of 0, 0, 100, 100, validating only the upper half
    // changes nothing, and the whole area is painted again.
    if (!rect || from_api(*rect).unite(w->update) == from_api(*rect)) {
        w->update = {};
        w->erase = false;
    }
}
PELORIN_API_CATCH()

void UpdateWindow(HWND hwnd) try {
    Window* w = find(hwnd);
    // Goes straight to the window procedure, ahead of everything queued.
    if (w && w->visible && !w->update.empty()) SendMessage(hwnd, WM_PAINT, 0, 0);
}
PELORIN_API_CATCH()

HDC GetDC(HWND hwnd) try {
    if (!hwnd) return gdi::open_window_dc(nullptr, {}, {});
    Window* w = find(hwnd);
    if (!w) return 0;
    Window* r = root_of(w);
    if (!r->toplevel) return 0;
    // A child has no surface of its own; it draws on its top-level window's, shifted and clipped
    // to its client area.
    return gdi::open_window_dc(&r->toplevel->surface(), client_origin_in_surface(w),
                               client_clip_in_surface(w));
}
PELORIN_API_CATCH(0)

HDC GetWindowDC(HWND hwnd) try {
    Window* w = find(hwnd);
    if (!w || w->is_child() || !w->toplevel) return GetDC(hwnd);
    return gdi::open_window_dc(&w->toplevel->surface(), {0, 0}, {0, 0, w->rect.width(), w->rect.height()});
}
PELORIN_API_CATCH(0)

int16_t ReleaseDC(HWND, HDC hdc) try {
    if (!gdi::is_window_dc(hdc)) return 0;
    gdi::close_window_dc(hdc);
    return 1;
}
PELORIN_API_CATCH(0)

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) try {
    Window* w = find(hwnd);
    if (!w || !ps) return 0;
    Rect upd = w->update;
    bool erase = w->erase;
    // Emptied before the erase message goes out, so anything invalidated during painting starts a
    // new update area instead of being lost.
    w->update = {};
    w->erase = false;
    Window* r = root_of(w);
    if (!r->toplevel) return 0;
    Point o = client_origin_in_surface(w);
    // The update area moves from client to surface coordinates: with the origin at 4, 24, the area
    // 0, 0, 50, 20 becomes 4, 24, 54, 44.
    Rect clip = client_clip_in_surface(w).intersect(upd.offset(o.x, o.y));
    HDC hdc = gdi::open_window_dc(&r->toplevel->surface(), o, clip);
    ps->hdc = hdc;
    ps->rcPaint = RECT{static_cast<int16_t>(upd.left), static_cast<int16_t>(upd.top),
                       static_cast<int16_t>(upd.right), static_cast<int16_t>(upd.bottom)};
    ps->fErase = TRUE;
    if (erase && visible_on_screen(w)) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, hdc, 0) ? FALSE : TRUE;
    return hdc;
}
PELORIN_API_CATCH(0)

void EndPaint(HWND, const PAINTSTRUCT* ps) try {
    // Only the DC is given back; BeginPaint has already emptied the update area.
    if (ps && gdi::is_window_dc(ps->hdc)) gdi::close_window_dc(ps->hdc);
}
PELORIN_API_CATCH()
