#include "platform/backend/x11/events.h"
#include "platform/backend/x11/errors.h"

#include "platform/backend/x11/window.h"
#include "platform/x11_shared/keys.h"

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

void EventTranslator::push_terminate(Ending ending) {
    RawEvent e;
    e.kind = Kind::Terminate;
    e.ending = ending;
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
    r.key = x11_shared::key_info(e, down);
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
    // Resizing alone never changes the stacking; the order is put back all
    // the same, the prompt above the saver.
    ctx_.guard.raise_all(ctx_.dpy);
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
    std::array<StackGuard::Placed, StackGuard::kMaxWindows> kept{};
    size_t n = 0;
    for (TopLevel* t : bottom_to_top) {
        auto* x = static_cast<X11TopLevel*>(t);
        if (!x || !x->unmanaged() || x->foreign() || n == kept.size()) continue;
        kept[n++] = x->placed();
    }
    ctx_.guard.keep(ctx_.dpy, std::span(kept.data(), n));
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
    // Input that another client forged with XSendEvent is not the user's:
    // it would type a password into the prompt or move the cursor the
    // platform believes in.
    const bool input = !ctx_.embed && !e.xany.send_event;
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
        // A size of the screen is the server's news; one that another
        // client forged with XSendEvent would shrink the saver to nothing.
        if (e.xconfigure.window == ctx_.root && e.xany.send_event) break;
        if (e.xconfigure.window == ctx_.root) XRRUpdateConfiguration(&e);
        ctx_.guard.on_event(ctx_.dpy, ctx_.root, e);
        // A child of the root is reported twice while the guard watches: by
        // the root and by itself.
        if (e.xconfigure.event == e.xconfigure.window) on_configure(e.xconfigure);
        break;
    case UnmapNotify:
    case MapNotify:
    case CirculateNotify:
    case ReparentNotify: ctx_.guard.on_event(ctx_.dpy, ctx_.root, e); break;
    case DestroyNotify:
        // The embedding screen saver took its window away: nothing left to draw on.
        if (ctx_.embed && e.xdestroywindow.window == ctx_.embed) {
            ctx_.embed_gone = true;
            push_terminate(Ending::Close);
        }
        break;
    case MappingNotify: XRefreshKeyboardMapping(&e.xmapping); break;
    default: break;
    }
}

} // namespace pelorin::backend::x11
