// The rules of a keeper's loop that do not depend on its display server.
#pragma once

#include <chrono>
#include <optional>

#include "platform/core/signal_pipe.h"

namespace pelorin::keeper {

// Before a keeper covers anything: SIGPIPE ignored (standard error may be a
// pipe whose reader went with a closed terminal, and saying why a SIGHUP is
// ignored must not end the lock; the children inherit it), and the signal
// pipe made, without which a SIGHUP would end the keeper and open the lock
// and a child's end would go unseen. False, said on standard error, when
// the pipe could not be made.
bool ready_for_signals(const SignalPipe& signals);

// Shortens timeout_ms (-1: none yet) so that poll wakes by at, if set.
void wake_by(int& timeout_ms, std::chrono::steady_clock::time_point now,
             const std::optional<std::chrono::steady_clock::time_point>& at);

// Whether signal (SIGTERM, SIGINT or SIGHUP) closes the saver: SIGTERM
// always; SIGINT and SIGHUP only unprotected, said on standard error when
// ignored, for a terminal that closes must not open the lock.
bool closes_saver(int signal, bool locks);

} // namespace pelorin::keeper
