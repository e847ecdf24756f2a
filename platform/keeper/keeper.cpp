#include "platform/keeper/keeper.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <X11/XKBlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/core/signal_pipe.h"
#include "platform/core/start_clock.h"
#include "platform/keeper/child.h"
#include "platform/keeper/cover.h"
#include "platform/kernel/instance.h"
#include "platform/xhold/grab.h"
#include "platform/xhold/guard.h"
#include "platform/xhold/keeper_link.h"
#include "win16.h"

namespace pelorin::keeper {

namespace {

using Clock = std::chrono::steady_clock;
using xhold::StackGuard;

// A child asked to close that has not ended by then is killed.
constexpr auto kCloseGrace = std::chrono::seconds(5);

const Settings* g_settings = nullptr;

bool protection_on() {
    const Settings& s = *g_settings;
    return GetPrivateProfileInt(s.section.c_str(), s.key.c_str(), 0, s.file.c_str()) != 0;
}

// Other clients' windows come and go under the keeper's requests; their
// errors are no reason to end.
int ignore_x_error(::Display*, XErrorEvent*) { return 0; }

int on_io_error(::Display*) {
    std::fprintf(stderr, "pelorin.scr: the connection to the X server is gone; ending\n");
    const bool locked = protection_on();
    if (locked)
        std::fprintf(stderr, "pelorin.scr: the password-protected saver lost its hold of the screen\n");
    std::fflush(nullptr);
    _exit(locked ? 1 : 0);
}

void close_sleep_lock() {
    const char* v = std::getenv("XSS_SLEEP_LOCK_FD");
    if (!v || !*v) return;
    char* end = nullptr;
    const long fd = std::strtol(v, &end, 10);
    if (!end || *end || fd < 0 || fd > 65535 || fcntl(static_cast<int>(fd), F_GETFD) == -1) return;
    close(static_cast<int>(fd));
}

bool stats_on() {
    const char* v = std::getenv("PELORIN_STATS");
    return v && v[0] == '1' && !v[1];
}

class Keeper {
public:
    explicit Keeper(const Settings& s) : settings_(s) {}
    ~Keeper() {
        if (dpy_) XCloseDisplay(dpy_);
    }

    int run();

private:
    bool cover_screen();
    void loop();
    void on_event(XEvent& e);
    void on_signals();
    void read_link();
    void apply_stack(const xhold::LinkStack& s);
    void check_focus();
    void replace_cover();
    void start_child();
    void child_ended(int wait_status);
    void close_saver();
    void finish(int status);
    StackGuard::Placed cover_placed() const;

