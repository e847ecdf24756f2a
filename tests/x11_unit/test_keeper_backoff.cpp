// The keeper's wait before it starts a child again: it doubles from 1 s with
// each quick death up to 30 s, and a child that ran longer than that starts
// the count again.
#include <gtest/gtest.h>

#include "platform/keeper_shared/child.h"

namespace {

using pelorin::keeper::Backoff;
using namespace std::chrono_literals;

TEST(KeeperBackoff, DoublesToThirtySecondsAndALongRunStartsAgain) {
    Backoff b;
    for (int expected : {1, 2, 4, 8, 16, 30, 30}) EXPECT_EQ(b.after_death(100ms).count(), expected);
    EXPECT_EQ(b.after_death(31s).count(), 1) << "a child that ran longer than the longest wait";
    EXPECT_EQ(b.after_death(0s).count(), 2);
    EXPECT_EQ(b.after_death(30s).count(), 4) << "30 s is not longer than the longest wait";
}

} // namespace
