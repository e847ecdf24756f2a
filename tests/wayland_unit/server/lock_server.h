// A small Wayland compositor on libwayland-server, run in a thread of the
// test on a socket in a private runtime directory. It offers what a
// session-lock client uses (wl_compositor, wl_shm, wl_seat, wl_output,
// xdg_output, ext_session_lock_manager_v1), records every request in order,
// checks the session-lock rules as it goes and lets the test type keys,
// move the pointer, end the lock and add or remove outputs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/wayland_unit/server/record.h"

namespace pelorin::test::wl {

struct OutputSpec {
    int width = 640; // device pixels
    int height = 480;
    int scale = 1;
};

enum class LockedWhen {
    EveryOutputDrawn, // once each output's lock surface has a buffer
    AtOnce,           // in answer to the lock request
    Never,
};

struct ServerOptions {
    std::vector<OutputSpec> outputs{OutputSpec{}, OutputSpec{}};
    LockedWhen locked_when = LockedWhen::EveryOutputDrawn;
    bool refuse_locks = false; // `finished` in answer to every lock
    bool offer_session_lock = true;
    bool offer_xdg_output = true;
    std::string keyboard_layout = "us";
    // How often frame callbacks are done: the output's refresh.
    std::chrono::milliseconds frame_interval{16};
    // How long a new lock surface waits for its first configure.
    std::chrono::milliseconds first_configure_delay{0};
};

struct Server;

class LockServer {
public:
    explicit LockServer(ServerOptions options = {});
    ~LockServer();
    LockServer(const LockServer&) = delete;
    LockServer& operator=(const LockServer&) = delete;

    // Empty when the compositor is running; otherwise what went wrong.
    const std::string& error() const;
    const std::string& runtime_dir() const;
    const std::string& socket_name() const;
    std::string socket_path() const;

    Record record() const;
    // Waits until pred holds over the record, at most timeout.
    bool wait_for(const std::function<bool(const Record&)>& pred, std::chrono::milliseconds timeout) const;

    // Returns the new output's index; indexes are never reused.
    int add_output(OutputSpec spec);
    void remove_output(int index);
    // A new mode: the outputs' listeners hear it, and its lock surface gets
    // a configure of the new size.
    void resize_output(int index, int width, int height);
    // The compositor ends the current lock: `finished`.
    void finish_lock();
    // From now on an unlock_and_destroy breaks no rule.
    void allow_unlock();

    // The keyboard focus on the lock surface of an output (the first lock
    // surface drawn has it unless the test moves it).
    void focus_keyboard(int output);
    void key(uint32_t evdev_code, bool pressed);
    // A press and release of each character of text, as a US keyboard types
    // it ('\n' is Return); false when a character has no key.
    bool type(std::string_view text);
    void move_pointer(int output, double x, double y);
    void button(uint32_t evdev_button, bool pressed);

private:
    void call(std::function<void(Server&)> task) const;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace pelorin::test::wl
