#include "platform/keeper/keeper.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

// Before Xlib, whose Expose macro would rewrite RawEvent::Kind::Expose.
#include "platform/core/link_protocol.h"
#include "platform/core/options.h"
#include "platform/core/shared_image.h"
#include "platform/core/signal_pipe.h"
#include "platform/core/start_clock.h"

#include <X11/XKBlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/core/areas.h"
#include "platform/keeper/cover.h"
#include "platform/keeper/input.h"
#include "platform/keeper/output.h"
#include "platform/keeper/present_stats.h"
#include "platform/keeper/presenter.h"
#include "platform/keeper/send_requests.h"
#include "platform/keeper_shared/child.h"
#include "platform/keeper_shared/program_end.h"
#include "platform/keeper_shared/waits.h"
#include "platform/kernel/instance.h"
#include "platform/x11_shared/display_key.h"
#include "platform/x11_shared/dpi.h"
#include "platform/x11_shared/grab.h"
#include "platform/x11_shared/guard.h"
#include "platform/x11_shared/monitors.h"
#include "win16.h"

namespace pelorin::keeper {

namespace {

using Clock = std::chrono::steady_clock;
using x11_shared::StackGuard;

// One program a monitor, for at most this many monitors.
constexpr size_t kMaxOutputs = 16;
// The monitors are read again this often: RandR 1.5 tells of no monitor
// that xrandr --setmonitor adds or takes away.
constexpr auto kMonitorsEvery = std::chrono::milliseconds(500);

const Settings* g_settings = nullptr;

// Other clients' windows come and go under the keeper's requests; their
// errors are no reason to end.
int ignore_x_error(::Display*, XErrorEvent*) { return 0; }

int on_io_error(::Display*) {
    std::fprintf(stderr, "pelorin.scr: the connection to the X server is gone; ending\n");
    const bool locked = g_settings->protection.on();
    if (locked)
        std::fprintf(stderr, "pelorin.scr: the password-protected saver lost its hold of the screen\n");
    std::fflush(nullptr);
    _exit(locked ? 1 : 0);
}

void close_sleep_lock() {
    const int fd = options().sleep_lock_fd;
    if (fd >= 0 && fcntl(fd, F_GETFD) != -1) close(fd);
}

bool stats_on() { return options().stats; }

class Keeper {
public:
    explicit Keeper(const Settings& s) : settings_(s) {}
    ~Keeper() {
        outputs_.clear();
        if (dpy_) XCloseDisplay(dpy_);
    }

    int run();

private:
    bool cover_screen();
    void hold_screen();
    bool prepare_images(Output& out, std::string& why);
    bool make_image(Output& out);
    uint32_t monitor_dpi_milli(const Output& out) const;
    void take_snapshot(Output& out);
    bool copy_from_snapshots(Output& out);
    void repair_desktop(Output& out, const Rect& part);
    void drop_copy_if_unused();
    Output& add_output(const x11_shared::Monitor& m);
    void loop();
    int next_timeout(Clock::time_point now) const;
    void on_event(XEvent& e);
    void route_input(XEvent& e);
    Output* output_at(int x, int y);
    Output* input_target();
    void show_shape();
    void expose(const Rect& area, unsigned long serial);
    void expose_image(Output& out, const Rect& part);
    void on_root_size(int width, int height);
    void check_monitors();
    void resize_output(Output& out, const Rect& area);
    void on_signals();
    // A share of what waits, or with all, everything.
    void read_link(Output& out, bool all = false);
    void on_message(Output& out, const link::Message& m);
    void on_over_saver(Output& out, bool shown);
    void on_guesses(Output& from, const link::SmallMessage& m);
    void tell_guesses(Output& out);
    void present(Output& out, const link::PresentMessage& p);
    void set_cursor(backend::PointerShape shape);
    void warp(Output& out, int x, int y);
    void tell_screen(Output& out);
    void check_answers(Output& out, Clock::time_point now);
    void blank(Output& out);
    void check_focus();
    void replace_cover();
    void start_child(Output& out);
    void child_ended(Output& out, int wait_status);
    void remove_output(Output& out);
    void close_saver();
    void finish(int status);
    StackGuard::Placed cover_placed() const;
    std::vector<Rect> monitor_areas() const;

