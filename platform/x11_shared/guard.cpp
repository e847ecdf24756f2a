/*
 * Holds a bottom-to-top list of windows and restores it on the server when events show a
 * difference. on_event first repairs the one window the event names (mapping, place or parent),
 * then compares the whole stack and raises it if the order is wrong. The repairs cause events of
 * their own; these find everything in place and ask for nothing more, which ends the cycle.
 */
#include "platform/x11_shared/guard.h"

#include <algorithm>

namespace pelorin::x11_shared {

void StackGuard::keep(::Display* dpy, std::span<const Placed> bottom_to_top) {
    count_ = std::min(bottom_to_top.size(), kept_.size());
    std::copy_n(bottom_to_top.begin(), count_, kept_.begin());
    raise_all(dpy);
}

StackGuard::Placed* StackGuard::find(Window xid) {
    for (size_t i = 0; i < count_; ++i)
        if (kept_[i].xid == xid) return &kept_[i];
    return nullptr;
}

bool StackGuard::keeps(Window xid) const {
    for (size_t i = 0; i < count_; ++i)
        if (kept_[i].xid == xid) return true;
    return false;
}

// A window that is not kept is ignored. The new place must be recorded, or put_back would return
// the window to the old one.
void StackGuard::moved(const Placed& now) {
    if (Placed* p = find(now.xid)) *p = now;
}

void StackGuard::forget(Window xid) {
    // remove_if keeps the order of the remaining entries, so the list is still bottom to top.
    const auto end = std::remove_if(kept_.begin(), kept_.begin() + static_cast<long>(count_),
                                    [xid](const Placed& p) { return p.xid == xid; });
    count_ = static_cast<size_t>(end - kept_.begin());
}

void StackGuard::raise_all(::Display* dpy) {
    if (!count_) return;
    std::array<Window, kMaxWindows> top_down{};
    // The list is reversed because XRestackWindows wants the top window first.
    for (size_t i = 0; i < count_; ++i) top_down[i] = kept_[count_ - 1 - i].xid;
    // XRestackWindows leaves its first window where it is and puts the others below it, so that
    // one has to be raised beforehand.
    XRaiseWindow(dpy, top_down[0]);
    if (count_ > 1) XRestackWindows(dpy, top_down.data(), static_cast<int>(count_));
    XFlush(dpy);
}

void StackGuard::put_back(::Display* dpy, const Placed& p, const XConfigureEvent& now) {
    // Without this early return each correction's own ConfigureNotify would bring another request.
    if (now.x == p.x && now.y == p.y && static_cast<unsigned>(now.width) == p.width &&
        static_cast<unsigned>(now.height) == p.height && now.border_width == 0)
        return;
    XWindowChanges c{};
    c.x = p.x;
    c.y = p.y;
    c.width = static_cast<int>(p.width);
    c.height = static_cast<int>(p.height);
    c.border_width = 0;
    XConfigureWindow(dpy, p.xid, CWX | CWY | CWWidth | CWHeight | CWBorderWidth, &c);
}

// Right when, from the lowest kept window up, the root's children are the
// kept windows in their order and nothing else.
bool StackGuard::stacked_right(::Display* dpy, Window root) {
    Window root_ret = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    // When the query fails, the order counts as right and nothing is restacked.
    if (!XQueryTree(dpy, root, &root_ret, &parent, &children, &n)) return true;
    size_t i = 0;
    while (i < n && children[i] != kept_[0].xid) ++i;
    // XQueryTree lists children bottom to top. With two kept windows A and B, the children X, A, B
    // leave 2 from A up, which fits; A, X, B leave 3, so the stack is wrong.
    bool right = i < n && n - i == count_;
    for (size_t k = 0; right && k < count_; ++k) right = children[i + k] == kept_[k].xid;
    if (children) XFree(children);
    return right;
}

void StackGuard::on_event(::Display* dpy, Window root, const XEvent& e) {
    if (!enforcing_ || !count_) return;
    switch (e.type) {
    case UnmapNotify:
        // Only the root's copy of an event counts; one selected on the window itself is passed
        // over.
        if (e.xunmap.event != root || !find(e.xunmap.window)) return;
        XMapWindow(dpy, e.xunmap.window);
        break;
    case ConfigureNotify:
        if (e.xconfigure.event != root) return;
        if (const Placed* p = find(e.xconfigure.window)) put_back(dpy, *p, e.xconfigure);
        break;
    case MapNotify:
        if (e.xmap.event != root) return;
        break;
    case CirculateNotify:
        if (e.xcirculate.event != root) return;
        break;
    case ReparentNotify:
        if (e.xreparent.event != root) return;
        // Into another client's window (any client may reparent any
        // window), where it need not show: back onto the root.
        if (const Placed* p = find(e.xreparent.window); p && e.xreparent.parent != root)
            XReparentWindow(dpy, p->xid, root, p->x, p->y);
        break;
    default: return;
    }
    // Asked after the repairs, since the server handles requests in order. A window reparented to
    // the root lands on top of its siblings, which may not be its place.
    if (!stacked_right(dpy, root)) raise_all(dpy);
    XFlush(dpy);
}

} // namespace pelorin::x11_shared
