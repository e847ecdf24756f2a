// Signals turned into bytes on a pipe that an event loop polls beside its
// other descriptors: the handler only writes the signal's number, and the
// loop decides what each means. One pipe per process.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>

namespace pelorin {

class SignalPipe {
public:
    static constexpr size_t kMaxSignals = 4;

    // Catches these signals (at most kMaxSignals) until it goes; then each
    // takes back the handling it had before, unless the process has set
    // another meanwhile (an ending program that ignores them from then on).
    explicit SignalPipe(std::initializer_list<int> signals);
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    bool ok() const { return read_fd_ >= 0; }
    // Why there is no pipe: the errno of its making; 0 with a pipe.
    int error() const { return error_; }
    // -1 without a pipe, which poll leaves alone.
    int fd() const { return read_fd_; }

    // The signals that came in since the last call, each once.
    struct Taken {
        std::array<int, kMaxSignals> signals{};
        size_t count = 0;
        const int* begin() const { return signals.data(); }
        const int* end() const { return signals.data() + count; }
    };
    Taken take();

private:
    std::array<int, kMaxSignals> caught_{};
    std::array<void (*)(int), kMaxSignals> before_{};
    size_t caught_count_ = 0;
    int read_fd_ = -1;
    int error_ = 0;
};

} // namespace pelorin