    const Settings& settings_;
    ::Display* dpy_ = nullptr;
    Window root_ = 0;
    int randr_event_ = -1;
    Cover cover_;
    x11_shared::InputGrab grab_;
    StackGuard guard_;
    SignalPipe signals_{SIGTERM, SIGINT, SIGHUP, SIGCHLD};
    PresentStats present_stats_;
    std::vector<std::unique_ptr<Output>> outputs_;
    uint32_t next_number_ = 0;
    // Where the pointer was last on a monitor; the program that shows a
    // window over its saver, which has all input while it does.
    Output* pointer_output_ = nullptr;
    Output* prompt_output_ = nullptr;
    std::array<Cursor, 4> shapes_{};
    std::array<link::Message, 16> batch_{};
    bool closing_ = false;
    bool finished_ = false;
    bool images_ready_ = false;
    // The first request that read the desktop from the screen: exposures
    // the server made before it showed what the snapshots hold.
    unsigned long screen_read_serial_ = 0;
    int status_ = 0;
    std::optional<Clock::time_point> kill_at_;
    Clock::time_point monitors_at_;
    // The lock's record of wrong passwords, for every program and each new
    // one: a guess on each monitor in turn still meets the delay.
    uint32_t wrong_in_a_row_ = 0;
    Clock::time_point prompt_again_at_;
};

StackGuard::Placed Keeper::cover_placed() const {
    return {cover_.window(), 0, 0, static_cast<unsigned>(cover_.width()),
            static_cast<unsigned>(cover_.height())};
}

std::vector<Rect> Keeper::monitor_areas() const {
    std::vector<Rect> areas;
    for (const auto& o : outputs_)
        if (!o->leaving) areas.push_back(o->area);
    return areas;
}

int Keeper::run() {
    if (!ready_for_signals(signals_)) return 1;
    dpy_ = XOpenDisplay(nullptr);
    if (!dpy_) {
        std::fprintf(stderr, "pelorin.scr: cannot open the X display %s\n",
                     env_value_or(Var::Display, "(DISPLAY is not set)"));
        return 2;
    }
    fcntl(ConnectionNumber(dpy_), F_SETFD, FD_CLOEXEC);
    XSetErrorHandler(ignore_x_error);
    XSetIOErrorHandler(on_io_error);
    root_ = DefaultRootWindow(dpy_);

    // A saver already running: nothing shown, as without a keeper; a dialog
    // stops only a saver that does not lock.
    const bool locks = g_settings->protection.on();
    kernel::InstanceLock instance;
    if (instance.acquire(x11_shared::display_key(dpy_), kernel::InstanceKind::Saver).stop_saver(locks))
        return 0;

    if (locks && options().wayland) {
        std::fprintf(stderr, "pelorin.scr: the password-protected saver does not start: under Wayland the "
                             "screen cannot be held\n");
        return 1;
    }
    if (!cover_screen()) {
        finish(g_settings->protection.on() ? 1 : 0);
        return status_;
    }
    std::vector<x11_shared::Monitor> monitors = x11_shared::screen_monitors(dpy_, root_);
    if (monitors.size() > kMaxOutputs) monitors.resize(kMaxOutputs);
    for (const x11_shared::Monitor& m : monitors) add_output(m);
    hold_screen();
    // The children start while the keeper makes the images, which they
    // wait for: their own start-up and theirs overlap.
    for (auto& o : outputs_) {
        start_child(*o);
        if (finished_) return status_; // an unprotected saver whose child could not start
    }
    for (auto& o : outputs_) {
        std::string why;
        if (!prepare_images(*o, why)) {
            std::fprintf(stderr, "pelorin.scr: the screen saver does not start: %s\n", why.c_str());
            for (auto& k : outputs_) k->child.signal(SIGKILL);
            finish(g_settings->protection.on() ? 1 : 0);
            return status_;
        }
    }
    images_ready_ = true;
    drop_copy_if_unused();
    if (stats_on()) std::fprintf(stderr, "pelorin.scr: stats: images ready at %.1f ms\n", ms_since_start());
    for (auto& o : outputs_) tell_screen(*o);
    loop();
    return status_;
}

Output& Keeper::add_output(const x11_shared::Monitor& m) {
    auto out = std::make_unique<Output>();
    out->area = m.area;
    out->mm_width = m.mm_width;
    out->mm_height = m.mm_height;
    out->number = next_number_++;
    outputs_.push_back(std::move(out));
    return *outputs_.back();
}

// The cover mapped and both grabs held, with the fewest round trips: what
// else the keeper asks of the server comes after (hold_screen).
bool Keeper::cover_screen() {
    std::string why;
    cover_.show(dpy_);
    // The pointer shows the cursor of the window under it: the cover's,
    // hidden until the child asks for a shape.
    const bool held = grab_.take(dpy_, root_, None, why);
    if (!cover_.shown(why)) {
        std::fprintf(stderr, "pelorin.scr: the screen saver does not start: %s\n", why.c_str());
        return false;
    }
    if (!held) {
        if (g_settings->protection.on())
            std::fprintf(stderr, "pelorin.scr: the password-protected saver does not start: %s\n",
                         why.c_str());
        else
            std::fprintf(stderr, "pelorin.scr: the screen saver does not start: %s\n", why.c_str());
        return false;
    }
    if (stats_on())
        std::fprintf(stderr, "pelorin.scr: stats: cover up (mapped, both grabs held) at %.1f ms\n",
                     ms_since_start());
    return true;
}

// The cover in its place (the overlay, the largest screen's size), kept
// there by the guard, showing the copy of the screen, black where no
// monitor is; only then is xss-lock told that the screen is held.
void Keeper::hold_screen() {
    XSelectInput(dpy_, root_, StructureNotifyMask | SubstructureNotifyMask);
    cover_.settle();
    int error_base = 0;
    if (XRRQueryExtension(dpy_, &randr_event_, &error_base))
        XRRSelectInput(dpy_, root_,
                       RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    else
        randr_event_ = -1;
    monitors_at_ = Clock::now() + kMonitorsEvery;
    const StackGuard::Placed cover = cover_placed();
    guard_.keep(dpy_, std::span(&cover, 1));
    guard_.set_enforcing(true);
    cover_.take_focus();
    // Held keys repeat as presses alone, as on Windows.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(dpy_, True, &supported);
    cover_.show_copy();
    // What no monitor shows is black from the start.
    const std::vector<Rect> areas = monitor_areas();
    for (const Rect& r : subtract({0, 0, cover_.width(), cover_.height()}, areas))
        cover_.clear(r.left, r.top, r.width(), r.height());
    XSync(dpy_, False);
    close_sleep_lock();
}

bool Keeper::make_image(Output& out) {
    if (!out.image.create(out.area.width(), out.area.height())) return false;
    out.presented_rows.assign(static_cast<size_t>(out.image.height()), kRowFromSnapshot);
    out.presenter.use(out.image, out.origin());
    // Attached by the server and the keeper: gone with the last of them.
    out.image.mark_removed();
    return true;
}

// The monitor's part of the desktop as covered: from the server's copy, or
// at the start from the screen itself, which still shows it beneath the
// cover; a monitor that comes later takes what the others' snapshots hold.
void Keeper::take_snapshot(Output& out) {
    const Rect part = out.area.intersect({0, 0, cover_.snapshot_width(), cover_.snapshot_height()});
    if (part.empty() || !out.snapshot.create(part.width(), part.height())) return;
    out.snapshot_origin = {part.left, part.top};
    bool read = false;
    if (cover_.has_copy()) {
        read = out.presenter.read(cover_.snapshot(), out.snapshot, out.snapshot_origin);
    } else if (!images_ready_) {
        if (!screen_read_serial_) screen_read_serial_ = NextRequest(dpy_);
        read = out.presenter.read(root_, out.snapshot, out.snapshot_origin);
    } else {
        read = copy_from_snapshots(out);
    }
    out.snapshot.mark_removed();
    if (!read) {
        out.snapshot.detach();
        return;
    }
    out.cover_shows_snapshot = !images_ready_;
    // Converted, the snapshot would take a frame of the keeper's memory:
    // the server's copy repairs instead.
    std::string why;
    if (out.presenter.native() && out.desktop_view.open(dpy_, why)) {
        out.desktop_view.trust_shm_as(out.presenter);
        out.desktop_view.use(out.snapshot, out.snapshot_origin);
    }
}

void Keeper::repair_desktop(Output& out, const Rect& part) {
    if (out.desktop_view.has_image()) {
        out.desktop_view.put_area(cover_.window(), part);
    } else if (cover_.has_copy()) {
        XExposeEvent ev{};
        ev.window = cover_.window();
        ev.x = part.left, ev.y = part.top, ev.width = part.width(), ev.height = part.height();
        cover_.repair(ev);
    }
}

// The server's copy of the desktop is a screen's worth of its memory: it
// goes once every monitor repairs from its snapshot.
void Keeper::drop_copy_if_unused() {
    for (const auto& o : outputs_)
        if (!o->desktop_view.has_image()) return;
    cover_.drop_copy();
}

// Where other monitors' snapshots hold the new one's part of the desktop;
// black elsewhere.
bool Keeper::copy_from_snapshots(Output& out) {
    const Rect mine{out.snapshot_origin.x, out.snapshot_origin.y,
                    out.snapshot_origin.x + out.snapshot.width(),
                    out.snapshot_origin.y + out.snapshot.height()};
    for (const auto& o : outputs_) {
        if (o.get() == &out || !o->snapshot.valid()) continue;
        const Point at = o->snapshot_origin;
        const Rect common =
            mine.intersect({at.x, at.y, at.x + o->snapshot.width(), at.y + o->snapshot.height()});
        for (int y = common.top; y < common.bottom; ++y)
            std::memcpy(out.snapshot.row(y - mine.top) + (common.left - mine.left),
                        o->snapshot.row(y - at.y) + (common.left - at.x),
                        static_cast<size_t>(common.width()) * 4);
    }
    return true;
}

// Each monitor's resolution for the automatic scale: Xft.dpi for all where
// the desktop sets it, else the monitor's own from its physical size.
uint32_t Keeper::monitor_dpi_milli(const Output& out) const {
    const std::optional<double> dpi = x11_shared::monitor_dpi(dpy_, root_, out.area.width(),
                                                              out.area.height(), out.mm_width, out.mm_height);
    return dpi ? static_cast<uint32_t>(std::lround(std::clamp(*dpi, 1.0, 100000.0) * 1000.0)) : 0;
}

// The screen image that the output's program draws into, at its monitor's
// size, and its snapshot. Until a program presents, the cover shows the
// copy by itself.
bool Keeper::prepare_images(Output& out, std::string& why) {
    if (!out.presenter.open(dpy_, why)) return false;
    if (!make_image(out)) {
        why = "the system gives no shared memory for the screen image";
        return false;
    }
    take_snapshot(out);
    out.dpi_milli = monitor_dpi_milli(out);
    return true;
}

void Keeper::start_child(Output& out) {
    out.restart_at.reset();
    std::string why;
    if (!out.child.start(settings_.program, settings_.argv, why)) {
        std::fprintf(stderr, "pelorin.scr: %s\n", why.c_str());
        child_ended(out, 127 << 8);
        return;
    }
    open_link(out);
    out.superseded.clear(); // a new child hears of the current image alone
    // At the first start the images are not made yet: run() tells it.
    if (out.image.valid()) {
        tell_screen(out);
        if (wrong_in_a_row_) tell_guesses(out);
    }
}

// The Screen message, the first that a child gets, and again with each new
// image.
void Keeper::tell_screen(Output& out) {
    if (!out.link_open) return;
    link::ScreenMessage m;
    m.serial = out.serial;
    m.image = out.image.layout();
    if (out.snapshot.valid()) m.snapshot = out.snapshot.layout();
    Window root_ret = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (XQueryPointer(dpy_, root_, &root_ret, &child, &rx, &ry, &wx, &wy, &mask)) {
        m.pointer_x = rx - out.area.left;
        m.pointer_y = ry - out.area.top;
        if (!pointer_output_ && out.area.contains({rx, ry})) pointer_output_ = &out;
    }
    m.dpi_milli = out.dpi_milli;
    m.output = out.number;
    m.shows_snapshot = out.cover_shows_snapshot && !out.image_shown && out.snapshot.valid();
    // A child that is behind with its input may have no room for it now;
    // it must not go on drawing into an image that is no longer shown.
    out.screen_unsent = !link::send_screen(out.child.link_fd(), m);
}

void Keeper::loop() {
    bool x_readable = true;
    std::array<pollfd, 2 + kMaxOutputs> fds{};
    std::array<Output*, kMaxOutputs> polled{};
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
        bool started = false;
        for (auto& o : outputs_)
            if (o->restart_at && now >= *o->restart_at) {
                start_child(*o);
                started = true;
                if (finished_) return;
            }
        if (started) continue;
        if (kill_at_ && now >= *kill_at_) {
            kill_at_.reset();
            for (auto& o : outputs_) o->child.signal(SIGKILL);
        }
        for (auto& o : outputs_) check_answers(*o, now);
        if (now >= monitors_at_) {
            monitors_at_ = now + kMonitorsEvery;
            check_monitors();
        }
        const int timeout = next_timeout(now);
        send_requests(dpy_);
        if (XQLength(dpy_) > 0) continue;
        fds[0] = {ConnectionNumber(dpy_), POLLIN, 0};
        fds[1] = {signals_.fd(), POLLIN, 0};
        size_t n = 0;
        for (auto& o : outputs_)
            if (o->link_open && n < kMaxOutputs) {
                polled[n] = o.get();
                fds[2 + n++] = {o->child.link_fd(), POLLIN, 0};
            }
        if (poll(fds.data(), 2 + n, timeout) <= 0) continue;
        if (fds[1].revents & POLLIN) on_signals();
        if (finished_) break;
        // Reading may remove no output: only a child's end does, under
        // SIGCHLD, above.
        for (size_t i = 0; i < n; ++i)
            if (fds[2 + i].revents) read_link(*polled[i]);
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) x_readable = true;
    }
}

int Keeper::next_timeout(Clock::time_point now) const {
    int timeout = -1;
    const auto consider = [&](const std::optional<Clock::time_point>& at) {
        keeper::wake_by(timeout, now, at);
    };
    consider(kill_at_);
    consider(monitors_at_);
    for (const auto& o : outputs_) {
        consider(o->restart_at);
        consider(o->ping_at);
        if (o->link_open) consider(o->heard_at + kAnswerWithin);
    }
    return timeout;
}

// The output's part of the cover black, and its image, which nothing
// writes into now: black for the exposures until its next child presents.
void Keeper::blank(Output& out) {
    cover_.clear(out.area.left, out.area.top, out.area.width(), out.area.height());
    out.presenter.settle();
    for (int y = 0; y < out.image.height(); ++y)
        std::memset(out.image.row(y), 0, static_cast<size_t>(out.image.width()) * 4);
    std::fill(out.presented_rows.begin(), out.presented_rows.end(), kRowFromImage);
}

// A child that has sent nothing, not even the answer to a ping, for a few
// seconds has hung: its picture stays frozen and the password cannot be
// typed. It goes as after a crash, and a new one starts while protected.
void Keeper::check_answers(Output& out, Clock::time_point now) {
    if (!out.link_open || !out.child.running()) return;
    if (out.screen_unsent) tell_screen(out);
    if (ping_or_kill_hung(out, now))
        cover_.clear(out.area.left, out.area.top, out.area.width(), out.area.height());
}

Output* Keeper::output_at(int x, int y) {
    for (auto& o : outputs_)
        if (!o->leaving && o->area.contains({x, y})) return o.get();
    return nullptr;
}

// Who hears the keys and the buttons: the program with a window over its
// saver, else the one of the monitor last under the pointer.
Output* Keeper::input_target() {
    if (prompt_output_) return prompt_output_;
    if (pointer_output_) return pointer_output_;
    for (auto& o : outputs_)
        if (!o->leaving) return o.get();
    return nullptr;
}

void Keeper::show_shape() {
    if (Output* t = input_target()) set_cursor(t->shape);
}

void Keeper::route_input(XEvent& e) {
    int x = 0, y = 0;
    switch (e.type) {
    case KeyPress:
    case KeyRelease: x = e.xkey.x_root, y = e.xkey.y_root; break;
    case ButtonPress:
    case ButtonRelease: x = e.xbutton.x_root, y = e.xbutton.y_root; break;
    case MotionNotify: x = e.xmotion.x_root, y = e.xmotion.y_root; break;
    default: return;
    }
    if (Output* under = output_at(x, y); under && under != pointer_output_) {
        pointer_output_ = under;
        show_shape();
    }
    Output* target = input_target();
    if (!target) return;
    link::InputMessage input;
    if (!input_message(e, target->origin(), input)) return;
    // Off its monitor, the pointer is at the monitor's nearest edge for it.
    input.x = std::clamp(input.x, 0, std::max(0, target->area.width() - 1));
    input.y = std::clamp(input.y, 0, std::max(0, target->area.height() - 1));
    // A child that cannot keep up loses input, never the keeper its sleep.
    if (target->link_open) link::send_input(target->child.link_fd(), input);
}

// Repaired at once, whatever the children do (one may be stopped): from
// each image, or before its first present from the copy; black where a
// child hung and where no monitor is.
void Keeper::expose(const Rect& area, unsigned long serial) {
    for (auto& o : outputs_) {
        if (o->leaving) continue;
        const Rect part = area.intersect(o->area);
        if (part.empty() || o->blank) continue;
        if (o->image_shown) {
            expose_image(*o, part);
        } else if (o->desktop_view.has_image() && screen_read_serial_ && serial < screen_read_serial_) {
            // Exposed before the read, the screen shows what was read.
        } else {
            repair_desktop(*o, part);
        }
    }
}

// Rows that a present named from the image (or black, where it named them
// black and never written), the others from the desktop, in bands of rows
// alike.
void Keeper::expose_image(Output& out, const Rect& part) {
    const auto source = [&](int y) {
        const int row = y - out.area.top;
        return row < 0 || row >= static_cast<int>(out.presented_rows.size())
                   ? kRowFromImage
                   : out.presented_rows[static_cast<size_t>(row)];
    };
    for (int top = part.top; top < part.bottom;) {
        const uint8_t from = source(top);
        int bottom = top + 1;
        while (bottom < part.bottom && source(bottom) == from) ++bottom;
        const Rect band{part.left, top, part.right, bottom};
        if (from == kRowFromImage)
            out.presenter.put_area(cover_.window(), band);
        else if (from == kRowBlack)
            out.presenter.fill_black(cover_.window(), band);
        else
            repair_desktop(out, band);
        top = bottom;
    }
}

void Keeper::on_event(XEvent& e) {
    // Nothing that another client forges with XSendEvent is news: neither
    // input nor a screen size, which would shrink the cover to nothing.
    if (e.xany.send_event) return;
    switch (e.type) {
    case KeyPress:
    case KeyRelease:
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify: route_input(e); return;
    case Expose:
        if (e.xexpose.window == cover_.window())
            expose({e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width, e.xexpose.y + e.xexpose.height},
                   e.xexpose.serial);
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
        if (randr_event_ >= 0 && e.type >= randr_event_ && e.type <= randr_event_ + RRNotify) {
            XRRUpdateConfiguration(&e);
            check_monitors();
            break;
        }
        // A compositing manager came or went: the cover moved, on top.
        if (cover_.on_compositor(e)) guard_.raise_all(dpy_);
        break;
    }
}

// The screen changed size: the cover follows, and the guard keeps it at its
// new size; the monitors are read again.
void Keeper::on_root_size(int width, int height) {
    cover_.cover_size(width, height);
    guard_.moved(cover_placed());
    guard_.raise_all(dpy_);
    check_monitors();
}

// The monitors now against the outputs: the same rectangle keeps its
// program; as many changed as went, in their order, a program that gets a
// new image of the new size; one that went has its program closed, one
// that came its program started.
void Keeper::check_monitors() {
    if (closing_ || finished_) return;
    std::vector<x11_shared::Monitor> now = x11_shared::screen_monitors(dpy_, root_);
    std::vector<Output*> unmatched;
    for (auto& o : outputs_) {
        if (o->leaving) continue;
        auto same = std::find_if(now.begin(), now.end(),
                                 [&](const x11_shared::Monitor& m) { return m.area == o->area; });
        if (same != now.end())
            now.erase(same);
        else
            unmatched.push_back(o.get());
    }
    size_t i = 0;
    for (; i < unmatched.size() && i < now.size(); ++i) {
        unmatched[i]->mm_width = now[i].mm_width;
        unmatched[i]->mm_height = now[i].mm_height;
        unmatched[i]->dpi_milli = monitor_dpi_milli(*unmatched[i]);
        resize_output(*unmatched[i], now[i].area);
    }
    for (size_t j = i; j < unmatched.size(); ++j) {
        Output& gone = *unmatched[j];
        gone.leaving = true;
        gone.restart_at.reset();
        if (prompt_output_ == &gone) prompt_output_ = nullptr;
        if (pointer_output_ == &gone) pointer_output_ = nullptr;
        cover_.clear(gone.area.left, gone.area.top, gone.area.width(), gone.area.height());
        // Nothing of a program whose monitor went is kept: neither its
        // status nor its unlock counts.
        if (gone.child.running())
            gone.child.signal(SIGKILL);
        else
            remove_output(gone);
    }
    for (size_t j = i; j < now.size(); ++j) {
        if (outputs_.size() >= kMaxOutputs) break;
        Output& added = add_output(now[j]);
        std::string why;
        if (!prepare_images(added, why)) {
            std::fprintf(stderr, "pelorin.scr: no saver on the new monitor: %s\n", why.c_str());
            continue;
        }
        start_child(added);
    }
}

// A monitor of a new size or place: the program gets a new image, holding
// what the old one held where both reach.
void Keeper::resize_output(Output& out, const Rect& area) {
    const Rect old_area = out.area;
    SharedImage next;
    if (!next.create(area.width(), area.height())) {
        std::fprintf(stderr,
                     "pelorin.scr: no shared memory for a screen of %dx%d; the image stays as it was\n",
                     area.width(), area.height());
        return;
    }
    out.presenter.settle();
    const int w = std::min(area.width(), out.image.width());
    const int h = std::min(area.height(), out.image.height());
    for (int y = 0; y < h; ++y) std::memcpy(next.row(y), out.image.row(y), static_cast<size_t>(w) * 4);
    // The old image stays until the child has taken the new one (the
    // server has let it go); a child far behind loses the oldest.
    constexpr size_t kSupersededKept = 4;
    if (out.superseded.size() >= kSupersededKept) out.superseded.erase(out.superseded.begin());
    out.superseded.push_back({out.serial, std::move(out.image)});
    out.image = std::move(next);
    out.area = area;
    out.presenter.use(out.image, out.origin());
    out.image.mark_removed();
    out.presented_rows.assign(static_cast<size_t>(out.image.height()), kRowFromImage);
    ++out.serial;
    if (!(old_area == area)) {
        const Rect keep[] = {area};
        for (const Rect& r : subtract(old_area, keep)) cover_.clear(r.left, r.top, r.width(), r.height());
    }
    tell_screen(out);
}

// Any client may destroy any window: a cover destroyed by another client is
// made again at once, and takes the focus that went with it. Its exposure
// brings the images back.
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

void Keeper::read_link(Output& out, bool all) {
    keeper::read_link(out, all, batch_, [&](const link::Message& m) { on_message(out, m); });
}

void Keeper::on_message(Output& out, const link::Message& m) {
    switch (m.kind) {
    case link::Kind::Present: present(out, m.present); break;
    case link::Kind::Cursor:
        out.shape = static_cast<backend::PointerShape>(m.small.value);
        if (input_target() == &out) set_cursor(out.shape);
        break;
    case link::Kind::Warp: warp(out, m.small.x, m.small.y); break;
    case link::Kind::Beep: XBell(dpy_, 0); break;
    case link::Kind::Released: out.released = true; break;
    case link::Kind::OverSaver: on_over_saver(out, m.small.value != 0); break;
    case link::Kind::Guesses: on_guesses(out, m.small); break;
    case link::Kind::ScreenTaken:
        std::erase_if(out.superseded, [&](const Output::Superseded& i) { return i.serial < m.small.value; });
        break;
    default: break; // a Pong: that it came is all
    }
}

// One prompt at a time: the first program that shows a window over its
// saver has every key and button until it hides it; another that shows one
// meanwhile waits its turn.
void Keeper::on_over_saver(Output& out, bool shown) {
    if (out.leaving) return;
    out.over_saver = shown;
    if (shown && !prompt_output_) prompt_output_ = &out;
    if (!shown && prompt_output_ == &out) prompt_output_ = first_over_saver(outputs_);
    show_shape();
}

void Keeper::on_guesses(Output& from, const link::SmallMessage& m) {
    wrong_in_a_row_ = m.value;
    prompt_again_at_ = Clock::now() + std::chrono::milliseconds(m.x);
    for (auto& o : outputs_)
        if (o.get() != &from) tell_guesses(*o);
}

void Keeper::tell_guesses(Output& out) {
    if (!out.link_open || out.leaving) return;
    link::send_guesses(out.child.link_fd(), wrong_in_a_row_, ms_until_prompt(prompt_again_at_, Clock::now()),
                       false);
}

// Rectangles from the image are put; black ones that the image never held
// are filled, and the server reads none of their pages.
void Keeper::present(Output& out, const link::PresentMessage& p) {
    if (out.blank || out.leaving) return;
    std::array<Rect, link::PresentMessage::kMaxRects> put{};
    size_t puts = 0;
    const int rows = static_cast<int>(out.presented_rows.size());
    const Rect image{0, 0, out.image.width(), out.image.height()};
    for (uint32_t i = 0; i < p.count; ++i) {
        const Rect r{p.rects[i][0], p.rects[i][1], p.rects[i][2], p.rects[i][3]};
        const bool black = (p.black >> i) & 1u;
        if (black)
            out.presenter.fill_black(cover_.window(), r.intersect(image).offset(out.area.left, out.area.top));
        else
            put[puts++] = r;
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, rows); ++y)
            out.presented_rows[static_cast<size_t>(y)] = black ? kRowBlack : kRowFromImage;
    }
    out.image_shown = true;
    out.presenter.present(cover_.window(), std::span(put.data(), puts));
    present_stats_.record(std::span(put.data(), puts), {out.image.width(), out.image.height()});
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

