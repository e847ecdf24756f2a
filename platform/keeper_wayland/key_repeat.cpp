/*
 * Plans the repeats of the last repeating key pressed: a press sets the first due time, and taking
 * a due press plans the next.
 */
#include "platform/keeper_wayland/key_repeat.h"

#include <algorithm>

namespace pelorin::keeper_wayland {

void KeyRepeat::set_info(int32_t rate, int32_t delay) {
    rate_ = std::clamp(rate, 0, 1000);
    delay_ = std::clamp(delay, 0, 10000);
    if (rate_ == 0) held_.reset();
}

void KeyRepeat::pressed(uint32_t code, Clock::time_point now) {
    if (rate_ == 0) return;
    held_ = Held{code, now + std::chrono::milliseconds(delay_)};
}

void KeyRepeat::released(uint32_t code) {
    if (held_ && held_->code == code) held_.reset();
}

std::optional<KeyRepeat::Clock::time_point> KeyRepeat::due() const {
    if (!held_) return std::nullopt;
    return held_->next;
}

std::optional<uint32_t> KeyRepeat::take(Clock::time_point now) {
    if (!held_ || now < held_->next) return std::nullopt;
    // held_ is never set while rate_ is 0, so this cannot divide by zero; rate 25 gives 40000
    // microseconds.
    const auto every = std::chrono::microseconds(1000000 / rate_);
    // A keeper that slept long (stopped, swapped) does not make up the
    // presses it missed.
    held_->next = std::max(held_->next + every, now);
    // At rate 25, a press due at 600 ms and taken at 605 is followed by 640; taken at 900, by 940.
    if (held_->next == now) held_->next += every;
    return held_->code;
}

} // namespace pelorin::keeper_wayland
