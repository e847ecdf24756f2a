// The start-up figures' clock: from the exec time the starter hands over in
// PELORIN_STATS_T0, or from the process's own start when it hands over
// nothing usable.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/start_clock.h"

namespace {

// In a fresh process (the origin is read once): exits 0 when the clock
// reads between low and high milliseconds with PELORIN_STATS_T0 = t0.
[[noreturn]] void expect_clock(const char* t0, double low, double high) {
    setenv("PELORIN_STATS_T0", t0, 1);
    const double ms = pelorin::ms_since_start();
    std::_Exit(ms >= low && ms <= high ? 0 : 1);
}

constexpr double kOneMinute = 60'000;
constexpr double kSince2020 = 1'577'836'800'000; // 2020-01-01 in milliseconds since 1970

TEST(StartClock, CountsFromTheHandedExecTimeOrElseFromTheProcessStart) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* t0;
        double low, high;
    };
    const Case cases[] = {
        {"0.5", kSince2020, 1e15},  // from 1970: as old as the epoch
        {"0,25", kSince2020, 1e15}, // a comma for the point
        {"", 0, kOneMinute},
        {"soon", 0, kOneMinute},
        {"12.5s", 0, kOneMinute},
        {"18446744073709551616.5", 0, kOneMinute}, // 2^64 seconds: no time of today, not a wrapped 0
    };
    for (const Case& c : cases)
        EXPECT_EXIT(expect_clock(c.t0, c.low, c.high), testing::ExitedWithCode(0), "") << '"' << c.t0 << '"';
}

} // namespace
