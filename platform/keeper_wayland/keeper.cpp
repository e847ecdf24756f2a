#include "platform/keeper_wayland/keeper.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/core/display_key.h"
#include "platform/core/options.h"
#include "platform/keeper_shared/waits.h"
#include "platform/keeper_wayland/desktop_copy.h"
#include "platform/keeper_wayland/keeper_class.h"
#include "platform/kernel/instance.h"
#include "win16.h"

namespace pelorin::keeper_wayland {

namespace {

// One program an output, for at most this many outputs.
constexpr size_t kMaxPolled = 16;

void close_sleep_lock() {
    const int fd = options().sleep_lock_fd;
    if (fd >= 0 && fcntl(fd, F_GETFD) != -1) close(fd);
}

// The previous-instance rule's key: the session's X display where it has
// Xwayland, so that a dialog there stops an unprotected saver as on X11;
// else the compositor's socket.
std::string display_key() {
    if (const char* x = env_value(Var::Display)) return display_key_of(x);
    const char* name = env_value(Var::WaylandDisplay);
    return std::string("wayland-display:") + (name ? name : "wayland-0");
}

} // namespace

Keeper::Keeper(const Settings& s)
    : settings_(s), locks_(s.protection.on()),
      seat_(globals_, {[this](wl_surface* w, double x, double y) { on_motion(w, x, y); },
                       [this](backend::Button b, bool down) { on_button(b, down); },
                       [this](const backend::KeyInfo& k, bool down) { on_key(k, down); },
                       [this] { ask_keyboard(); }}) {}

Keeper::~Keeper() { screens_.clear(); }

int Keeper::run() {
    if (!keeper::ready_for_signals(signals_)) return 1;
    if (!connect()) return locks_ ? 1 : 2;
    kernel::InstanceLock instance;
    if (instance.acquire(display_key(), kernel::InstanceKind::Saver).stop_saver(locks_)) return 0;
    if (!hold_screen()) return 1;
    loop();
    release_screen();
    return status_;
}

bool Keeper::connect() {
    connection_.reset(wl_display_connect(nullptr));
    display_ = connection_.get();
    if (!display_) {
        std::fprintf(stderr, "pelorin.scr: cannot connect to the Wayland display %s: %s\n",
                     env_value_or(Var::WaylandDisplay, "wayland-0"), std::strerror(errno));
        return false;
    }
    Globals::Listener l;
    l.output_added = [this](uint32_t name, wl_output* o) { on_output_added(name, o); };
    l.output_removed = [this](uint32_t name) { on_output_removed(name); };
    l.seat_added = [this](wl_seat* s) { seat_.bind(s); };
    // Two roundtrips: the globals, then what the outputs say of themselves.
    if (!globals_.bind(display_, std::move(l)) || wl_display_roundtrip(display_) < 0 ||
        wl_display_roundtrip(display_) < 0) {
        std::fprintf(stderr, "pelorin.scr: the Wayland compositor does not answer\n");
        return false;
    }
    if (!globals_.compositor() || !globals_.shm()) {
        std::fprintf(stderr, "pelorin.scr: the Wayland compositor offers no wl_compositor or wl_shm\n");
        return false;
    }
    return true;
}

// Takes the hold the path gives, then shows a surface on every output.
bool Keeper::hold_screen() {
    std::string why;
    const std::optional<Path> path = choose_path(locks_, globals_.offered(), why);
    if (!path) {
        std::fprintf(stderr, "pelorin.scr: the %sscreen saver does not start: %s\n",
                     locks_ ? "password-protected " : "", why.c_str());
        return false;
    }
    path_ = *path;
    keep_desktop();
    if (path_ == Path::SessionLock)
        lock_.lock(globals_.lock_manager(), [this] {
            for (auto& s : screens_)
                if (s->surface) s->surface->freeze();
        });
    if (path_ == Path::Inhibitor)
        inhibitor_.reset(zwlr_input_inhibit_manager_v1_get_inhibitor(globals_.inhibit_manager()));
    // Another locker's inhibitor is a protocol error, the end of the
    // connection.
    if (wl_display_roundtrip(display_) < 0) {
        std::fprintf(stderr,
                     "pelorin.scr: the password-protected saver does not start: the compositor "
                     "refused the %s (another locker holds it)\n",
                     path_name(path_));
        return false;
    }
    holding_ = true;
    for (auto& s : screens_)
        if (s->info->done()) show_surface(*s);
    if (options().stats) std::fprintf(stderr, "pelorin.scr: stats: on Wayland by %s\n", path_name(path_));
    return true;
}

// A saver that keeps the desktop behind its ball (EraseFlag) gets each
// output's picture as it was, copied before anything of the keeper shows;
// without the compositor's screen copy it is black, and said once.
void Keeper::keep_desktop() {
    const kernel::Protection& p = settings_.protection;
    if (GetPrivateProfileInt(p.section.c_str(), "EraseFlag", 0, p.file.c_str()) == 0) return;
    if (!globals_.screencopy()) {
        std::fprintf(stderr,
                     "pelorin.scr: the compositor offers no zwlr_screencopy_manager_v1: the desktop behind "
                     "the saver is black\n");
        return;
    }
    copy_desktop(display_, globals_, screens_);
}

void Keeper::loop() {
    while (!finished_) {
        const auto now = Clock::now();
        on_timers(now);
        if (finished_) break;
        check_lock_state();
        check_covered();
        if (finished_) break;
        if (!pump(next_timeout(Clock::now()))) connection_lost();
    }
}

void Keeper::on_timers(Clock::time_point now) {
    for (auto& s : screens_)
        if (s->restart_at && now >= *s->restart_at) {
            start_child(*s);
            if (finished_) return;
        }
    if (kill_at_ && now >= *kill_at_) {
        kill_at_.reset();
        for (auto& s : screens_) s->child.signal(SIGKILL);
    }
    for (auto& s : screens_) check_answers(*s, now);
    for (auto& s : screens_)
        if (s->reshow_at && now >= *s->reshow_at && !s->leaving) {
            s->reshow_at.reset();
            std::fprintf(stderr,
                         "pelorin.scr: the compositor closed the surface on an output; showing it again\n");
            s->surface.reset();
            show_surface(*s);
        }
    seat_.run_repeat(now);
}

int Keeper::next_timeout(Clock::time_point now) const {
    int timeout = -1;
    const auto consider = [&](const std::optional<Clock::time_point>& at) {
        keeper::wake_by(timeout, now, at);
    };
    consider(kill_at_);
    consider(seat_.repeat_due());
    for (const auto& s : screens_) {
        consider(s->restart_at);
        consider(s->ping_at);
        consider(s->reshow_at);
        if (s->link_open) consider(s->heard_at + kAnswerWithin);
    }
    return timeout;
}

// One wait for the compositor, the signals and the links; false when the
// connection to the compositor is gone.
bool Keeper::pump(int timeout_ms) {
    while (wl_display_prepare_read(display_) != 0)
        if (wl_display_dispatch_pending(display_) < 0) return false;
    std::array<pollfd, 2 + kMaxPolled> fds{};
    std::array<Screen*, kMaxPolled> polled{};
    fds[0] = {wl_display_get_fd(display_), POLLIN, 0};
    if (wl_display_flush(display_) < 0 && errno == EAGAIN) fds[0].events |= POLLOUT;
    fds[1] = {signals_.fd(), POLLIN, 0};
    size_t n = 0;
    for (auto& s : screens_)
        if (s->link_open && n < kMaxPolled) {
            polled[n] = s.get();
            fds[2 + n++] = {s->child.link_fd(), POLLIN, 0};
        }
    if (poll(fds.data(), 2 + n, timeout_ms) < 0 && errno != EINTR) fds[0].revents = 0;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        if (wl_display_read_events(display_) < 0) return false;
    } else {
        wl_display_cancel_read(display_);
    }
    if (wl_display_dispatch_pending(display_) < 0) return false;
    if (fds[1].revents & POLLIN) on_signals();
    if (finished_) return true;
    // Reading removes no screen: only a child's end does, under SIGCHLD.
    for (size_t i = 0; i < n; ++i)
        if (fds[2 + i].revents) read_link(*polled[i]);
    return wl_display_flush(display_) >= 0 || errno == EAGAIN;
}

