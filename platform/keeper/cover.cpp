#include "platform/keeper/cover.h"

#include <algorithm>
#include <string>

#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>

#include "platform/keeper/error_trap.h"
#include "platform/keeper/server_pixels.h"
#include "platform/x11_shared/hidden_cursor.h"

namespace pelorin::keeper {

namespace {

// The screen as it is, windows and all, copied by the server: nothing
// crosses the connection.
Pixmap copy_screen(::Display* dpy, Window root, int w, int h) {
    const int screen = DefaultScreen(dpy);
    Pixmap p = XCreatePixmap(dpy, root, static_cast<unsigned>(w), static_cast<unsigned>(h),
                             static_cast<unsigned>(DefaultDepth(dpy, screen)));
    XGCValues v{};
    v.subwindow_mode = IncludeInferiors;
    v.graphics_exposures = False;
    GC gc = XCreateGC(dpy, p, GCSubwindowMode | GCGraphicsExposures, &v);
    XCopyArea(dpy, root, p, gc, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), 0, 0);
    XFreeGC(dpy, gc);
    return p;
}

// The largest screen the server can take (RandR), within reason, and never
// less than the screen now: a cover of that size leaves nothing to show
// when the screen grows. A window costs no memory for its size.
void largest_screen(::Display* dpy, Window root, int& width, int& height) {
    int event = 0, error = 0;
    if (!XRRQueryExtension(dpy, &event, &error)) return;
    int min_w = 0, min_h = 0, max_w = 0, max_h = 0;
    if (!XRRGetScreenSizeRange(dpy, root, &min_w, &min_h, &max_w, &max_h)) return;
    width = std::clamp(max_w, width, std::max(width, Cover::kMaxSide));
    height = std::clamp(max_h, height, std::max(height, Cover::kMaxSide));
}

bool offers_overlay(::Display* dpy) {
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XCompositeQueryExtension(dpy, &event, &error)) return false;
    // The overlay came with version 0.3.
    return XCompositeQueryVersion(dpy, &major, &minor) && (major > 0 || minor >= 3);
}

bool window_exists(::Display* dpy, Window w) {
    XWindowAttributes a{};
    return w && XGetWindowAttributes(dpy, w, &a);
}

// The snapshots can be read from the screen as they are, with nothing
// converted on the way.
bool screen_holds_words(::Display* dpy) {
    ServerPixels pixels;
    return ServerPixels::of_screen(dpy, pixels) && pixels.native;
}

} // namespace

Cover::~Cover() { remove(); }

// The fewest round trips before the cover stands and the input is held:
// whether a compositing manager runs (one, when none ever did), then the
// window on the root at the screen's size. Whether the server refused it is
// known with the reply to the next request that has one (shown).
void Cover::show(::Display* dpy) {
    dpy_ = dpy;
    const int screen = DefaultScreen(dpy);
    root_ = RootWindow(dpy, screen);
    snapshot_width_ = width_ = DisplayWidth(dpy, screen);
    snapshot_height_ = height_ = DisplayHeight(dpy, screen);
    XGCValues v{};
    v.graphics_exposures = False;
    gc_ = XCreateGC(dpy, root_, GCGraphicsExposures, &v);
    // A manager holds the selection of an atom that it made: none made, none runs.
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    compositor_selection_ = XInternAtom(dpy, name.c_str(), True);
    // A compositing manager paints a new window from a pixmap of its own,
    // not from what the screen showed: the copy must come first. Else the
    // cover, mapped without a background, shows the screen's own pixels,
    // and the copy of them waits until the input is held (show_copy).
    if (compositor_runs()) copy_screen_now();
    trap_.emplace();
    make_window();
    XMapRaised(dpy, window_);
}

bool Cover::shown(std::string& why) {
    const bool refused = trap_ && trap_->failed();
    trap_.reset();
    if (!refused) return true;
    window_ = 0;
    why = "the X server refused the window that covers the screen";
    return false;
}

