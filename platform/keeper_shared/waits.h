// The rules of a keeper's loop that do not depend on its display server.
#pragma once

#include <chrono>
#include <optional>

namespace pelorin::keeper {

// Shortens timeout_ms (-1: none yet) so that poll wakes by at, if set.
void wake_by(int& timeout_ms, std::chrono::steady_clock::time_point now,
             const std::optional<std::chrono::steady_clock::time_point>& at);

// Whether signal (SIGTERM, SIGINT or SIGHUP) closes the saver: SIGTERM
// always; SIGINT and SIGHUP only unprotected, said on standard error when
// ignored, for a terminal that closes must not open the lock.
bool closes_saver(int signal, bool locks);

} // namespace pelorin::keeper
