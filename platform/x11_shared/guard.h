// Keeps a stack of the program's own override-redirect windows where the
// program put them, against every other client: mapped, on the root, at
// their place and size, above every other window of the screen and in their
// order. Xlib only, with nothing of the rest of the backend, so that a
// process that holds no more than one cover window can keep it with this
// too.
//
// It acts on the events that SubstructureNotifyMask on the root brings; the
// owner selects that mask while the guard is to act.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include <X11/Xlib.h>

namespace pelorin::x11_shared {

class StackGuard {
public:
    struct Placed {
        Window xid = 0;
        int x = 0, y = 0;
        unsigned width = 1, height = 1;
    };
    static constexpr size_t kMaxWindows = 32;

    // The windows to keep, bottom to top (beyond kMaxWindows the highest are
    // dropped); stacks them so, above everything else.
    void keep(::Display* dpy, std::span<const Placed> bottom_to_top);
    // The program moved or resized one of them.
    void moved(const Placed& now);
    // The program hides or destroys one of them.
    void forget(Window xid);
    // While on, every change another client makes to a kept window or to the
    // stack above the lowest of them is undone when its event comes in.
    void set_enforcing(bool on) { enforcing_ = on; }
    bool enforcing() const { return enforcing_; }

    // The windows kept, bottom to top.
    std::span<const Placed> kept() const { return {kept_.data(), count_}; }
    bool keeps(Window xid) const;

    // One event of the root's substructure; undoes what it reports.
    void on_event(::Display* dpy, Window root, const XEvent& e);
    // Puts the kept windows on top, in their order.
    void raise_all(::Display* dpy);

private:
    Placed* find(Window xid);
    void put_back(::Display* dpy, const Placed& p, const XConfigureEvent& now);
    bool stacked_right(::Display* dpy, Window root);

    std::array<Placed, kMaxWindows> kept_{};
    size_t count_ = 0;
    bool enforcing_ = false;
};

} // namespace pelorin::x11_shared