// Once the input is held: the cover as large as the largest screen, and in
// the overlay where the server offers one and no compositing manager runs.
// A new cover takes the old one's place there, mapped above it before the
// old one goes, so that nothing of the screen shows between.
void Cover::settle() {
    if (!window_) return;
    int width = width_, height = height_;
    largest_screen(dpy_, root_, width, height);
    cover_size(width, height);
    if (!offers_overlay(dpy_)) return;
    watch_compositor();
    if (compositor_runs() || !take_overlay()) return;
    const Window on_root = window_;
    if (!make()) {
        window_ = on_root;
        release_overlay();
        return;
    }
    XMapRaised(dpy_, window_);
    XDestroyWindow(dpy_, on_root);
}

// The overlay is the server's, shared by every client that asks for it (a
// compositing manager draws into it): the cover stands in it as a child.
bool Cover::take_overlay() {
    overlay_ = XCompositeGetOverlayWindow(dpy_, root_);
    if (!overlay_) return false;
    ++overlay_refs_;
    // A compositing manager that ended may leave it shaped (an empty input
    // shape lets the pointer through, to show another window's cursor): the
    // whole screen again.
    if (fixes_event_ >= 0) {
        XFixesSetWindowShapeRegion(dpy_, overlay_, ShapeBounding, 0, 0, None);
        XFixesSetWindowShapeRegion(dpy_, overlay_, ShapeInput, 0, 0, None);
    }
    // What other clients do inside it, the guard undoes.
    XSelectInput(dpy_, overlay_, SubstructureNotifyMask);
    return true;
}

// A compositing manager holds the selection _NET_WM_CM_Sn of its screen.
bool Cover::compositor_runs() const {
    return compositor_selection_ != None && XGetSelectionOwner(dpy_, compositor_selection_) != None;
}

void Cover::watch_compositor() {
    int error = 0;
    if (!XFixesQueryExtension(dpy_, &fixes_event_, &error)) {
        fixes_event_ = -1;
        return;
    }
    if (compositor_selection_ == None) {
        const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(dpy_));
        compositor_selection_ = XInternAtom(dpy_, name.c_str(), False);
    }
    XFixesSelectSelectionInput(dpy_, root_, compositor_selection_,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
}

bool Cover::on_compositor(const XEvent& e) {
    if (fixes_event_ < 0 || e.type != fixes_event_ + XFixesSelectionNotify) return false;
    const auto& n = reinterpret_cast<const XFixesSelectionNotifyEvent&>(e);
    if (n.selection != compositor_selection_ || !window_) return true;
    const bool overlay_wanted = !compositor_runs();
    if (overlay_wanted == (overlay_ != 0)) return true;
    if (overlay_wanted) take_overlay();
    XReparentWindow(dpy_, window_, overlay_wanted ? overlay_ : root_, 0, 0);
    if (!overlay_wanted) release_overlay();
    XMapRaised(dpy_, window_);
    return true;
}

void Cover::release_overlay() {
    for (; overlay_refs_ > 0; --overlay_refs_) XCompositeReleaseOverlayWindow(dpy_, root_);
    overlay_ = 0;
}

// The cover's window, not yet mapped, with no pointer of its own and no
// background yet. Xlib hands out the id at once; whether the window exists,
// only the server's answer tells.
void Cover::make_window() {
    XSetWindowAttributes a{};
    a.background_pixmap = None;
    a.border_pixel = 0;
    a.override_redirect = True;
    a.event_mask = FocusChangeMask | ExposureMask;
    a.cursor = cursor_;
    window_ = XCreateWindow(dpy_, parent(), 0, 0, static_cast<unsigned>(width_),
                            static_cast<unsigned>(height_), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixmap | CWBorderPixel | CWOverrideRedirect | CWEventMask | CWCursor, &a);
    // Not the saver's class: tools and tests that look for the saver's
    // window find the child's.
    XClassHint hint{const_cast<char*>("pelorin-cover"), const_cast<char*>("Pelorin")};
    XSetClassHint(dpy_, window_, &hint);
    XStoreName(dpy_, window_, "Pelorin");
}