// Only the program that hears the pointer moves it, inside its monitor.
void Keeper::warp(Output& out, int x, int y) {
    if (input_target() != &out) return;
    x = std::clamp(x, 0, std::max(0, out.image.width() - 1)) + out.area.left;
    y = std::clamp(y, 0, std::max(0, out.image.height() - 1)) + out.area.top;
    XWarpPointer(dpy_, None, root_, 0, 0, 0, 0, x, y);
}

void Keeper::on_signals() {
    for (int s : signals_.take()) {
        switch (s) {
        case SIGCHLD:
            // What a child said before it ended is heard first, all of it:
            // its Released may come after many presents.
            keeper::reap_children(
                outputs_, finished_, [&](Output& o) { read_link(o, true); },
                [&](Output& o, int wait_status) { child_ended(o, wait_status); });
            break;
        case SIGTERM:
        case SIGINT:
        case SIGHUP:
            if (keeper::closes_saver(s, g_settings->protection.on())) close_saver();
            break;
        default: break;
        }
        if (finished_) return;
    }
}

// A close: the children end as their savers close, then the keeper, with 0.
void Keeper::close_saver() {
    if (!any_running(outputs_)) {
        finish(0);
        return;
    }
    closing_ = true;
    end_children(outputs_);
    kill_at_ = Clock::now() + kCloseGrace;
}

