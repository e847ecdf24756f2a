// The X11 backend: windows through X11TopLevel, raw events from the X
// connection and the signal pipe, the real pointer and the clock.
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <poll.h>

#include "platform/backend/x11/context.h"
#include "platform/backend/x11/errors.h"
#include "platform/backend/x11/events.h"
#include "platform/backend/x11/signals.h"
#include "platform/backend/x11/window.h"
#include "platform/backend/x11/wm.h"
#include "platform/backend/x11/x11.h"
#include "platform/x11_shared/display_key.h"
#include "platform/x11_shared/dpi.h"

namespace pelorin::backend {

namespace {

using Clock = std::chrono::steady_clock;

// The root tells of the screen's size; while the saver holds the input, also
// of what every client does to the root's children (for the guard).
constexpr long kRootEvents = StructureNotifyMask;
constexpr long kRootEventsWhileHeld = kRootEvents | SubstructureNotifyMask;
using x11::Context;
using x11::X11TopLevel;

// xss-lock's descriptor, if it is still open.
int sleep_lock_of(const Options& o) {
    if (o.sleep_lock_fd < 0 || fcntl(o.sleep_lock_fd, F_GETFD) == -1) return -1;
    return o.sleep_lock_fd;
}

// An EWMH window manager announces itself on the root window.
bool window_manager_running_on(Context& c) {
    const Atom check = XInternAtom(c.dpy, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    x11::ErrorTrap trap(c.dpy);
    const bool found = XGetWindowProperty(c.dpy, c.root, check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &count, &after, &data) == Success &&
                       data && count == 1;
    if (data) XFree(data);
    return found;
}

class X11Backend final : public Backend {
public:
    X11Backend(std::shared_ptr<Context> ctx, const Options& o)
        : ctx_(std::move(ctx)), events_(*ctx_), start_(Clock::now()),
          wall_start_(o.start_time ? *o.start_time : static_cast<int64_t>(std::time(nullptr))) {
        // Only an automatic scale asks the server about the screen's size.
        if (o.scale == 0) dpi_ = x11_shared::desktop_dpi(ctx_->dpy, ctx_->root);
        ctx_->sleep_lock_fd = sleep_lock_of(o);
        if (!ctx_->embed) {
            XSelectInput(ctx_->dpy, ctx_->root, kRootEvents);
            // Held keys repeat as presses alone, as on Windows.
            Bool supported = False;
            XkbSetDetectableAutoRepeat(ctx_->dpy, True, &supported);
        }
        XFlush(ctx_->dpy);
    }

    ~X11Backend() override { ctx_->close_sleep_lock(); }

    bool window_manager_running() const { return window_manager_running_on(*ctx_); }

    Size screen_size() const override { return ctx_->screen_size; }
    std::optional<double> dots_per_inch() const override { return dpi_; }

    bool decorates_windows() const override {
        return !ctx_->saver && !ctx_->embed && window_manager_running();
    }
    bool has_foreign_active_window() override { return x11::active_desktop_window(*ctx_) != 0; }
    // The grabs go on the root, before any window of the saver shows, and
    // stay there for the whole run; the root's substructure tells the guard
    // what other clients do to the saver's windows.
    InputHold hold_input(bool hold, std::string& why) override {
        Context& c = *ctx_;
        if (c.embed) return InputHold::HeldByHost;
        if (!hold) {
            c.guard.set_enforcing(false);
            XSelectInput(c.dpy, c.root, kRootEvents);
            c.grab.release(c.dpy);
            return InputHold::Refused;
        }
        if (!c.grab.take(c.dpy, c.root, c.cursor(), why)) return InputHold::Refused;
        XSelectInput(c.dpy, c.root, kRootEventsWhileHeld);
        c.guard.set_enforcing(true);
        XFlush(c.dpy);
        return x11_grabs_unreliable() ? InputHold::XOnly : InputHold::Held;
    }

    std::unique_ptr<TopLevel> create_toplevel(const TopLevelAttributes& attributes) override {
        std::string why;
        auto t = X11TopLevel::create(ctx_, attributes, why);
        if (!t) std::fprintf(stderr, "pelorin.scr: cannot make a window: %s\n", why.c_str());
        return t;
    }

    void restack(std::span<TopLevel* const> bottom_to_top) override { events_.restack(bottom_to_top); }

    // A pure read. While the saver holds the pointer every move reaches us
    // as an event, so the position is that of the latest one translated (or
    // of our own warp); otherwise the server is asked. Events that arrive
    // meanwhile wait in Xlib's queue: they are read and acted on only in
    // next_event, never from inside a window procedure that asks.
    Point cursor_pos() override {
        Context::Pointer& p = ctx_->pointer;
        if (!ctx_->grab.held()) p.known = false;
        if (p.known) return p.pos;
        Window root_ret = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(ctx_->dpy, ctx_->root, &root_ret, &child, &rx, &ry, &wx, &wy, &mask);
        if (ctx_->grab.held()) {
            p.known = true;
            p.pos = {rx, ry};
            p.warp_serial = LastKnownRequestProcessed(ctx_->dpy);
        }
        return {rx, ry};
    }

    void warp_cursor(Point p) override {
        if (ctx_->embed) return; // the hosting saver owns the input
        const Size s = ctx_->screen_size;
        // The server clamps to the screen the same way.
        const int x = std::clamp(p.x, 0, std::max(0, s.width - 1));
        const int y = std::clamp(p.y, 0, std::max(0, s.height - 1));
        ctx_->pointer.pos = {x, y};
        ctx_->pointer.warp_serial = NextRequest(ctx_->dpy);
        XWarpPointer(ctx_->dpy, None, ctx_->root, 0, 0, 0, 0, x, y);
        XFlush(ctx_->dpy);
    }

    // The hosting screen saver owns its window's pointer.
    void set_cursor(PointerShape shape) override {
        if (ctx_->embed || ctx_->cursor_shape == shape) return;
        ctx_->cursor_shape = shape;
        for (X11TopLevel* t : ctx_->windows) t->apply_cursor();
        ctx_->grab.set_cursor(ctx_->dpy, ctx_->cursor());
        XFlush(ctx_->dpy);
    }

    void beep() override {
        XBell(ctx_->dpy, 0);
        XFlush(ctx_->dpy);
    }

    uint64_t now_ms() override {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count());
    }

    int64_t wall_seconds() override {
        return wall_start_ + std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start_).count();
    }

