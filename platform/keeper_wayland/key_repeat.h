// Key repeat, which a Wayland client does itself from wl_keyboard's
// repeat_info: the held key's press again after the delay, then at the
// rate, as presses alone (as on Windows). It names the key; what the key
// types is read afresh at each press, with the modifiers held then, as X
// translates its repeated presses.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace pelorin::keeper_wayland {

class KeyRepeat {
public:
    using Clock = std::chrono::steady_clock;

    // rate: presses a second, 0 for no repeat; delay in milliseconds.
    void set_info(int32_t rate, int32_t delay);
    // A key that repeats went down: the one that repeats from now on.
    void pressed(uint32_t code, Clock::time_point now);
    // A key went up: the repeat stops if it was that key.
    void released(uint32_t code);
    void stop() { held_.reset(); }
    std::optional<Clock::time_point> due() const;
    // The press due by now, at most one: the key's code, and the next is
    // planned.
    std::optional<uint32_t> take(Clock::time_point now);

private:
    struct Held {
        uint32_t code;
        Clock::time_point next;
    };
    int32_t rate_ = 25;
    int32_t delay_ = 600;
    std::optional<Held> held_;
};

} // namespace pelorin::keeper_wayland
