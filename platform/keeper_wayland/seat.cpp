/*
 * Turns the events of a Wayland seat into the keeper's motion, button and key events. bind listens
 * for the seat's capabilities, and these create or drop the pointer and keyboard, whose listeners
 * then feed the callbacks. Keys pass through xkb_ for their meaning, and repeat_ holds the one to
 * press again, which run_repeat delivers when due. The last shape asked for and the last enter
 * serial are kept, so the cursor can be set both on entering a surface and later.
 */
#include "platform/keeper_wayland/seat.h"

#include <linux/input-event-codes.h>
#include <unistd.h>

namespace pelorin::keeper_wayland {

namespace {

Seat& of(void* data) { return *static_cast<Seat*>(data); }

// On false, out is left unset, so a caller must check the result before reading it.
bool button_of(uint32_t code, backend::Button& out) {
    switch (code) {
    case BTN_LEFT: out = backend::Button::Left; return true;
    case BTN_RIGHT: out = backend::Button::Right; return true;
    case BTN_MIDDLE: out = backend::Button::Middle; return true;
    default: return false;
    }
}

} // namespace

const wl_seat_listener Seat::kSeatListener = {
    [](void* data, wl_seat*, uint32_t caps) { of(data).on_capabilities(caps); },
    [](void*, wl_seat*, const char*) {},
};

const wl_pointer_listener Seat::kPointerListener = {
    // enter
    [](void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
        auto& s = of(data);
        // Setting a cursor takes the serial of the latest enter, so it is kept for show_shape
        // calls that come later.
        s.enter_serial_ = serial;
        s.pointer_surface_ = surface;
        s.cursors_.show(s.globals_, s.pointer_.get(), serial, s.shape_);
        // Entering counts as a motion, since the pointer may rest where it came in and send no
        // motion event.
        if (s.events_.motion) s.events_.motion(surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    // leave
    [](void* data, wl_pointer*, uint32_t, wl_surface*) { of(data).pointer_surface_ = nullptr; },
    // motion
    [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
        auto& s = of(data);
        // A motion event names no surface; it belongs to the one last entered.
        if (s.pointer_surface_ && s.events_.motion)
            s.events_.motion(s.pointer_surface_, wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    // button
    [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t code, uint32_t state) {
        auto& s = of(data);
        backend::Button b;
        if (button_of(code, b) && s.events_.button)
            s.events_.button(b, state == WL_POINTER_BUTTON_STATE_PRESSED);
    },
    // axis, frame, axis_source, axis_stop, axis_discrete, axis_value120: the
    // wheel means nothing to the program.
    [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
    [](void*, wl_pointer*) {},
    [](void*, wl_pointer*, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, int32_t) {},
    [](void*, wl_pointer*, uint32_t, int32_t) {},
};

const wl_keyboard_listener Seat::kKeyboardListener = {
    // keymap
    [](void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) of(data).xkb_.set_keymap(fd, size);
        // The descriptor belongs to the client, so it is closed even for a format that is not
        // read. set_keymap must be done with it on return.
        close(fd);
    },
    // enter: keys already down repeat not
    [](void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
        of(data).keyboard_focus_ = surface;
        of(data).repeat_.stop();
    },
    // leave
    [](void* data, wl_keyboard*, uint32_t, wl_surface*) {
        auto& s = of(data);
        s.keyboard_focus_ = nullptr;
        // The release of a held key goes elsewhere once focus is lost, so without this the key
        // would repeat on.
        s.repeat_.stop();
        if (s.events_.keyboard_changed) s.events_.keyboard_changed();
    },
    // key
    [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
        of(data).on_key(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
    },
    // modifiers
    [](void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
       uint32_t group) { of(data).xkb_.set_modifiers(depressed, latched, locked, group); },
    // repeat_info
    [](void* data, wl_keyboard*, int32_t rate, int32_t delay) { of(data).repeat_.set_info(rate, delay); },
};

void Seat::bind(wl_seat* seat) {
    seat_.reset(seat);
    wl_seat_add_listener(seat, &kSeatListener, this);
}

// Each event carries the full set of capabilities, not a change. Comparing it with the objects
// held keeps a repeated event from making a second pointer or keyboard, and lets a device that
// went come back.
void Seat::on_capabilities(uint32_t caps) {
    const bool pointer = caps & WL_SEAT_CAPABILITY_POINTER;
    const bool keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
    if (pointer && !pointer_) {
        pointer_.reset(wl_seat_get_pointer(seat_.get()));
        wl_pointer_add_listener(pointer_.get(), &kPointerListener, this);
    } else if (!pointer && pointer_) {
        pointer_.reset();
        // No leave event arrives through a dropped pointer, so the surface is forgotten by hand.
        pointer_surface_ = nullptr;
    }
    if (keyboard && !keyboard_) {
        keyboard_.reset(wl_seat_get_keyboard(seat_.get()));
        wl_keyboard_add_listener(keyboard_.get(), &kKeyboardListener, this);
        if (events_.keyboard_changed) events_.keyboard_changed();
    } else if (!keyboard && keyboard_) {
        keyboard_.reset();
        keyboard_focus_ = nullptr;
        // Likewise no key release can come now, so the repeat ends here.
        repeat_.stop();
    }
}

// The shape is remembered even with the pointer over no surface; the next enter then shows it.
void Seat::show_shape(backend::PointerShape shape) {
    if (shape == shape_) return;
    shape_ = shape;
    if (pointer_surface_) cursors_.show(globals_, pointer_.get(), enter_serial_, shape);
}

void Seat::on_key(uint32_t code, bool pressed) {
    const std::optional<backend::KeyInfo> key = xkb_.key(code, pressed);
    // A press that does not repeat, such as Shift, falls through both branches and leaves an
    // earlier held key repeating. A release reaches repeat_ even when xkb_ gives no key for it, so
    // a repeat cannot outlive its key.
    if (pressed && key && xkb_.repeats(code))
        repeat_.pressed(code, Clock::now());
    else if (!pressed)
        repeat_.released(code);
    if (key && events_.key) events_.key(*key, pressed);
}

// Delivers at most one press a call, and no release: that comes once, from the real key. The key
// is looked up again each time, so if Shift went down since the last press, this one is read with
// it.
void Seat::run_repeat(Clock::time_point now) {
    const std::optional<uint32_t> code = repeat_.take(now);
    if (!code || !events_.key) return;
    if (const std::optional<backend::KeyInfo> key = xkb_.key(*code, true)) events_.key(*key, true);
}

} // namespace pelorin::keeper_wayland
