// The seat's pointer and keyboard: the pointer hidden over the keeper's
// surfaces, its moves and buttons in surface coordinates, the keys through
// the xkb layer with their repeat.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/core/backend.h"
#include "platform/keeper_wayland/cursors.h"
#include "platform/keeper_wayland/key_repeat.h"
#include "platform/keeper_wayland/protocols.h"
#include "platform/keeper_wayland/wl_ptr.h"
#include "platform/xkb/keyboard.h"

namespace pelorin::keeper_wayland {

class Seat {
public:
    using Clock = std::chrono::steady_clock;
    struct Events {
        // The pointer is over surface at (sx, sy), in its logical units.
        std::function<void(wl_surface* surface, double sx, double sy)> motion;
        std::function<void(backend::Button b, bool down)> button;
        std::function<void(const backend::KeyInfo& key, bool down)> key;
        // A keyboard came, or left a surface.
        std::function<void()> keyboard_changed;
    };

    Seat(const Globals& globals, Events events) : globals_(globals), events_(std::move(events)) {}
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;

    void bind(wl_seat* seat);
    // The pointer's look over the keeper's surfaces, from now on.
    void show_shape(backend::PointerShape shape);

    // Whether the seat has a keyboard, and the surface it types into (the
    // keeper's own, or null for another client's or none).
    bool has_keyboard() const { return keyboard_ != nullptr; }
    wl_surface* keyboard_focus() const { return keyboard_focus_; }

    std::optional<Clock::time_point> repeat_due() const { return repeat_.due(); }
    void run_repeat(Clock::time_point now);

private:
    static const wl_seat_listener kSeatListener;
    static const wl_pointer_listener kPointerListener;
    static const wl_keyboard_listener kKeyboardListener;
    void on_capabilities(uint32_t caps);
    void on_key(uint32_t code, bool pressed);

    const Globals& globals_;
    Events events_;
    WlPtr<wl_seat> seat_;
    WlPtr<wl_pointer> pointer_;
    WlPtr<wl_keyboard> keyboard_;
    xkb::Keyboard xkb_;
    Cursors cursors_;
    backend::PointerShape shape_ = backend::PointerShape::Hidden;
    KeyRepeat repeat_;
    wl_surface* pointer_surface_ = nullptr;
    wl_surface* keyboard_focus_ = nullptr;
    uint32_t enter_serial_ = 0;
};

} // namespace pelorin::keeper_wayland
