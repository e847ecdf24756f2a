/*
 * Turns asynchronous signals into data that an event loop can read. The handler writes the
 * signal's number as one byte to a non-blocking pipe; take() later drains the pipe in ordinary
 * context and returns the distinct endings. A handler receives no object, so the write end is
 * global and one SignalPipe can be in use at a time.
 */
#include "platform/backend/x11/signals.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace pelorin::backend::x11 {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
volatile sig_atomic_t g_write_fd = -1;

void on_signal(int signal) {
    const int saved = errno;
    if (g_write_fd >= 0) {
        const char byte = static_cast<char>(signal);
        (void)!write(g_write_fd, &byte, 1);
    }
    // write() may change errno, which the interrupted code may be about to read.
    errno = saved;
}

Ending ending_of(int signal) {
    switch (signal) {
    case SIGINT: return Ending::Interrupt;
    case SIGHUP: return Ending::Hangup;
    default: return Ending::Close;
    }
}

} // namespace

SignalPipe::SignalPipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    read_fd_ = fds[0];
    g_write_fd = fds[1];
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : kSignals) sigaction(s, &sa, nullptr);
}

SignalPipe::~SignalPipe() {
    if (read_fd_ < 0) return;
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int s : kSignals) sigaction(s, &sa, nullptr);
    const int w = g_write_fd;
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
            const Ending e = ending_of(buf[i]);
            bool seen = false;
            for (Ending t : taken) seen = seen || t == e;
            // SIGTERM, SIGINT, SIGTERM in the pipe yield two endings, Close and then Interrupt.
            if (!seen && taken.count < taken.endings.size()) taken.endings[taken.count++] = e;
        }
    }
    return taken;
}

} // namespace pelorin::backend::x11