void Keeper::remove_output(Output& out) {
    if (prompt_output_ == &out) prompt_output_ = nullptr;
    if (pointer_output_ == &out) pointer_output_ = nullptr;
    std::erase_if(outputs_, [&](const std::unique_ptr<Output>& o) { return o.get() == &out; });
    show_shape();
}

void Keeper::child_ended(Output& out, int wait_status) {
    close_link(out);
    const bool had_prompt = prompt_output_ == &out;
    if (had_prompt) on_over_saver(out, false);
    out.over_saver = false;
    guard_.raise_all(dpy_);
    cover_.take_focus();
    if (out.leaving) {
        remove_output(out);
        return;
    }
    if (closing_) {
        if (!any_running(outputs_)) finish(0);
        return;
    }
    // One saver's end is the end of all.
    const ProgramEnd end = judge_end(wait_status, out.released, g_settings->protection.on());
    if (end.kind == ProgramEnd::Kind::Unlock) {
        finish(0);
        return;
    }
    if (end.kind == ProgramEnd::Kind::End) {
        if (!end.how.empty()) std::fprintf(stderr, "pelorin.scr: the saver %s\n", end.how.c_str());
        finish(end.status);
        return;
    }
    blank(out);
    out.blank = false;
    out.image_shown = true;
    out.shape = backend::PointerShape::Hidden;
    show_shape();
    schedule_restart(out, end.how);
    XFlush(dpy_);
}

void Keeper::finish(int status) {
    finished_ = true;
    present_stats_.print();
    status_ = status;
    // The other programs end with their links.
    for (auto& o : outputs_) o->child.signal(SIGTERM);
    guard_.set_enforcing(false);
    for (auto& o : outputs_) o->presenter.close();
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
