#include "platform/backend/x11/events.h"
#include "platform/backend/x11/errors.h"

#include "platform/backend/x11/keys.h"
#include "platform/backend/x11/window.h"

namespace pelorin::backend::x11 {

using Kind = RawEvent::Kind;

void EventTranslator::push(const RawEvent& e) {
    if (count_ == queue_.size()) {
        // Full: the oldest motion makes room; without one, the newest event is lost.
        size_t i = 0;
        while (i < count_ && queue_[(head_ + i) % queue_.size()].kind != Kind::Motion) ++i;
        if (i == count_) return;
        for (; i + 1 < count_; ++i)
            queue_[(head_ + i) % queue_.size()] = queue_[(head_ + i + 1) % queue_.size()];
        --count_;
    }
    queue_[(head_ + count_) % queue_.size()] = e;
    ++count_;
}

bool EventTranslator::pop(RawEvent& out) {
    if (!count_) return false;
    out = queue_[head_];
    head_ = (head_ + 1) % queue_.size();
    --count_;
    return true;
}

void EventTranslator::push_terminate() {
    RawEvent e;
    e.kind = Kind::Terminate;
    push(e);
}

void EventTranslator::note_pointer(int x, int y, unsigned long serial) {
    Context::Pointer& p = ctx_.pointer;
    if (p.known && serial >= p.warp_serial) p.pos = {x, y};
}

void EventTranslator::on_key(XKeyEvent& e, bool down) {
    note_pointer(e.x_root, e.y_root, e.serial);
    RawEvent r;
    r.kind = down ? Kind::KeyDown : Kind::KeyUp;
    r.pos = {e.x_root, e.y_root};
    r.key = key_info(e, down);
    // No target: the platform routes keys to its own focus window.
    push(r);
}

void EventTranslator::on_button(const XButtonEvent& e, bool down) {
    note_pointer(e.x_root, e.y_root, e.serial);
    RawEvent r;
    switch (e.button) {
    case Button1: r.button = Button::Left; break;
    case Button2: r.button = Button::Middle; break;
    case Button3: r.button = Button::Right; break;
    default: return; // the wheel and extra buttons mean nothing here
    }
    r.kind = down ? Kind::ButtonDown : Kind::ButtonUp;
    r.pos = {e.x_root, e.y_root};
    push(r);
}

void EventTranslator::on_screen_size(Size size) {
    if (size == ctx_.screen_size || size.width <= 0 || size.height <= 0) return;
    ctx_.screen_size = size;
    if (ctx_.saver) ctx_.saver->cover_screen(size);
    RawEvent r;
    r.kind = Kind::ScreenResized;
    r.size = size;
    push(r);
}

void EventTranslator::on_configure(const XConfigureEvent& e) {
    if (ctx_.embed ? e.window == ctx_.embed : e.window == ctx_.root) {
        on_screen_size({e.width, e.height});
        return;
    }
    // A window manager places and moves ordinary windows; the platform must
    // know where they are to tell what a click hits.
    X11TopLevel* t = ctx_.find(e.window);
    if (!t || t->unmanaged()) return;
    int x = 0, y = 0;
    Window child = 0;
    ErrorTrap trap(ctx_.dpy);
    if (!XTranslateCoordinates(ctx_.dpy, e.window, ctx_.root, 0, 0, &x, &y, &child)) return;
    RawEvent r;
    r.kind = Kind::Moved;
    r.target = t;
    r.pos = {x, y};
    push(r);
}

bool EventTranslator::focus_left_program(const XFocusChangeEvent& e) {
    // Grabs move the focus only for their duration; inferiors are our own.
    if (e.mode == NotifyGrab || e.mode == NotifyUngrab) return false;
    if (e.detail == NotifyInferior || e.detail == NotifyPointer) return false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(ctx_.dpy, &focus, &revert);
    return ctx_.find(focus) == nullptr;
}

void EventTranslator::on_focus_in(const XFocusChangeEvent& e) {
    // Only the window itself taking the focus, as the window manager gives
    // it back after a click on its frame or a switch with the keyboard.
    if (e.mode == NotifyGrab || e.mode == NotifyUngrab) return;
    if (e.detail != NotifyAncestor && e.detail != NotifyNonlinear && e.detail != NotifyInferior) return;
    X11TopLevel* t = ctx_.find(e.window);
    if (!t || t->foreign()) return;
    RawEvent r;
    r.kind = Kind::FocusGained;
    r.target = t;
    push(r);
}

void EventTranslator::restack(std::span<TopLevel* const> bottom_to_top) {
    stack_count_ = 0;
    for (TopLevel* t : bottom_to_top) {
        auto* x = static_cast<X11TopLevel*>(t);
        if (!x || !x->unmanaged() || x->foreign() || stack_count_ == stack_.size()) continue;
        stack_[stack_count_++] = x->xid();
    }
    apply_stack();
}

void EventTranslator::apply_stack() {
    if (!stack_count_) {
        if (ctx_.saver && !ctx_.saver->foreign()) XRaiseWindow(ctx_.dpy, ctx_.saver->xid());
        XFlush(ctx_.dpy);
        return;
    }
    std::array<Window, 32> top_down{};
    for (size_t i = 0; i < stack_count_; ++i) top_down[i] = stack_[stack_count_ - 1 - i];
    XRaiseWindow(ctx_.dpy, top_down[0]);
    if (stack_count_ > 1) XRestackWindows(ctx_.dpy, top_down.data(), static_cast<int>(stack_count_));
    XFlush(ctx_.dpy);
}

void EventTranslator::keep_on_top() {
    // Another client's window went over the saver: ours go back on top. Our
    // own popups above the saver obscure it too, and change nothing here.
    if (!ctx_.saver || ctx_.saver->foreign()) return;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(ctx_.dpy, ctx_.root, &root, &parent, &children, &n)) return;
    bool foreign_above = false, above = false;
    for (unsigned i = 0; i < n; ++i) {
        if (children[i] == ctx_.saver->xid())
            above = true;
        else if (above && !ctx_.find(children[i]))
            foreign_above = true;
    }
    if (children) XFree(children);
    if (foreign_above) apply_stack();
}

