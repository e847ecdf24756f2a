/*
 * Creates the program's top-level X windows, or adopts an embedding one, and pairs each with a
 * backing surface. create() fills that surface with what the screen shows, the program draws on
 * it, and present() sends the given rectangles to the window. Each object enters itself in the
 * shared Context's window list and leaves it on destruction, so the Context's raw pointers stay
 * valid. Changes of place are stored in rect_, reported to the stack guard and then requested from
 * the server. A foreign window is presented to, but not mapped, moved or destroyed here.
 */
#include "platform/backend/x11/window.h"

#include <algorithm>

#include "platform/backend/x11/errors.h"
#include "platform/backend/x11/screenshot.h"
#include "platform/backend/x11/wm.h"
#include "platform/core/colors.h"

namespace pelorin::backend::x11 {

namespace {

constexpr long kOwnEvents = ExposureMask | StructureNotifyMask | FocusChangeMask | KeyPressMask |
                            KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
// X lets only one client at a time select ButtonPress on a window, so button and key events are
// left to the owner of a foreign window.
constexpr long kForeignEvents = ExposureMask | StructureNotifyMask;
constexpr int kMapPatienceMs = 2000;

Window make_window(Context& ctx, const Rect& r, bool unmanaged) {
    XSetWindowAttributes a{};
    a.background_pixmap = None; // until we paint, it shows what was there
    // The border pixel and colormap are set because a window whose visual or depth differs from
    // its parent's cannot inherit them: the server would refuse it with BadMatch.
    a.border_pixel = 0;
    a.colormap = ctx.colormap;
    a.bit_gravity = NorthWestGravity;
    a.override_redirect = unmanaged ? True : False;
    a.event_mask = kOwnEvents;
    a.cursor = ctx.cursor();
    const unsigned long mask = CWBackPixmap | CWBorderPixel | CWColormap | CWBitGravity | CWOverrideRedirect |
                               CWEventMask | CWCursor;
    return XCreateWindow(ctx.dpy, ctx.root, r.left, r.top, static_cast<unsigned>(std::max(1, r.width())),
                         static_cast<unsigned>(std::max(1, r.height())), 0, ctx.layout.depth, InputOutput,
                         ctx.layout.visual, mask, &a);
}

Bool is_map_of(::Display*, XEvent* e, XPointer arg) {
    return e->type == MapNotify && e->xmap.window == *reinterpret_cast<Window*>(arg);
}

} // namespace

std::unique_ptr<X11TopLevel> X11TopLevel::create(const std::shared_ptr<Context>& ctx,
                                                 const TopLevelAttributes& attributes, std::string& why) {
    Context& c = *ctx;
    if (attributes.role == Role::Saver && c.embed) {
        const Rect r{0, 0, c.screen_size.width, c.screen_size.height};
        auto t = std::make_unique<X11TopLevel>(ctx, attributes.role, c.embed, true, true, r);
        // xscreensaver fades the screen before it starts us; its screenshot
        // of the desktop, when it left one, is what the screen showed.
        if (!read_screenshot(c, c.embed, t->backing_.surface()))
            t->backing_.read_from(c.embed, c.screen_size, {0, 0});
        XSelectInput(c.dpy, c.embed, kForeignEvents);
        return t;
    }
    const bool saver = attributes.role == Role::Saver;
    // The saver and every window over it are ours alone to place and stack
    // (and the guard's to keep there): the saver's grabs keep the window
    // manager's hands off the input anyway.
    const bool unmanaged = attributes.role != Role::Popup;
    const Rect r = saver ? Rect{0, 0, c.screen_size.width, c.screen_size.height} : attributes.rect;
    if (r.width() <= 0 || r.height() <= 0) {
        why = "a window without area";
        return nullptr;
    }
    // Built without an xid, because the backing must exist to hold the screen's picture before
    // there is a window. The constructor therefore skips the GC, and it is made below.
    auto t = std::make_unique<X11TopLevel>(ctx, attributes.role, 0, false, unmanaged, r);
    // The screen is read before the new window can cover any of it.
    t->backing_.read_from(c.root, c.screen_size, {r.left, r.top});
    if (saver) c.stats.mark("screen read");
    t->xid_ = make_window(c, r, unmanaged);
    // Returning here destroys t, and its destructor takes it out of the Context again.
    if (!t->xid_) {
        why = "the X server made no window";
        return nullptr;
    }
    t->gc_ = XCreateGC(c.dpy, t->xid_, 0, nullptr);
    // With graphics exposures on, every copy into the window could send back an event that has no
    // use here.
    XSetGraphicsExposures(c.dpy, t->gc_, False);
    set_common_properties(c, t->xid_, attributes.title_utf8);
    if (!unmanaged) {
        const X11TopLevel* owner = static_cast<const X11TopLevel*>(attributes.owner);
        set_managed_properties(c, t->xid_, r, owner ? owner->xid() : 0, attributes.owner_is_foreign);
    }
    return t;
}

// ctx_ is declared before backing_ and so is initialised first, which the use of *ctx_ for
// backing_ depends on.
X11TopLevel::X11TopLevel(std::shared_ptr<Context> ctx, Role role, Window xid, bool foreign, bool unmanaged,
                         Rect rect)
    : ctx_(std::move(ctx)), role_(role), xid_(xid), foreign_(foreign), unmanaged_(unmanaged), rect_(rect),
      backing_(*ctx_, {rect.width(), rect.height()}) {
    if (foreign_) {
        gc_ = XCreateGC(ctx_->dpy, xid_, 0, nullptr);
        XSetGraphicsExposures(ctx_->dpy, gc_, False);
    }
    ctx_->windows.push_back(this);
    if (role_ == Role::Saver) ctx_->saver = this;
}

X11TopLevel::~X11TopLevel() {
    Context& c = *ctx_;
    std::erase(c.windows, this);
    if (c.saver == this) c.saver = nullptr;
    if (c.guard.keeps(xid_)) c.guard.forget(xid_);
    // With the connection lost, only the bookkeeping above is done; the requests below would have
    // no server to go to.
    if (connection_lost()) return;
    backing_.settle();
    if (gc_) XFreeGC(c.dpy, gc_);
    if (foreign_) {
        // The window belongs to another client, so only our event selection is withdrawn, and not
        // even that once the window is gone.
        if (!c.embed_gone) XSelectInput(c.dpy, xid_, NoEventMask);
    } else if (xid_) {
        XDestroyWindow(c.dpy, xid_);
    }
    XFlush(c.dpy);
}

void X11TopLevel::present(std::span<const Rect> rects) {
    Context& c = *ctx_;
    if (!xid_ || (foreign_ && c.embed_gone)) return;
    if (role_ == Role::Saver && !c.stats.have_first_frame()) c.stats.mark("first present begins");
    const Rect bounds = backing_.surface().bounds();
    size_t bytes = 0;
    bool whole = false;
    for (const Rect& r : rects) {
        if (r.intersect(bounds) == bounds) {
            whole = true;
            // Taken before the put, this is the number of the next request. If it is 100, an
            // exposure reported at serial 90 counts as repaired by this present, while one at 100
            // or later does not and needs another.
            whole_present_serial_ = NextRequest(c.dpy);
        }
        bytes += backing_.present(xid_, gc_, r);
    }
    c.stats.record_present(bytes, whole);
    if (role_ == Role::Saver && c.stats.enabled() && !c.stats.have_first_frame()) {
        // The put may still sit in Xlib's buffer, so the time is taken after a round trip. That
        // wait is paid once, and only when statistics are enabled.
        XSync(c.dpy, False);
        c.stats.first_frame();
    }
}

void X11TopLevel::wait_mapped() {
    XEvent e;
    Window w = xid_;
    // The result is not looked at: the caller carries on even if no MapNotify was found.
    ctx_->wait_for(is_map_of, reinterpret_cast<XPointer>(&w), kMapPatienceMs, e);
}

void X11TopLevel::show_saver() {
    Context& c = *ctx_;
    // The grabs are on the root already, taken before the window showed.
    XMapRaised(c.dpy, xid_);
    wait_mapped();
    XSync(c.dpy, False);
    c.stats.mark("saver window shown");
    // This comes after the sync, when the server has handled the map request. Without the grabs
    // the lock is left alone.
    if (c.grab.held()) c.close_sleep_lock();
}

void X11TopLevel::set_visible(bool visible) {
    // A repeated call with the same state sends nothing. For a foreign window only the flag
    // changes, as mapping it is its owner's business.
    if (visible == visible_) return;
    visible_ = visible;
    if (foreign_) return;
    Context& c = *ctx_;
    if (!visible) {
        c.guard.forget(xid_);
        XUnmapWindow(c.dpy, xid_);
        XFlush(c.dpy);
        return;
    }
    if (role_ == Role::Saver) {
        show_saver();
        return;
    }
    if (unmanaged_) {
        XMapRaised(c.dpy, xid_);
        wait_mapped();
    } else {
        // The map request of a managed window goes to the window manager, which maps it in its own
        // time, so this path does not wait.
        XMapWindow(c.dpy, xid_);
        XFlush(c.dpy);
    }
}

void X11TopLevel::move(const Rect& screen_rect) {
    const Size size{std::max(1, screen_rect.width()), std::max(1, screen_rect.height())};
    backing_.resize(size);
    rect_ = screen_rect;
    if (foreign_) return;
    Context& c = *ctx_;
    // The hints fix minimum and maximum to one size, so they must change before the resize, or the
    // window manager could hold the window to the old size.
    if (!unmanaged_) set_fixed_size(c, xid_, screen_rect);
    // placed() reads rect_, which must hold the new place by now.
    c.guard.moved(placed());
    XMoveResizeWindow(c.dpy, xid_, screen_rect.left, screen_rect.top, static_cast<unsigned>(size.width),
                      static_cast<unsigned>(size.height));
    XFlush(c.dpy);
}

// X has no windows of zero size, so an empty rect_ is given as 1 x 1, the same size that move()
// requests.
StackGuard::Placed X11TopLevel::placed() const {
    return {xid_, rect_.left, rect_.top, static_cast<unsigned>(std::max(1, rect_.width())),
            static_cast<unsigned>(std::max(1, rect_.height()))};
}

// backing_ keeps its old size until move() is called, so on a larger screen a present of the whole
// surface does not yet fill the window.
void X11TopLevel::cover_screen(Size size) {
    if (foreign_ || role_ != Role::Saver) return;
    // Only the size changes here: the stacking stays the platform's, the
    // prompt above the saver.
    rect_ = {0, 0, std::max(1, size.width), std::max(1, size.height)};
    ctx_->guard.moved(placed());
    XMoveResizeWindow(ctx_->dpy, xid_, 0, 0, static_cast<unsigned>(rect_.width()),
                      static_cast<unsigned>(rect_.height()));
    XFlush(ctx_->dpy);
}

void X11TopLevel::set_title(const std::string& utf8) {
    if (foreign_ || !xid_) return;
    set_title_properties(*ctx_, xid_, utf8);
    XFlush(ctx_->dpy);
}

void X11TopLevel::set_icon(const Surface& icon) {
    if (foreign_ || !xid_) return;
    set_icon_property(*ctx_, xid_, icon);
    XFlush(ctx_->dpy);
}

void X11TopLevel::apply_cursor() {
    if (foreign_ || !xid_) return;
    // Nothing is flushed here, unlike in set_title(): the request stays in Xlib's buffer until a
    // later call sends it.
    XDefineCursor(ctx_->dpy, xid_, ctx_->cursor());
}

} // namespace pelorin::backend::x11
