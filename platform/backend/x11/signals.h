// SIGTERM, SIGINT and SIGHUP ask the program to end: their handler only
// writes the signal's number to a pipe that the event loop polls beside the
// X connection, and the loop turns each into a Terminate event saying which
// it was (the platform's lock policy decides what each does).
#pragma once

#include <array>
#include <cstddef>

#include "platform/core/backend.h"

namespace pelorin::backend::x11 {

class SignalPipe {
public:
    SignalPipe();
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    bool ok() const { return read_fd_ >= 0; }
    int fd() const { return read_fd_; }

    // The kinds of signal that came in since the last call, each once.
    struct Taken {
        std::array<Ending, 3> endings{};
        size_t count = 0;
        const Ending* begin() const { return endings.data(); }
        const Ending* end() const { return endings.data() + count; }
    };
    Taken take();

private:
    int read_fd_ = -1;
};

} // namespace pelorin::backend::x11
