#include "platform/keeper/cover.h"

#include <X11/Xutil.h>

#include "platform/xhold/hidden_cursor.h"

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

// The cover's window, not yet mapped, with no pointer of its own; without a
// background it shows what the screen shows.
Window make_window(::Display* dpy, Window root, int w, int h, Cursor hidden) {
    XSetWindowAttributes a{};
    a.background_pixmap = None;
    a.border_pixel = 0;
    a.override_redirect = True;
    a.event_mask = FocusChangeMask | ExposureMask;
    a.cursor = hidden;
    const Window window = XCreateWindow(
        dpy, root, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), 0, CopyFromParent, InputOutput,
        CopyFromParent, CWBackPixmap | CWBorderPixel | CWOverrideRedirect | CWEventMask | CWCursor, &a);
    if (!window) return 0;
    // Not the saver's class: tools and tests that look for the saver's
    // window find the child's.
    XClassHint hint{const_cast<char*>("pelorin-cover"), const_cast<char*>("Pelorin")};
    XSetClassHint(dpy, window, &hint);
    XStoreName(dpy, window, "Pelorin");
    return window;
}

} // namespace

Cover::~Cover() { remove(); }

bool Cover::show(::Display* dpy, std::string& why) {
    dpy_ = dpy;
    const int screen = DefaultScreen(dpy);
    const Window root = RootWindow(dpy, screen);
    width_ = snapshot_width_ = DisplayWidth(dpy, screen);
    height_ = snapshot_height_ = DisplayHeight(dpy, screen);
    snapshot_ = copy_screen(dpy, root, width_, height_);
    hidden_ = cursor_ = xhold::make_hidden_cursor(dpy, root);

    // Mapped without a background, the cover shows what the screen showed
    // (the same pixels as the copy) at no cost; the copy becomes its
    // background once the input is held (show_copy).
    window_ = make_window(dpy, root, width_, height_, hidden_);
    if (!window_) {
        why = "the X server made no window";
        return false;
    }
    XMapRaised(dpy, window_);
    return true;
}

void Cover::remake() {
    if (!dpy_) return;
    const int screen = DefaultScreen(dpy_);
    window_ = make_window(dpy_, RootWindow(dpy_, screen), width_, height_, cursor_);
    if (!window_) return;
    // Black first: should the copy be gone too (any client may free it),
    // its request fails and black stays.
    XSetWindowBackground(dpy_, window_, BlackPixel(dpy_, screen));
    if (copy_shown_ && !black_) XSetWindowBackgroundPixmap(dpy_, window_, snapshot_);
    XMapRaised(dpy_, window_);
}

void Cover::show_copy() {
    if (!window_) return;
    copy_shown_ = true;
    XSetWindowBackgroundPixmap(dpy_, window_, snapshot_);
    XClearWindow(dpy_, window_);
}

void Cover::take_focus() {
    if (window_) XSetInputFocus(dpy_, window_, RevertToParent, CurrentTime);
}

void Cover::paint_black() {
    if (!window_) return;
    black_ = true;
    XSetWindowBackground(dpy_, window_, BlackPixel(dpy_, DefaultScreen(dpy_)));
    XClearWindow(dpy_, window_);
}

void Cover::show_image() {
    if (!window_ || black_) return;
    black_ = true;
    XSetWindowBackground(dpy_, window_, BlackPixel(dpy_, DefaultScreen(dpy_)));
}

void Cover::set_cursor(Cursor cursor) {
    cursor_ = cursor ? cursor : hidden_;
    if (window_) XDefineCursor(dpy_, window_, cursor_);
}

void Cover::cover_size(int width, int height) {
    if (!window_ || width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    XMoveResizeWindow(dpy_, window_, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

void Cover::remove() {
    if (!dpy_) return;
    if (window_) XDestroyWindow(dpy_, window_);
    if (snapshot_) XFreePixmap(dpy_, snapshot_);
    if (hidden_) XFreeCursor(dpy_, hidden_);
    window_ = 0;
    snapshot_ = 0;
    hidden_ = cursor_ = 0;
    XFlush(dpy_);
    dpy_ = nullptr;
}

} // namespace pelorin::keeper
