#include "platform/keeper/keeper.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <algorithm>
#include <array>
#include <cstring>

// Before Xlib, whose Expose macro would rewrite RawEvent::Kind::Expose.
#include "platform/core/link_protocol.h"
#include "platform/core/shared_image.h"
#include "platform/core/signal_pipe.h"
#include "platform/core/start_clock.h"

#include <X11/XKBlib.h>
#include <X11/cursorfont.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/keeper/child.h"
#include "platform/keeper/cover.h"
#include "platform/keeper/input.h"
#include "platform/keeper/output.h"
#include "platform/keeper/present_stats.h"
#include "platform/keeper/presenter.h"
#include "platform/kernel/instance.h"
#include "platform/x11_shared/display_key.h"
#include "platform/x11_shared/dpi.h"
#include "platform/x11_shared/grab.h"
#include "platform/x11_shared/guard.h"
#include "win16.h"

namespace pelorin::keeper {

namespace {

using Clock = std::chrono::steady_clock;
using x11_shared::StackGuard;

// A child asked to close that has not ended by then is killed.
constexpr auto kCloseGrace = std::chrono::seconds(5);
// A running child is asked every second whether it still answers; one
// that has sent nothing for 4 s has hung (a deadlock, a SIGSTOP).
constexpr auto kPingEvery = std::chrono::seconds(1);
constexpr auto kAnswerWithin = std::chrono::seconds(4);
// Packets read at one go, so that a child that floods the link cannot keep
// the keeper from the X server's events.
constexpr int kPacketsPerRead = 64;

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
        presenter_.close();
        if (dpy_) XCloseDisplay(dpy_);
    }

    int run();

private:
    bool cover_screen();
    bool prepare_images(std::string& why);
    void loop();
    int next_timeout(Clock::time_point now) const;
    void on_event(XEvent& e);
    void on_root_size(int width, int height);
    void on_signals();
    // At most kPacketsPerRead packets, or with all, everything waiting.
    void read_link(bool all = false);
    void on_message(const link::Message& m);
    void present(const link::PresentMessage& p);
    void set_cursor(backend::PointerShape shape);
    void warp(int x, int y);
    void tell_screen();
    void check_answers(Clock::time_point now);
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
    x11_shared::InputGrab grab_;
    StackGuard guard_;
    SignalPipe signals_{SIGTERM, SIGINT, SIGHUP, SIGCHLD};
    Presenter presenter_;
    PresentStats present_stats_;
    // The desktop as the keeper covered it, for every program it starts.
    SharedImage snapshot_;
    Output output_;
    Child& child_ = output_.child;
    Backoff backoff_;
    uint32_t dpi_milli_ = 0;
    std::array<Cursor, 4> shapes_{};
    bool link_open_ = false;
    // The cover shows black, whatever the image holds: a hung child may
    // still be writing into it.
    bool blank_ = false;
    bool screen_unsent_ = false;
    // The cover shows the image (black after a child ended), not the copy.
    bool image_shown_ = false;
    // The child said that its saver ended as the program ended it.
    bool released_ = false;
    bool closing_ = false;
    bool finished_ = false;
    int status_ = 0;
    std::optional<Clock::time_point> restart_at_, kill_at_, ping_at_;
    Clock::time_point heard_at_;
    uint32_t ping_serial_ = 0;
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
    if (instance.acquire(x11_shared::display_key(dpy_), kernel::InstanceKind::Saver).stop_saver(locks))
        return 0;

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
    // The child starts while the keeper makes the images, which it waits
    // for: its own start-up and theirs overlap.
    start_child();
    if (finished_) return status_; // an unprotected saver whose child could not start
    std::string why;
    if (!prepare_images(why)) {
        std::fprintf(stderr, "pelorin.scr: the screen saver does not start: %s\n", why.c_str());
        child_.signal(SIGKILL);
        finish(protection_on() ? 1 : 0);
        return status_;
    }
    if (stats_on()) std::fprintf(stderr, "pelorin.scr: stats: images ready at %.1f ms\n", ms_since_start());
    tell_screen();
    loop();
    return status_;
}