// The session lock: locked is when the screen is held; finished before it
// is a lock refused, after it a lock lost.
void Keeper::check_lock_state() {
    if (path_ != Path::SessionLock || lock_.state() != SessionLock::State::Finished) return;
    std::fprintf(stderr,
                 "pelorin.scr: the password-protected saver %s: the compositor ended its session lock\n",
                 covered_ ? "lost its lock" : "does not start");
    finish(1);
}

// Once every output shows the keeper's surface (and, for the session
// lock, the compositor says that it is locked), xss-lock may let the
// system sleep.
void Keeper::check_covered() {
    if (covered_ || screens_.empty()) return;
    if (path_ == Path::SessionLock && lock_.state() != SessionLock::State::Locked) return;
    for (const auto& s : screens_)
        if (!s->leaving && !(s->surface && s->surface->configured() && s->image.valid())) return;
    covered_ = true;
    ask_keyboard();
    wl_display_flush(display_);
    if (options().stats) std::fprintf(stderr, "pelorin.scr: stats: every output covered\n");
    close_sleep_lock();
}

// sway 1.7 gives the keyboard to the oldest overlay surface that asks for
// it, past the input inhibitor: another client's, put up before the lock,
// would get every key typed, the password too. Once every output is
// covered (and when a keyboard comes, until the keeper's surfaces had it)
// the keeper asks where it is; the compositor's answer to a sync comes
// after any focus it gave meanwhile. Once held, a leave is no failure: an
// output that goes takes a focused surface with it, and a lock that ended
// then would open the screen to whoever unplugs a monitor.
void Keeper::ask_keyboard() {
    if (path_ != Path::Inhibitor || !covered_ || finished_ || keyboard_held_ || keyboard_sync_) return;
    static const wl_callback_listener listener = {
        [](void* data, wl_callback*, uint32_t) {
            auto& k = *static_cast<Keeper*>(data);
            k.keyboard_sync_.reset();
            k.check_keyboard();
        },
    };
    keyboard_sync_.reset(wl_display_sync(display_));
    wl_callback_add_listener(keyboard_sync_.get(), &listener, this);
}