// The cover's window, made and known to exist.
bool Cover::make() {
    if (without_error(dpy_, [&] { make_window(); })) return true;
    window_ = 0;
    return false;
}

void Cover::remake() {
    if (!dpy_) return;
    // The overlay may have gone with the cover: the server makes a new one.
    if (overlay_ && !window_exists(dpy_, overlay_)) take_overlay();
    if (!make()) return;
    // Black from the server; the keeper's image comes on the Expose.
    XSetWindowBackground(dpy_, window_, BlackPixel(dpy_, DefaultScreen(dpy_)));
    XMapRaised(dpy_, window_);
}

void Cover::copy_screen_now() {
    if (!snapshot_) snapshot_ = copy_screen(dpy_, root_, snapshot_width_, snapshot_height_);
}

void Cover::show_copy() {
    if (!window_) return;
    // A copy in the server is a screen's worth of its memory.
    if (snapshot_ || !screen_holds_words(dpy_)) copy_screen_now();
    // Made once the input is held: Xlib loads a library of its own for a
    // cursor it makes.
    if (!hidden_) {
        hidden_ = x11_shared::make_hidden_cursor(dpy_, root_);
        if (!cursor_) set_cursor(hidden_);
    }
    // Black from the server for what is exposed, at once; on the Expose the
    // copy (repair), or the keeper's image once the program presents. A
    // background pixmap would tile the copy where the screen grows.
    XSetWindowBackground(dpy_, window_, BlackPixel(dpy_, DefaultScreen(dpy_)));
    if (snapshot_)
        XCopyArea(dpy_, snapshot_, window_, gc_, 0, 0, static_cast<unsigned>(snapshot_width_),
                  static_cast<unsigned>(snapshot_height_), 0, 0);
}

void Cover::drop_copy() {
    if (snapshot_) XFreePixmap(dpy_, snapshot_);
    snapshot_ = 0;
}

void Cover::repair(const XExposeEvent& e) {
    if (!window_ || !snapshot_ || e.window != window_) return;
    const int right = std::min(e.x + e.width, snapshot_width_),
              bottom = std::min(e.y + e.height, snapshot_height_);
    if (right <= e.x || bottom <= e.y) return;
    // Should the copy be gone (any client may free it), the request fails
    // and black stays.
    XCopyArea(dpy_, snapshot_, window_, gc_, e.x, e.y, static_cast<unsigned>(right - e.x),
              static_cast<unsigned>(bottom - e.y), e.x, e.y);
}

void Cover::take_focus() {
    if (window_) XSetInputFocus(dpy_, window_, RevertToParent, CurrentTime);
}

void Cover::paint_black() {
    if (!window_) return;
    XSetWindowBackground(dpy_, window_, BlackPixel(dpy_, DefaultScreen(dpy_)));
    XClearWindow(dpy_, window_);
}

void Cover::clear(int x, int y, int width, int height) {
    if (!window_ || width <= 0 || height <= 0) return;
    XClearArea(dpy_, window_, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), False);
}

void Cover::set_cursor(Cursor cursor) {
    cursor_ = cursor ? cursor : hidden_;
    if (window_) XDefineCursor(dpy_, window_, cursor_);
}

void Cover::cover_size(int width, int height) {
    if (!window_ || (width <= width_ && height <= height_)) return;
    width_ = std::max(width, width_);
    height_ = std::max(height, height_);
    XMoveResizeWindow(dpy_, window_, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
}

void Cover::remove() {
    trap_.reset();
    if (!dpy_) return;
    if (window_) XDestroyWindow(dpy_, window_);
    if (snapshot_) XFreePixmap(dpy_, snapshot_);
    if (hidden_) XFreeCursor(dpy_, hidden_);
    if (gc_) XFreeGC(dpy_, gc_);
    release_overlay();
    window_ = 0;
    snapshot_ = 0;
    hidden_ = cursor_ = 0;
    gc_ = nullptr;
    XFlush(dpy_);
    dpy_ = nullptr;
}

} // namespace pelorin::keeper