bool Keeper::cover_screen() {
    std::string why;
    if (!cover_.show(dpy_, why)) {
        std::fprintf(stderr, "pelorin.scr: the screen saver does not start: %s\n", why.c_str());
        return false;
    }
    // The pointer shows the cursor of the window under it: the cover's,
    // hidden until the child asks for a shape.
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

// The screen image that programs draw into, at the root's size, and the
// snapshot: the server's copy of the desktop as pixels. Until a program
// presents, the cover shows the copy by itself.
bool Keeper::prepare_images(std::string& why) {
    if (!presenter_.open(dpy_, why)) return false;
    Window root_ret = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(dpy_, root_, &root_ret, &x, &y, &width, &height, &border, &depth);
    if (!output_.image.create(static_cast<int>(width), static_cast<int>(height))) {
        why = "the system gives no shared memory for the screen image";
        return false;
    }
    presenter_.use(output_.image, output_.origin);
    // Attached by the server and the keeper: gone with the last of them.
    output_.image.mark_removed();
    if (snapshot_.create(cover_.snapshot_width(), cover_.snapshot_height())) {
        const bool read = presenter_.read(cover_.snapshot(), snapshot_);
        snapshot_.mark_removed();
        if (!read) snapshot_.detach();
    }
    if (const std::optional<double> dpi = x11_shared::desktop_dpi(dpy_, root_))
        dpi_milli_ = static_cast<uint32_t>(std::clamp(*dpi, 1.0, 100000.0) * 1000.0 + 0.5);
    return true;
}

void Keeper::start_child() {
    restart_at_.reset();
    std::string why;
    if (!child_.start(settings_.program, settings_.argv, why)) {
        std::fprintf(stderr, "pelorin.scr: %s\n", why.c_str());
        child_ended(127 << 8);
        return;
    }
    link_open_ = true;
    released_ = false;
    output_.presented = false;
    heard_at_ = Clock::now();
    ping_at_ = heard_at_ + kPingEvery;
    // At the first start the images are not made yet: run() tells it.
    if (output_.image.valid()) tell_screen();
}

// The Screen message, the first that a child gets, and again with each new
// image.
void Keeper::tell_screen() {
    if (!link_open_) return;
    link::ScreenMessage m;
    m.serial = output_.serial;
    m.image = output_.image.layout();
    if (snapshot_.valid()) m.snapshot = snapshot_.layout();
    Window root_ret = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (XQueryPointer(dpy_, root_, &root_ret, &child, &rx, &ry, &wx, &wy, &mask)) {
        m.pointer_x = rx - output_.origin.x;
        m.pointer_y = ry - output_.origin.y;
    }
    m.dpi_milli = dpi_milli_;
    // A child that is behind with its input may have no room for it now;
    // it must not go on drawing into an image that is no longer shown.
    screen_unsent_ = !link::send_screen(child_.link_fd(), m);
}

void Keeper::loop() {
    bool x_readable = true;
    while (!finished_) {
        while (!finished_ &&
               (XQLength(dpy_) > 0 || (x_readable && XEventsQueued(dpy_, QueuedAfterReading) > 0))) {
            XEvent e;
            XNextEvent(dpy_, &e);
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
        check_answers(now);
        const int timeout = next_timeout(now);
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

int Keeper::next_timeout(Clock::time_point now) const {
    std::optional<Clock::time_point> hang_at;
    if (link_open_) hang_at = heard_at_ + kAnswerWithin;
    int timeout = -1;
    for (const auto& at : {restart_at_, kill_at_, ping_at_, hang_at}) {
        if (!at) continue;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*at - now).count() + 1;
        if (timeout < 0 || ms < timeout) timeout = static_cast<int>(std::max<int64_t>(ms, 0));
    }
    return timeout;
}

// A child that has sent nothing, not even the answer to a ping, for a few
// seconds has hung: its picture stays frozen and the password cannot be
// typed. It goes as after a crash, and a new one starts while protected.
void Keeper::check_answers(Clock::time_point now) {
    if (!link_open_ || !child_.running()) return;
    if (screen_unsent_) tell_screen();
    if (now - heard_at_ >= kAnswerWithin) {
        std::fprintf(stderr, "pelorin.scr: the saver stopped answering\n");
        link_open_ = false;
        ping_at_.reset();
        blank_ = true;
        cover_.paint_black();
        // SIGKILL ends a stopped process too; its end is the usual SIGCHLD.
        child_.signal(SIGKILL);
        return;
    }
    if (ping_at_ && now >= *ping_at_) {
        link::send_ping(child_.link_fd(), ++ping_serial_);
        ping_at_ = now + kPingEvery;
    }
}

void Keeper::on_event(XEvent& e) {
    // Nothing that another client forges with XSendEvent is news: neither
    // input nor a screen size, which would shrink the cover to nothing.
    if (e.xany.send_event) return;
    link::InputMessage input;
    if (input_message(e, output_.origin, input)) {
        // A child that cannot keep up loses input, never the keeper its
        // sleep.
        if (link_open_) link::send_input(child_.link_fd(), input);
        return;
    }
    switch (e.type) {
    case Expose:
        // Repaired at once, whatever the child does (it may be stopped):
        // from the image, or before the first present from the copy; while
        // blank the cover's black background does it.
        if (e.xexpose.window != cover_.window() || blank_) break;
        if (image_shown_)
            presenter_.expose(cover_.window(), {e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width,
                                                e.xexpose.y + e.xexpose.height});
        else
            cover_.repair(e.xexpose);
        break;
    case FocusOut: check_focus(); break;
    case ConfigureNotify:
        if (e.xconfigure.window == root_) {
            on_root_size(e.xconfigure.width, e.xconfigure.height);
            break;
        }
        guard_.on_event(dpy_, cover_.parent(), e);
        break;
    case UnmapNotify:
        // The overlay is any client's to unmap: it maps again.
        if (e.xunmap.window == cover_.overlay() && e.xunmap.event == root_)
            XMapWindow(dpy_, cover_.overlay());
        guard_.on_event(dpy_, cover_.parent(), e);
        break;
    case MapNotify:
    case CirculateNotify:
    case ReparentNotify: guard_.on_event(dpy_, cover_.parent(), e); break;
    case DestroyNotify:
        if (e.xdestroywindow.window == cover_.window()) replace_cover();
        break;
    case MappingNotify: XRefreshKeyboardMapping(&e.xmapping); break;
    default:
        // A compositing manager came or went: the cover moved, on top.
        if (cover_.on_compositor(e)) guard_.raise_all(dpy_);
        break;
    }
}

// The screen changed size: the cover follows, and the guard keeps it at its
// new size; the program gets a new image of the new size, holding what the
// old one held where both reach.
void Keeper::on_root_size(int width, int height) {
    cover_.cover_size(width, height);
    guard_.moved(cover_placed());
    guard_.raise_all(dpy_);
    if (width <= 0 || height <= 0 || (width == output_.image.width() && height == output_.image.height()))
        return;
    SharedImage next;
    if (!next.create(width, height)) {
        std::fprintf(stderr,
                     "pelorin.scr: no shared memory for a screen of %dx%d; the image stays as it was\n",
                     width, height);
        return;
    }
    presenter_.settle();
    const int w = std::min(width, output_.image.width());
    const int h = std::min(height, output_.image.height());
    for (int y = 0; y < h; ++y) std::memcpy(next.row(y), output_.image.row(y), static_cast<size_t>(w) * 4);
    // The old image goes once the server has let it go; the child keeps
    // its own mapping until it takes the new one.
    SharedImage old = std::move(output_.image);
    output_.image = std::move(next);
    presenter_.use(output_.image, output_.origin);
    output_.image.mark_removed();
    ++output_.serial;
    tell_screen();
}

// Any client may destroy any window: a cover destroyed by another client is
// made again at once, and takes the focus that went with it. Its exposure
// brings the image back.
void Keeper::replace_cover() {
    cover_.remake();
    const StackGuard::Placed cover = cover_placed();
    guard_.keep(dpy_, std::span(&cover, 1));
    check_focus();
}

// The focus belongs on the cover; when another client moves it elsewhere,
// it comes back.
void Keeper::check_focus() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy_, &focus, &revert);
    if (focus != cover_.window()) cover_.take_focus();
}

void Keeper::read_link(bool all) {
    if (!link_open_) return;
    link::Message m;
    bool heard = false;
    for (int i = 0; (all || i < kPacketsPerRead) && link_open_; ++i) {
        const link::Received got = link::receive_from_program(child_.link_fd(), m);
        if (got == link::Received::Nothing) break;
        if (got == link::Received::Gone) {
            // Gone, or talking nonsense: its end comes with SIGCHLD.
            link_open_ = false;
            ping_at_.reset();
            break;
        }
        heard = true;
        on_message(m);
    }
    if (heard) heard_at_ = Clock::now();
}

void Keeper::on_message(const link::Message& m) {
    switch (m.kind) {
    case link::Kind::Present: present(m.present); break;
    case link::Kind::Cursor: set_cursor(static_cast<backend::PointerShape>(m.small.value)); break;
    case link::Kind::Warp: warp(m.small.x, m.small.y); break;
    case link::Kind::Beep: XBell(dpy_, 0); break;
    case link::Kind::Released: released_ = true; break;
    default: break; // a Pong: that it came is all
    }
}

void Keeper::present(const link::PresentMessage& p) {
    if (blank_) return;
    std::array<Rect, link::PresentMessage::kMaxRects> rects{};
    for (uint32_t i = 0; i < p.count; ++i)
        rects[i] = {p.rects[i][0], p.rects[i][1], p.rects[i][2], p.rects[i][3]};
    if (!output_.presented) {
        output_.presented = true;
        image_shown_ = true;
    }
    presenter_.present(cover_.window(), std::span(rects.data(), p.count));
    present_stats_.record(std::span(rects.data(), p.count), {output_.image.width(), output_.image.height()});
}

// The cursors of the shapes, as the X11 backend shows them over its own
// windows.
void Keeper::set_cursor(backend::PointerShape shape) {
    using backend::PointerShape;
    Cursor& c = shapes_[static_cast<size_t>(shape)];
    if (!c) {
        switch (shape) {
        case PointerShape::Hidden: c = cover_.hidden_cursor(); break;
        case PointerShape::Arrow: c = XCreateFontCursor(dpy_, XC_left_ptr); break;
        case PointerShape::IBeam: c = XCreateFontCursor(dpy_, XC_xterm); break;
        case PointerShape::Wait: c = XCreateFontCursor(dpy_, XC_watch); break;
        }
    }
    cover_.set_cursor(c);
}

void Keeper::warp(int x, int y) {
    // The server clamps to the screen the same way.
    x = std::clamp(x, 0, std::max(0, output_.image.width() - 1)) + output_.origin.x;
    y = std::clamp(y, 0, std::max(0, output_.image.height() - 1)) + output_.origin.y;
    XWarpPointer(dpy_, None, root_, 0, 0, 0, 0, x, y);
}

void Keeper::on_signals() {
    for (int s : signals_.take()) {
        switch (s) {
        case SIGCHLD: {
            // What the child said before it ended is heard first, all of it:
            // its Released may come after many presents.
            read_link(true);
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
    kill_at_.reset();
    ping_at_.reset();
    guard_.raise_all(dpy_);
    cover_.take_focus();
    set_cursor(backend::PointerShape::Hidden);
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
    // Nothing writes into the image now: it shows black too, for the
    // exposures until the next child presents, and for that child.
    presenter_.settle();
    for (int y = 0; y < output_.image.height(); ++y)
        std::memset(output_.image.row(y), 0, static_cast<size_t>(output_.image.width()) * 4);
    blank_ = false;
    image_shown_ = true;
    const auto wait = backoff_.after_death(child_.ran_for());
    std::fprintf(stderr, "pelorin.scr: the saver %s; the screen stays locked, starting it again in %lld s\n",
                 how.c_str(), static_cast<long long>(wait.count()));
    restart_at_ = Clock::now() + wait;
    XFlush(dpy_);
}

void Keeper::finish(int status) {
    finished_ = true;
    present_stats_.print();
    status_ = status;
    guard_.set_enforcing(false);
    presenter_.close();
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
