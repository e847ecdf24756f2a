// Plays an input script: the virtual clock, the cursor and the raw events.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/headless/screen.h"
#include "platform/backend/headless/script.h"

namespace pelorin::backend::headless {

struct Script {
    std::vector<Command> commands;
    std::string source; // names it in messages about a line
    bool demo = false;  // the built-in demo: says where each picture went
};

class Player {
public:
    Player(Script script, Screen& screen, Size screen_size);

    uint64_t now_ms() const { return now_; }
    Point cursor() const { return cursor_; }
    // Moving the pointer from the program is seen as a move, as on a real server.
    void warp(Point p);

    // Backend::next_event: runs commands until one yields an event or a wait
    // reaches the deadline. A script that has run out ends the process.
    bool next_event(std::optional<uint64_t> deadline, RawEvent& out);

private:
    void run(const Command& c);
    void push(RawEvent::Kind kind, Button button = Button::Left);
    void push_key(RawEvent::Kind kind, const KeyInfo& key);
    void press(const KeyInfo& key);
    void shot(const Command& c);
    [[noreturn]] void ran_out() const;
    Point clamp(Point p) const;

    // A demo picture waits for the ball at most this many times this long.
    static constexpr int kDemoWaits = 100;
    static constexpr uint64_t kDemoWaitMs = 50;

    Script script_;
    size_t next_ = 0;
    int demo_waits_ = 0;
    Screen& screen_;
    Size size_;
    uint64_t now_ = 0;
    std::optional<uint64_t> wait_until_;
    Point cursor_;
    std::deque<RawEvent> queue_;
};

} // namespace pelorin::backend::headless
