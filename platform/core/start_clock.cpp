/*
 * Gives the time since start from one of two origins: a wall-clock time parsed from the
 * environment, or else a steady clock read during static initialization. The choice is made at the
 * first ms_since_start and kept.
 */
#include "platform/core/start_clock.h"

#include "platform/core/options.h"

#include <chrono>
#include <cstdlib>

#include <time.h>

namespace pelorin {

namespace {

const auto g_process_start = std::chrono::steady_clock::now();

// Seconds beyond this (the year 5138) are not a time of today.
constexpr long long kMaxSeconds = 99'999'999'999;

} // namespace

// For "12.25", sec is 12 and frac is 200000000 + 50000000. Fraction digits after the ninth are
// read but add nothing.
long long exec_time_ns_of(const char* v) {
    long long sec = 0, frac = 0, scale = 1'000'000'000;
    const char* p = v;
    for (; *p >= '0' && *p <= '9'; ++p) {
        sec = sec * 10 + (*p - '0');
        if (sec > kMaxSeconds) return -1;
    }
    if (*p == '.' || *p == ',') {
        for (++p; *p >= '0' && *p <= '9'; ++p) {
            if (scale > 1) {
                scale /= 10;
                frac += (*p - '0') * scale;
            }
        }
    }
    // Text left over, as in "12.5s", or an empty string is refused.
    if (*p || p == v) return -1;
    return sec * 1'000'000'000 + frac;
}

namespace {

long long exec_time_ns() {
    const char* v = env_value(Var::StatsT0);
    return v ? exec_time_ns_of(v) : -1;
}

} // namespace

double ms_since_start() {
    static const long long t0 = exec_time_ns();
    if (t0 >= 0) {
        // The given origin is wall-clock time, so it is compared with the realtime clock.
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return static_cast<double>(now.tv_sec * 1'000'000'000LL + now.tv_nsec - t0) / 1e6;
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_process_start)
        .count();
}

} // namespace pelorin
