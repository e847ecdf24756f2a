/*
 * Turns one X event into the message that a program hears, or returns false, on which the keeper's
 * route_input sends nothing.
 */
#include "platform/keeper/input.h"

#include "platform/x11_shared/keys.h"

namespace pelorin::keeper {

namespace {

bool button_of(unsigned x_button, backend::Button& out) {
    switch (x_button) {
    case Button1: out = backend::Button::Left; return true;
    case Button2: out = backend::Button::Middle; return true;
    case Button3: out = backend::Button::Right; return true;
    default: return false;
    }
}

} // namespace

bool input_message(XEvent& e, Point origin, link::InputMessage& out) {
    if (e.xany.send_event) return false;
    // Fields that an event type does not set, such as the button of a motion, keep their defaults,
    // not the caller's old values.
    out = {};
    switch (e.type) {
    case KeyPress:
    case KeyRelease: {
        const bool down = e.type == KeyPress;
        out.input = down ? link::InputKind::KeyDown : link::InputKind::KeyUp;
        // May be negative or past the monitor's edge, as route_input clamps only afterwards:
        // x_root 1900 with origin.x 1920 gives -20.
        out.x = e.xkey.x_root - origin.x;
        out.y = e.xkey.y_root - origin.y;
        link::set_key(out, x11_shared::key_info(e.xkey, down));
        return true;
    }
    case ButtonPress:
    case ButtonRelease: {
        backend::Button b;
        // Button4 and up leave b unset, so this return must come before b is read.
        if (!button_of(e.xbutton.button, b)) return false;
        out.input = e.type == ButtonPress ? link::InputKind::ButtonDown : link::InputKind::ButtonUp;
        out.button = static_cast<uint32_t>(b);
        out.x = e.xbutton.x_root - origin.x;
        out.y = e.xbutton.y_root - origin.y;
        return true;
    }
    case MotionNotify:
        out.input = link::InputKind::Motion;
        out.x = e.xmotion.x_root - origin.x;
        out.y = e.xmotion.y_root - origin.y;
        return true;
    default: return false;
    }
}

} // namespace pelorin::keeper
