/*
 * Opens the X connection and sets up what the windows share on it. The order in open() matters: an
 * embedding window replaces the default visual, the layout is described from that visual, and
 * shared memory and the transfer depend on the layout. Later calls create cursors on demand, wait
 * for a particular event, and route completions by segment to the transfer or to the window that
 * owns it. The destructor gives server resources back before it closes the connection.
 */
#include "platform/backend/x11/context.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <unistd.h>

#include "platform/backend/x11/errors.h"
#include "platform/backend/x11/window.h"
#include "platform/x11_shared/hidden_cursor.h"

namespace pelorin::backend::x11 {

namespace {

void intern_atoms(::Display* dpy, Atoms& a) {
    const char* names[] = {"WM_PROTOCOLS",       "WM_DELETE_WINDOW",    "WM_TRANSIENT_FOR",
                           "_NET_WM_NAME",       "_NET_WM_ICON",        "_NET_WM_PID",
                           "_NET_ACTIVE_WINDOW", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG",
                           "UTF8_STRING"};
    // Names and slots pair up by position, so a new atom needs an entry at the same place in both
    // lists. One XInternAtoms call asks for all of them together.
    Atom* slots[] = {&a.wm_protocols,      &a.wm_delete_window,   &a.wm_transient_for,
                     &a.net_wm_name,       &a.net_wm_icon,        &a.net_wm_pid,
                     &a.net_active_window, &a.net_wm_window_type, &a.net_wm_window_type_dialog,
                     &a.utf8_string};
    constexpr int n = sizeof names / sizeof names[0];
    Atom got[n];
    XInternAtoms(dpy, const_cast<char**>(names), n, False, got);
    for (int i = 0; i < n; ++i) *slots[i] = got[i];
}

// XSCREENSAVER_WINDOW's window, which must exist. 0 when unset.
bool embed_window(::Display* dpy, unsigned long id, Window& out, XWindowAttributes& attrs,
                  std::string& error) {
    out = 0;
    if (!id) return true;
    // An id that names no window raises an X error; the trap turns it into the message below.
    ErrorTrap trap(dpy);
    const bool ok = XGetWindowAttributes(dpy, id, &attrs) != 0 && !trap.failed();
    if (!ok) {
        error = std::string(variable_name(Var::XScreensaverWindow)) + "=" +
                env_value_or(Var::XScreensaverWindow, "?") + " names no window on the display";
        return false;
    }
    out = id;
    return true;
}

} // namespace

std::shared_ptr<Context> Context::open(const ColorTable& display, const Options& o, std::string& error) {
    // Comes before the connection opens, so the handlers are in place for its first requests.
    install_error_handlers();
    auto c = std::make_shared<Context>();
    c->display = &display;
    c->dpy = XOpenDisplay(nullptr);
    if (!c->dpy) {
        error =
            std::string("cannot open the X display ") + env_value_or(Var::Display, "(DISPLAY is not set)");
        return nullptr;
    }
    c->screen = DefaultScreen(c->dpy);
    c->root = RootWindow(c->dpy, c->screen);
    c->screen_size = {DisplayWidth(c->dpy, c->screen), DisplayHeight(c->dpy, c->screen)};

    Visual* visual = DefaultVisual(c->dpy, c->screen);
    int depth = DefaultDepth(c->dpy, c->screen);
    c->colormap = DefaultColormap(c->dpy, c->screen);
    XWindowAttributes embed_attrs{};
    // A return from here on drops c, whose destructor closes the connection opened above; transfer
    // is still null then.
    if (!embed_window(c->dpy, o.embed_window, c->embed, embed_attrs, error)) return nullptr;
    if (c->embed) {
        set_host_window(c->embed);
        // Everything goes into the embedding window: draw with its visual.
        visual = embed_attrs.visual;
        depth = embed_attrs.depth;
        c->colormap = embed_attrs.colormap;
        c->screen_size = {embed_attrs.width, embed_attrs.height};
    }
    if (!describe_visual(c->dpy, visual, depth, c->layout, error)) return nullptr;

    c->use_shm = o.x11_shm && shm_usable(c->dpy, c->layout);
    if (c->use_shm) c->completion_type = ShmImage::completion_type(c->dpy);
    int randr_error = 0;
    if (XRRQueryExtension(c->dpy, &c->randr_event_base, &randr_error)) {
        if (!c->embed) XRRSelectInput(c->dpy, c->root, RRScreenChangeNotifyMask);
    } else {
        // Extension events are numbered from 64 up, so -1 can stand for a server without RandR.
        c->randr_event_base = -1;
    }
    intern_atoms(c->dpy, c->atoms);
    c->transfer = std::make_unique<Transfer>(c->dpy, c->layout, display, c->use_shm);
    c->stats.mark("display opened");
    return c;
}

Context::~Context() {
    // Null when XOpenDisplay failed: there is nothing to free or report.
    if (!dpy) return;
    stats.print();
    // The calls below use the connection, so they are skipped once it is lost.
    if (connection_lost()) return;
    grab.release(dpy);
    // Members are destroyed after this body, when the display is already closed, so transfer has
    // to go here.
    transfer.reset();
    for (Cursor shape : shape_cursors)
        if (shape) XFreeCursor(dpy, shape);
    XCloseDisplay(dpy);
}

bool Context::wait_for(Bool (*match)(::Display*, XEvent*, XPointer), XPointer arg, int timeout_ms,
                       XEvent& out) {
    // The end is fixed once, so unrelated events do not stretch the wait: with 200 ms allowed and
    // one arriving after 150, the next poll gets about 50.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Takes the first match and leaves other events queued in their order. Since it comes
        // before the time check, a timeout of 0 still looks once.
        if (XCheckIfEvent(dpy, &out, match, arg)) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) return false;
        XFlush(dpy);
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left));
    }
}

void Context::close_sleep_lock() {
    if (sleep_lock_fd < 0) return;
    close(sleep_lock_fd);
    // Keeps a second call from closing a number that may by then belong to another file.
    sleep_lock_fd = -1;
}

Cursor Context::cursor() {
    // A reference into the cache: the assignments below store the new cursor there, so each shape
    // is made at its first use and freed by the destructor. The array needs a slot for every
    // shape.
    Cursor& c = shape_cursors[static_cast<size_t>(cursor_shape)];
    if (c) return c;
    switch (cursor_shape) {
    case PointerShape::Hidden: c = x11_shared::make_hidden_cursor(dpy, root); break;
    case PointerShape::Arrow: c = XCreateFontCursor(dpy, XC_left_ptr); break;
    case PointerShape::IBeam: c = XCreateFontCursor(dpy, XC_xterm); break;
    case PointerShape::Wait: c = XCreateFontCursor(dpy, XC_watch); break;
    }
    return c;
}

X11TopLevel* Context::find(Window w) const {
    for (X11TopLevel* t : windows)
        if (t->xid() == w) return t;
    return nullptr;
}

// The transfer's own image is tried first, then the windows until one claims the segment. A
// segment that none of them holds, such as one given up by a resize, is ignored.
void Context::completed(ShmSeg segment) {
    if (ShmImage* s = transfer ? transfer->shared() : nullptr; s && s->segment() == segment) {
        s->completed();
        return;
    }
    for (X11TopLevel* t : windows)
        if (t->on_completion(segment)) return;
}

} // namespace pelorin::backend::x11
