/*
 * Holds the poll timeout, the signal preparations and the choice of which signals close the saver.
 */
#include "platform/keeper_shared/waits.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace pelorin::keeper {

void wake_by(int& timeout_ms, std::chrono::steady_clock::time_point now,
             const std::optional<std::chrono::steady_clock::time_point>& at) {
    if (!at) return;
    // The cast drops fractions: 2.6 ms ahead gives 2, and poll would wake too early; adding 1
    // makes it 3.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*at - now).count() + 1;
    // A deadline long past must become 0, since poll takes a negative timeout as no limit.
    if (timeout_ms < 0 || ms < timeout_ms) timeout_ms = static_cast<int>(std::max<int64_t>(ms, 0));
}

bool ready_for_signals(const SignalPipe& signals) {
    std::signal(SIGPIPE, SIG_IGN);
    if (signals.ok()) return true;
    std::fprintf(stderr, "pelorin.scr: the screen saver does not start: no pipe for signals (%s)\n",
                 std::strerror(signals.error()));
    return false;
}

bool closes_saver(int signal, bool locks) {
    if (signal == SIGTERM || !locks) return true;
    std::fprintf(stderr, "pelorin.scr: %s ignored: the saver is locked\n",
                 signal == SIGINT ? "SIGINT" : "SIGHUP");
    return false;
}

} // namespace pelorin::keeper
