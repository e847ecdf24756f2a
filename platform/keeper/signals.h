// The keeper's signals: SIGTERM, SIGINT, SIGHUP and SIGCHLD only write their
// number to a pipe that the keeper polls beside the X connection.
#pragma once

#include <array>
#include <cstddef>

namespace pelorin::keeper {

class Signals {
public:
    Signals();
    ~Signals();
    Signals(const Signals&) = delete;
    Signals& operator=(const Signals&) = delete;

    int fd() const { return read_fd_; }
    // The signals that came in since the last call, each once.
    struct Taken {
        std::array<int, 4> signals{};
        size_t count = 0;
        const int* begin() const { return signals.data(); }
        const int* end() const { return signals.data() + count; }
    };
    Taken take();

private:
    int read_fd_ = -1;
};

} // namespace pelorin::keeper
