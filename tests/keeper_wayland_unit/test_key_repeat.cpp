// Key repeat as the Wayland keeper does it from repeat_info: presses of the
// held key after the delay, then at the rate; none for a key let go, none
// made up after a long sleep.
#include <gtest/gtest.h>

#include "platform/keeper_wayland/key_repeat.h"

using namespace pelorin;
using namespace pelorin::keeper_wayland;
using std::chrono::milliseconds;

namespace {

TEST(WaylandKeyRepeat, AfterTheDelayAtTheRate) {
    KeyRepeat r;
    r.set_info(20, 300); // every 50 ms after 300 ms
    const auto t0 = KeyRepeat::Clock::time_point{} + std::chrono::hours(1);
    r.pressed(30, t0);
    EXPECT_EQ(r.due(), t0 + milliseconds(300));
    EXPECT_FALSE(r.take(t0 + milliseconds(299)));
    const auto first = r.take(t0 + milliseconds(300));
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, 30u);
    EXPECT_EQ(r.due(), t0 + milliseconds(350));
    EXPECT_FALSE(r.take(t0 + milliseconds(349)));
    EXPECT_TRUE(r.take(t0 + milliseconds(350)));
    // A keeper that slept a second makes one press, not twenty.
    EXPECT_TRUE(r.take(t0 + milliseconds(1400)));
    EXPECT_FALSE(r.take(t0 + milliseconds(1400)));
}

TEST(WaylandKeyRepeat, StopsForItsOwnReleaseOnlyAndForRateZero) {
    KeyRepeat r;
    r.set_info(25, 600);
    const auto t0 = KeyRepeat::Clock::time_point{} + std::chrono::hours(1);
    r.pressed(30, t0);
    r.released(31); // another key
    EXPECT_TRUE(r.due());
    r.released(30);
    EXPECT_FALSE(r.due());
    EXPECT_FALSE(r.take(t0 + milliseconds(5000)));
    r.set_info(0, 600);
    r.pressed(30, t0);
    EXPECT_FALSE(r.due());
}

} // namespace