// A protected saver whose surfaces do not get the keyboard has not locked,
// as on X11 where another client holds a grab.
void Keeper::check_keyboard() {
    if (finished_ || !seat_.has_keyboard()) return;
    wl_surface* focus = seat_.keyboard_focus();
    if (focus && screen_of(focus)) {
        keyboard_held_ = true;
        return;
    }
    std::fprintf(stderr,
                 "pelorin.scr: the password-protected saver does not start: another client's surface has "
                 "the keyboard\n");
    finish(1);
}

void Keeper::connection_lost() {
    const int error = wl_display_get_error(display_);
    std::fprintf(stderr, "pelorin.scr: the connection to the Wayland compositor is gone (%s); ending\n",
                 std::strerror(error ? error : EPIPE));
    if (locks_)
        std::fprintf(stderr, "pelorin.scr: the password-protected saver lost its hold of the screen\n");
    for (auto& s : screens_) s->child.signal(SIGKILL);
    finished_ = true;
    status_ = locks_ ? 1 : 0;
}

// The run ends; what it held goes after the loop (release_screen), never
// from inside a callback of what it takes down.
void Keeper::finish(int status) {
    finished_ = true;
    status_ = status;
    // The other programs end with their links.
    for (auto& s : screens_) s->child.signal(SIGTERM);
}

void Keeper::release_screen() {
    // The compositor's lock opens for the right password alone; after a
    // close it stays, as when the keeper dies.
    if (unlock_) lock_.unlock();
    for (auto& s : screens_) s->surface.reset();
    inhibitor_.reset();
    // The compositor has it all before the keeper goes.
    wl_display_roundtrip(display_);
}

int run_keeper(const Settings& settings) {
    Keeper k(settings);
    return k.run();
}

} // namespace pelorin::keeper_wayland
