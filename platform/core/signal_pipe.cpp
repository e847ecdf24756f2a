/*
 * Installs one handler for several signals, which writes each signal's number to a pipe, and
 * drains that pipe into a list without repeats. A handler gets no object pointer, so the write end
 * is a file-wide variable: set before the first handler is installed, and cleared only after the
 * handlers are put back.
 */
#include "platform/core/signal_pipe.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace pelorin {

namespace {

volatile sig_atomic_t g_write_fd = -1;

void on_signal(int signal) {
    // write may change errno under the code that the signal interrupted.
    const int saved = errno;
    if (g_write_fd >= 0) {
        const char byte = static_cast<char>(signal);
        (void)!write(g_write_fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

SignalPipe::SignalPipe(std::initializer_list<int> signals) {
    int fds[2];
    // Non-blocking at both ends: a full pipe cannot hang the handler, and the read loop in take
    // ends once the pipe is empty.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error_ = errno;
        return;
    }
    read_fd_ = fds[0];
    g_write_fd = fds[1];
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    // A stopped child is no news; one that ended is.
    sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    for (int s : signals) {
        if (caught_count_ == caught_.size()) break;
        struct sigaction old {};
        sigaction(s, &sa, &old);
        before_[caught_count_] = old.sa_handler;
        caught_[caught_count_++] = s;
    }
}

SignalPipe::~SignalPipe() {
    if (read_fd_ < 0) return;
    for (size_t i = 0; i < caught_count_; ++i) {
        struct sigaction now {};
        sigaction(caught_[i], nullptr, &now);
        if (now.sa_handler != on_signal) continue;
        struct sigaction sa {};
        sa.sa_handler = before_[i];
        sigemptyset(&sa.sa_mask);
        sigaction(caught_[i], &sa, nullptr);
    }
    const int w = g_write_fd;
    // Cleared before the close, so that on_signal cannot write to a closed descriptor.
    g_write_fd = -1;
    close(w);
    close(read_fd_);
}

SignalPipe::Taken SignalPipe::take() {
    Taken taken;
    if (read_fd_ < 0) return taken;
    char buf[64];
    for (ssize_t n; (n = read(read_fd_, buf, sizeof buf)) > 0;) {
        for (ssize_t i = 0; i < n; ++i) {
            const int signal = static_cast<unsigned char>(buf[i]);
            bool seen = false;
            for (int s : taken) seen = seen || s == signal;
            if (!seen && taken.count < taken.signals.size()) taken.signals[taken.count++] = signal;
        }
    }
    return taken;
}

} // namespace pelorin