    bool next_event(std::optional<uint64_t> deadline, RawEvent& out) override {
        const bool got = wait_event(deadline, out);
        // The program draws into shared memory as soon as it runs again.
        for (X11TopLevel* w : ctx_->windows) w->settle();
        return got;
    }

    // A copy that draws into xscreensaver's window is not a second saver on
    // the display: it is the one for that window.
    std::string instance_key() const override {
        std::string key = x11_shared::display_key(ctx_->dpy);
        if (ctx_->embed) {
            char id[32];
            std::snprintf(id, sizeof id, "-window-0x%lx", static_cast<unsigned long>(ctx_->embed));
            key += id;
        }
        return key;
    }

private:
    bool presents_pending() const {
        if (ctx_->transfer && ctx_->transfer->busy()) return true;
        for (const X11TopLevel* w : ctx_->windows)
            if (w->busy()) return true;
        return false;
    }

    bool wait_event(std::optional<uint64_t> deadline, RawEvent& out) {
        ::Display* dpy = ctx_->dpy;
        for (;;) {
            if (signal_ready_) {
                for (int s : signals_.take()) events_.push_terminate(x11::ending_of(s));
            }
            signal_ready_ = false;
            if (events_.pop(out)) return true;
            // Events that calls since the last round read are in Xlib's queue;
            // the socket is read only when the last poll said it has more.
            if (XQLength(dpy) > 0) {
                XEvent e;
                XNextEvent(dpy, &e);
                events_.translate(e);
                continue;
            }
            if (x_readable_) {
                x_readable_ = false;
                if (XEventsQueued(dpy, QueuedAfterReading) > 0) continue;
            }
            int timeout = -1;
            if (deadline) {
                const uint64_t now = now_ms();
                if (now >= *deadline) return false;
                timeout = static_cast<int>(std::min<uint64_t>(*deadline - now, 60'000));
            }
            XFlush(dpy);
            // Flushing may have read events while it waited to write.
            if (XQLength(dpy) > 0) continue;
            // Just after a present the server answers with its completion.
            // Waking for that alone would double the wake-ups of a running
            // animation, so until its next tick (at most one timer interval)
            // the socket waits; input then waits at most that long.
            const bool watch_x = !(deadline && timeout <= kQuietWaitMs && presents_pending());
            // Negative descriptors are left out of the poll.
            pollfd fds[2] = {{watch_x ? ConnectionNumber(dpy) : -1, POLLIN, 0},
                             {signals_.ok() ? signals_.fd() : -1, POLLIN, 0}};
            if (poll(fds, 2, timeout) > 0) {
                if (watch_x) x_readable_ = (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
                signal_ready_ = (fds[1].revents & POLLIN) != 0;
            }
            if (!watch_x) x_readable_ = true;
        }
    }

    static constexpr int kQuietWaitMs = 60;

    std::shared_ptr<Context> ctx_;
    std::optional<double> dpi_;
    x11::EventTranslator events_;
    SignalPipe signals_{SIGTERM, SIGINT, SIGHUP};
    Clock::time_point start_;
    int64_t wall_start_;
    bool x_readable_ = true;
    bool signal_ready_ = true;
};

} // namespace

std::unique_ptr<Backend> make_x11_backend(const Options& options, const ColorTable& colors,
                                          std::string& error) {
    auto ctx = Context::open(colors, options, error);
    if (!ctx) return nullptr;
    return std::make_unique<X11Backend>(std::move(ctx), options);
}

bool x11_grabs_unreliable() { return options().wayland && !options().embed_window; }

} // namespace pelorin::backend