void EventTranslator::translate(XEvent& e) {
    if (ctx_.completion_type >= 0 && e.type == ctx_.completion_type) {
        ctx_.completed(reinterpret_cast<XShmCompletionEvent&>(e).shmseg);
        return;
    }
    if (ctx_.randr_event_base >= 0 && e.type == ctx_.randr_event_base + RRScreenChangeNotify) {
        XRRUpdateConfiguration(&e);
        const auto& s = reinterpret_cast<const XRRScreenChangeNotifyEvent&>(e);
        if (!ctx_.embed) on_screen_size({s.width, s.height});
        return;
    }
    const bool input = !ctx_.embed;
    switch (e.type) {
    case KeyPress:
    case KeyRelease:
        if (input) on_key(e.xkey, e.type == KeyPress);
        break;
    case ButtonPress:
    case ButtonRelease:
        if (input) on_button(e.xbutton, e.type == ButtonPress);
        break;
    case MotionNotify:
        if (input) {
            note_pointer(e.xmotion.x_root, e.xmotion.y_root, e.xmotion.serial);
            RawEvent r;
            r.kind = Kind::Motion;
            r.pos = {e.xmotion.x_root, e.xmotion.y_root};
            push(r);
        }
        break;
    case FocusOut:
        if (input && focus_left_program(e.xfocus)) {
            RawEvent r;
            r.kind = Kind::FocusLost;
            push(r);
        }
        break;
    case FocusIn:
        if (input) on_focus_in(e.xfocus);
        break;
    case kExposeEvent:
        if (X11TopLevel* t = ctx_.find(e.xexpose.window); t && !t->repaired_since(e.xexpose.serial)) {
            RawEvent r;
            r.kind = Kind::Expose;
            r.target = t;
            r.rect = {e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width,
                      e.xexpose.y + e.xexpose.height};
            push(r);
        }
        break;
    case ClientMessage:
        if (e.xclient.message_type == ctx_.atoms.wm_protocols &&
            static_cast<Atom>(e.xclient.data.l[0]) == ctx_.atoms.wm_delete_window) {
            if (X11TopLevel* t = ctx_.find(e.xclient.window)) {
                RawEvent r;
                r.kind = Kind::CloseRequest;
                r.target = t;
                push(r);
            }
        }
        break;
    case ConfigureNotify:
        if (e.xconfigure.window == ctx_.root) XRRUpdateConfiguration(&e);
        on_configure(e.xconfigure);
        break;
    case DestroyNotify:
        // The embedding screen saver took its window away: nothing left to draw on.
        if (ctx_.embed && e.xdestroywindow.window == ctx_.embed) {
            ctx_.embed_gone = true;
            push_terminate();
        }
        break;
    case VisibilityNotify:
        if (ctx_.saver && e.xvisibility.window == ctx_.saver->xid() &&
            e.xvisibility.state != VisibilityUnobscured)
            keep_on_top();
        break;
    case MappingNotify: XRefreshKeyboardMapping(&e.xmapping); break;
    default: break;
    }
}

} // namespace pelorin::backend::x11