    const Settings& settings_;
    ::Display* dpy_ = nullptr;
    Window root_ = 0;
    Cover cover_;
    xhold::InputGrab grab_;
    StackGuard guard_;
    SignalPipe signals_{SIGTERM, SIGINT, SIGHUP, SIGCHLD};
    Child child_;
    Backoff backoff_;
    bool link_open_ = false;
    // The child said that its saver ended as the program ended it.
    bool released_ = false;
    bool closing_ = false;
    bool finished_ = false;
    int status_ = 0;
    std::optional<Clock::time_point> restart_at_, kill_at_;
    // The child's windows whose focus the keeper watches.
    std::array<Window, StackGuard::kMaxWindows> watched_{};
    size_t watched_count_ = 0;
};

StackGuard::Placed Keeper::cover_placed() const {
    return {cover_.window(), 0, 0, static_cast<unsigned>(cover_.width()),
            static_cast<unsigned>(cover_.height())};
}

int Keeper::run() {
    // Standard error may be a pipe whose reader went with a closed terminal:
    // saying why a SIGHUP is ignored must not end the lock. The child, the
    // saver, inherits this.
    std::signal(SIGPIPE, SIG_IGN);
    dpy_ = XOpenDisplay(nullptr);
    if (!dpy_) {
        const char* name = std::getenv("DISPLAY");
        std::fprintf(stderr, "pelorin.scr: cannot open the X display %s\n",
                     name && *name ? name : "(DISPLAY is not set)");
        return 2;
    }
    fcntl(ConnectionNumber(dpy_), F_SETFD, FD_CLOEXEC);
    XSetErrorHandler(ignore_x_error);
    XSetIOErrorHandler(on_io_error);
    root_ = DefaultRootWindow(dpy_);

    // A saver already running: nothing shown, as without a keeper; a dialog
    // stops only a saver that does not lock.
    const bool locks = protection_on();
    kernel::InstanceLock instance;
    if (instance.acquire(xhold::display_key(dpy_), kernel::InstanceKind::Saver).stop_saver(locks)) return 0;

    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (locks && wayland && *wayland) {
        std::fprintf(stderr, "pelorin.scr: the password-protected saver does not start: under Wayland the "
                             "screen cannot be held\n");
        return 1;
    }
    if (!cover_screen()) {
        finish(protection_on() ? 1 : 0);
        return status_;
    }
    start_child();
    loop();
    return status_;
}

bool Keeper::cover_screen() {
    std::string why;
    if (!cover_.show(dpy_, why)) {
        std::fprintf(stderr, "pelorin.scr: the screen saver does not start: %s\n", why.c_str());
        return false;
    }
    // The pointer shows the cursor of the window under it: the cover's
    // hidden one, or what the child set on its own windows.
    if (!grab_.take(dpy_, root_, None, why)) {
        if (protection_on())
            std::fprintf(stderr, "pelorin.scr: the password-protected saver does not start: %s\n",
                         why.c_str());
        else
            std::fprintf(stderr, "pelorin.scr: the screen saver does not start: %s\n", why.c_str());
        return false;
    }
    cover_.take_focus();
    XSelectInput(dpy_, root_, StructureNotifyMask | SubstructureNotifyMask);
    const StackGuard::Placed cover = cover_placed();
    guard_.keep(dpy_, std::span(&cover, 1));
    guard_.set_enforcing(true);
    // Held keys repeat as presses alone, as on Windows.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(dpy_, True, &supported);
    XSync(dpy_, False);
    if (stats_on())
        std::fprintf(stderr, "pelorin.scr: stats: cover up (mapped, both grabs held) at %.1f ms\n",
                     ms_since_start());
    cover_.show_copy();
    XSync(dpy_, False);
    close_sleep_lock();
    return true;
}

void Keeper::start_child() {
    restart_at_.reset();
    xhold::KeeperLink link;
    link.cover = cover_.window();
    link.snapshot = cover_.snapshot();
    link.width = cover_.snapshot_width();
    link.height = cover_.snapshot_height();
    std::string why;
    if (!child_.start(settings_.program, settings_.argv, link, why)) {
        std::fprintf(stderr, "pelorin.scr: %s\n", why.c_str());
        child_ended(127 << 8);
        return;
    }
    link_open_ = true;
    released_ = false;
}

void Keeper::loop() {
    bool x_readable = true;
    while (!finished_) {
        while (!finished_ &&
               (XQLength(dpy_) > 0 || (x_readable && XEventsQueued(dpy_, QueuedAfterReading) > 0))) {
            XEvent e;
            XNextEvent(dpy_, &e);
            // What the child said before it changed its windows is heard
            // before the change itself.
            read_link();
            on_event(e);
        }
        if (finished_) break;
        x_readable = false;
        const auto now = Clock::now();
        if (restart_at_ && now >= *restart_at_) {
            start_child();
            continue;
        }
        if (kill_at_ && now >= *kill_at_) {
            kill_at_.reset();
            child_.signal(SIGKILL);
        }
        int timeout = -1;
        for (const auto& at : {restart_at_, kill_at_}) {
            if (!at) continue;
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*at - now).count() + 1;
            if (timeout < 0 || ms < timeout) timeout = static_cast<int>(ms);
        }
        XFlush(dpy_);
        if (XQLength(dpy_) > 0) continue;
        pollfd fds[3] = {{ConnectionNumber(dpy_), POLLIN, 0}, {signals_.fd(), POLLIN, 0}, {-1, POLLIN, 0}};
        if (link_open_) fds[2].fd = child_.link_fd();
        if (poll(fds, 3, timeout) <= 0) continue;
        if (fds[1].revents & POLLIN) on_signals();
        if (fds[2].revents) read_link();
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) x_readable = true;
    }
}

void Keeper::on_event(XEvent& e) {
    // Nothing that another client forges with XSendEvent is news: neither
    // input nor a screen size, which would shrink the cover to nothing.
    if (e.xany.send_event) return;
    xhold::LinkInput input;
    if (xhold::input_of(e, input)) {
        // A child that cannot keep up loses input, never the keeper its
        // sleep.
        if (link_open_) xhold::send_input(child_.link_fd(), input);
        return;
    }
    switch (e.type) {
    case FocusOut: check_focus(); break;
    case ConfigureNotify:
        if (e.xconfigure.window == root_) {
            // The screen changed size: the cover follows, and the guard
            // keeps it at its new size.
            cover_.cover_size(e.xconfigure.width, e.xconfigure.height);
            guard_.moved(cover_placed());
            guard_.raise_all(dpy_);
            break;
        }
        guard_.on_event(dpy_, root_, e);
        break;
    case UnmapNotify:
    case MapNotify:
    case CirculateNotify:
    case ReparentNotify: guard_.on_event(dpy_, root_, e); break;
    case DestroyNotify:
        if (e.xdestroywindow.window == cover_.window()) replace_cover();
        break;
    case MappingNotify: XRefreshKeyboardMapping(&e.xmapping); break;
    default: break;
    }
}

