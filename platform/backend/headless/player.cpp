/*
 * Drives the program from a script on a clock that jumps instead of running. next_event hands out
 * queued events first, then lets a pending wait elapse, then runs the next command, which may
 * queue events, set a wait or take a picture. Events carry the cursor position of the moment they
 * were queued, so commands change cursor_ before they push.
 */
#include "platform/backend/headless/player.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <thread>

#include "platform/backend/headless/png.h"

namespace pelorin::backend::headless {

Player::Player(Script script, Screen& screen, Size screen_size)
    : script_(std::move(script)), screen_(screen),
      size_(screen_size), cursor_{screen_size.width / 2, screen_size.height / 2} {}

// The far edges are exclusive: on a screen 640 wide x ends at 639. The size must be at least 1 by
// 1, as std::clamp needs its bounds in order.
Point Player::clamp(Point p) const {
    return {std::clamp(p.x, 0, size_.width - 1), std::clamp(p.y, 0, size_.height - 1)};
}

bool Player::next_event(std::optional<uint64_t> deadline, RawEvent& out) {
    for (;;) {
        if (!queue_.empty()) {
            out = queue_.front();
            queue_.pop_front();
            return true;
        }
        if (wait_until_) {
            // A timer that falls due within the wait is delivered first.
            if (deadline && *deadline <= *wait_until_) {
                // The wait stays pending: with a wait until 1000 and a deadline of 300 the clock
                // stops at 300, and a later call goes on toward 1000. The max keeps a deadline
                // already past from turning the clock back.
                now_ = std::max(now_, *deadline);
                return false;
            }
            now_ = *wait_until_;
            wait_until_.reset();
        }
        if (next_ >= script_.commands.size()) ran_out();
        // next_ moves on before the command runs, which is why a shot can step back to be run
        // again.
        run(script_.commands[next_++]);
    }
}

void Player::run(const Command& c) {
    using K = Command::Kind;
    switch (c.kind) {
    case K::Wait: wait_until_ = now_ + c.ms; break;
    // Spends real time; the virtual clock does not move.
    case K::Pause: std::this_thread::sleep_for(std::chrono::milliseconds(c.ms)); break;
    case K::Move:
        cursor_ = clamp(*c.pos);
        push(RawEvent::Kind::Motion);
        break;
    case K::Click:
        if (c.pos) {
            cursor_ = clamp(*c.pos);
            push(RawEvent::Kind::Motion);
        }
        push(RawEvent::Kind::ButtonDown, c.button);
        push(RawEvent::Kind::ButtonUp, c.button);
        break;
    case K::Down: push(RawEvent::Kind::ButtonDown, c.button); break;
    case K::Up: push(RawEvent::Kind::ButtonUp, c.button); break;
    case K::Keys:
        for (const KeyInfo& k : c.keys) press(k);
        break;
    case K::Shot:
        // The demo's pictures wait for the ball: a falling one may be
        // between two launches when its moment comes.
        if (script_.demo && demo_waits_ < kDemoWaits && !screen_.shows_more_than_background()) {
            ++demo_waits_;
            // The same shot runs again 50 ms later, and the wait lets timers fall due in between.
            // After 100 tries, 5 s of virtual time, the picture is taken regardless.
            --next_;
            wait_until_ = now_ + kDemoWaitMs;
            break;
        }
        demo_waits_ = 0;
        shot(c);
        break;
    }
}

void Player::warp(Point p) {
    Point to = clamp(p);
    // Compared after clamping, so pushing further against an edge sends no motion.
    if (to == cursor_) return;
    cursor_ = to;
    push(RawEvent::Kind::Motion);
}

void Player::push(RawEvent::Kind kind, Button button) {
    RawEvent e;
    e.kind = kind;
    e.pos = cursor_;
    e.button = button;
    queue_.push_back(e);
}

void Player::push_key(RawEvent::Kind kind, const KeyInfo& key) {
    RawEvent e;
    e.kind = kind;
    e.pos = cursor_;
    e.key = key;
    queue_.push_back(e);
}

// The modifiers go down as keys of their own before the key and up after
// it, each event carrying the state after it, as on a real keyboard (Alt
// keeps its system-key meaning on its own release).
void Player::press(const KeyInfo& key) {
    constexpr struct {
        bool KeyInfo::*flag;
        uint16_t vk;
    } kModifiers[] = {{&KeyInfo::shift, 0x10}, {&KeyInfo::ctrl, 0x11}, {&KeyInfo::alt, 0x12}};
    // Shift, ctrl and A together give shift down, ctrl down, A down, A up, ctrl up, shift up; the
    // ctrl release still shows shift held.
    KeyInfo held;
    for (const auto& m : kModifiers) {
        if (!(key.*m.flag)) continue;
        held.*m.flag = true;
        held.vk = m.vk;
        push_key(RawEvent::Kind::KeyDown, held);
    }
    push_key(RawEvent::Kind::KeyDown, key);
    push_key(RawEvent::Kind::KeyUp, key);
    for (auto m = std::rbegin(kModifiers); m != std::rend(kModifiers); ++m) {
        if (!(key.*m->flag)) continue;
        held.vk = m->vk;
        // Only Alt (0x12) stays set in its own release event; it is cleared right after.
        held.*m->flag = m->vk == 0x12;
        push_key(RawEvent::Kind::KeyUp, held);
        held.*m->flag = false;
    }
}

void Player::shot(const Command& c) {
    const std::filesystem::path path(c.path);
    std::error_code ec;
    // The error code is ignored: a directory still missing makes the write below fail, and that is
    // reported. The script goes on after a failed picture.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (!write_png(c.path, screen_.compose(), screen_.colors())) {
        std::fprintf(stderr, "pelorin.scr: %s line %d: cannot write '%s'\n", script_.source.c_str(), c.line,
                     c.path.c_str());
        return;
    }
    if (script_.demo) {
        std::printf("  %s  the screen %.1f s after the start\n", c.path.c_str(),
                    static_cast<double>(now_) / 1000);
        std::fflush(stdout);
    }
}

void Player::ran_out() const {
    // Flushed first so that earlier output precedes the message when both streams share a
    // destination.
    std::fflush(stdout);
    std::fprintf(stderr, "pelorin.scr: the %s ran out\n",
                 script_.demo ? "built-in demo script" : "input script");
    std::exit(124);
}

} // namespace pelorin::backend::headless
