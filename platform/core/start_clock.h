// The clock of the start-up figures (PELORIN_STATS): milliseconds since the
// process started, or, when PELORIN_STATS_T0 holds the wall-clock time at
// which whoever started it called exec (seconds since 1970 with a fraction,
// as bash's $EPOCHREALTIME gives it), since then. Through an exec or a
// second process (the keeper and its child) the figures keep one origin.
#pragma once

namespace pelorin {

double ms_since_start();
// PELORIN_STATS_T0's form, "SECONDS.FRACTION" (a comma under some locales),
// as nanoseconds; -1 when it is not of that form.
long long exec_time_ns_of(const char* value);

} // namespace pelorin
