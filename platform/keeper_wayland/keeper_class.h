// The Wayland keeper's state, shared by its files: keeper.cpp (the
// connection, the hold on the screen, the loop), outputs.cpp (outputs and
// their images), programs.cpp (the children and their links) and
// routing.cpp (the input).
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/link_protocol.h"
#include "platform/core/signal_pipe.h"
#include "platform/keeper_wayland/globals.h"
#include "platform/keeper_wayland/keeper.h"
#include "platform/keeper_wayland/plan.h"
#include "platform/keeper_wayland/screen.h"
#include "platform/keeper_wayland/seat.h"
#include "platform/keeper_wayland/session_lock.h"

namespace pelorin::keeper_wayland {

using keeper::kAnswerWithin;
using keeper::kPingEvery;

// The connection goes last, after every proxy made on it.
struct DisplayCloser {
    void operator()(wl_display* d) const {
        if (d) wl_display_disconnect(d);
    }
};

class Keeper {
public:
    using Clock = std::chrono::steady_clock;
    explicit Keeper(const Settings& s);
    ~Keeper();
    int run();

private:
    // keeper.cpp
    bool connect();
    bool hold_screen();
    void keep_desktop();
    void loop();
    bool pump(int timeout_ms);
    void on_timers(Clock::time_point now);
    int next_timeout(Clock::time_point now) const;
    void check_lock_state();
    void check_covered();
    void ask_keyboard();
    void check_keyboard();
    void connection_lost();
    void finish(int status);
    void release_screen();

    // outputs.cpp
    void on_output_added(uint32_t global, wl_output* output);
    void on_output_removed(uint32_t global);
    void on_output_changed(Screen& s);
    void show_surface(Screen& s);
    void on_resized(Screen& s);
    bool make_image(Screen& s, Size size);
    void remove_screen(Screen& s);
    Screen* screen_of(wl_surface* surface);

    // programs.cpp
    void start_child(Screen& s);
    void tell_screen(Screen& s);
    void read_link(Screen& s, bool all = false);
    void on_message(Screen& s, const link::Message& m);
    void on_over_saver(Screen& s, bool shown);
    void on_guesses(Screen& from, const link::SmallMessage& m);
    void tell_guesses(Screen& s);
    void check_answers(Screen& s, Clock::time_point now);
    void child_ended(Screen& s, int wait_status);
    void on_signals();
    void close_saver();

    // routing.cpp
    Screen* input_target();
    void show_shape();
    void on_motion(wl_surface* surface, double sx, double sy);
    void on_button(backend::Button b, bool down);
    void on_key(const backend::KeyInfo& key, bool down);
    void send_input(Screen& s, link::InputMessage& m);

    const Settings& settings_;
    const bool locks_;
    std::unique_ptr<wl_display, DisplayCloser> connection_;
    wl_display* display_ = nullptr; // connection_'s
    Globals globals_;
    Seat seat_;
    Path path_ = Path::Overlay;
    SessionLock lock_;
    WlPtr<zwlr_input_inhibitor_v1> inhibitor_;
    SignalPipe signals_{SIGTERM, SIGINT, SIGHUP, SIGCHLD};
    std::vector<std::unique_ptr<Screen>> screens_;
    uint32_t next_number_ = 0;
    Screen* pointer_screen_ = nullptr;
    Screen* prompt_screen_ = nullptr;
    std::array<link::Message, 16> batch_{};
    bool holding_ = false; // the screens are shown: the loop may end the run
    bool covered_ = false; // every output was covered once: the sleep lock went
    // Where the keyboard is, looked at once the compositor has answered
    // everything asked before (a wl_display.sync).
    WlPtr<wl_callback> keyboard_sync_;
    bool keyboard_held_ = false; // the keeper's surfaces had it once
    bool closing_ = false;
    bool finished_ = false;
    bool unlock_ = false; // a program's right password ended the run
    int status_ = 0;
    std::optional<Clock::time_point> kill_at_;
    // The lock's record of wrong passwords, for every program and each new one.
    uint32_t wrong_in_a_row_ = 0;
    Clock::time_point prompt_again_at_;
};

} // namespace pelorin::keeper_wayland