// Any client may destroy any window: a cover destroyed by another client is
// made again at once, under the child's windows, and takes the focus that
// went with it.
void Keeper::replace_cover() {
    const Window old = cover_.window();
    cover_.remake();
    std::array<StackGuard::Placed, StackGuard::kMaxWindows> kept{};
    size_t n = 0;
    for (const StackGuard::Placed& p : guard_.kept()) kept[n++] = p.xid == old ? cover_placed() : p;
    guard_.keep(dpy_, std::span(kept.data(), n));
    check_focus();
}

// The focus belongs on the cover or on a window of the child; when another
// client moves it elsewhere, it comes back.
void Keeper::check_focus() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy_, &focus, &revert);
    if (focus != cover_.window() && !guard_.keeps(focus)) cover_.take_focus();
}

void Keeper::read_link() {
    if (!link_open_) return;
    xhold::LinkStack s;
    for (;;) {
        switch (xhold::receive_child_news(child_.link_fd(), s)) {
        case xhold::ChildNews::Nothing: return;
        case xhold::ChildNews::Stack: apply_stack(s); break;
        case xhold::ChildNews::Released: released_ = true; break;
        case xhold::ChildNews::Gone:
            // Gone, or talking nonsense: its end comes with SIGCHLD.
            link_open_ = false;
            return;
        }
    }
}

void Keeper::apply_stack(const xhold::LinkStack& s) {
    std::array<StackGuard::Placed, StackGuard::kMaxWindows> kept{};
    kept[0] = cover_placed();
    size_t n = 1;
    for (uint32_t i = 0; i < s.count && n < kept.size(); ++i) {
        const StackGuard::Placed& p = s.windows[i];
        if (!p.xid || p.xid == cover_.window()) continue;
        kept[n++] = p;
        bool watched = false;
        for (size_t k = 0; k < watched_count_; ++k) watched = watched || watched_[k] == p.xid;
        if (!watched && watched_count_ < watched_.size()) {
            watched_[watched_count_++] = p.xid;
            XSelectInput(dpy_, p.xid, FocusChangeMask);
        }
    }
    guard_.keep(dpy_, std::span(kept.data(), n));
}

void Keeper::on_signals() {
    for (int s : signals_.take()) {
        switch (s) {
        case SIGCHLD: {
            // What the child said before it ended is heard first.
            read_link();
            int wait_status = 0;
            if (child_.reap(wait_status)) child_ended(wait_status);
            break;
        }
        case SIGTERM: close_saver(); break;
        case SIGINT:
        case SIGHUP:
            if (protection_on()) {
                std::fprintf(stderr, "pelorin.scr: %s ignored: the saver is locked\n",
                             s == SIGINT ? "SIGINT" : "SIGHUP");
                break;
            }
            close_saver();
            break;
        default: break;
        }
        if (finished_) return;
    }
}

// A close: the child ends as the saver closes, then the keeper, with 0.
void Keeper::close_saver() {
    if (!child_.running()) {
        finish(0);
        return;
    }
    closing_ = true;
    child_.signal(SIGTERM);
    kill_at_ = Clock::now() + kCloseGrace;
}

void Keeper::child_ended(int wait_status) {
    link_open_ = false;
    watched_count_ = 0;
    kill_at_.reset();
    // The dead child's windows go with its connection; the cover is on top.
    const StackGuard::Placed cover = cover_placed();
    guard_.keep(dpy_, std::span(&cover, 1));
    cover_.take_focus();
    const bool status_0 = WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
    // Status 0 is an unlock only when the child said that its saver ended:
    // a child whose connection another client cut before its saver
    // existed ends with 0 too.
    if (closing_ || (status_0 && released_)) {
        finish(0);
        return;
    }
    if (!protection_on()) {
        if (!status_0) std::fprintf(stderr, "pelorin.scr: the saver %s\n", describe_end(wait_status).c_str());
        finish(status_of_end(wait_status));
        return;
    }
    const std::string how = status_0 ? "ended with status 0, not unlocked" : describe_end(wait_status);
    cover_.paint_black();
    const auto wait = backoff_.after_death(child_.ran_for());
    std::fprintf(stderr, "pelorin.scr: the saver %s; the screen stays locked, starting it again in %lld s\n",
                 how.c_str(), static_cast<long long>(wait.count()));
    restart_at_ = Clock::now() + wait;
    XFlush(dpy_);
}

void Keeper::finish(int status) {
    finished_ = true;
    status_ = status;
    guard_.set_enforcing(false);
    cover_.remove();
    grab_.release(dpy_);
    XSync(dpy_, False);
}

} // namespace

int run_keeper(const Settings& settings) {
    g_settings = &settings;
    Keeper k(settings);
    return k.run();
}

} // namespace pelorin::keeper
