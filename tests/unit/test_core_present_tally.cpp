// The present figures that bench/x11_bench.sh reads from both the X11
// backend and the keeper: whole and partial presents kept apart, the mean
// and the largest of the partial ones, empty presents not counted.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/core/present_tally.h"

namespace {

// The words of a line at the places the bench's awk reads ($5, $11, $13).
std::string field(const std::string& line, int n) {
    std::istringstream words(line);
    std::string w;
    for (int i = 0; i < n && words >> w; ++i) {}
    return w;
}

TEST(PresentTally, PrintsWholeAndPartialPresentsWhereTheBenchReadsThem) {
    pelorin::PresentTally tally;
    tally.record(1000, true);
    tally.record(0, false); // nothing put: no present
    tally.record(300, false);
    tally.record(100, false);
    testing::internal::CaptureStderr();
    tally.print();
    std::istringstream out(testing::internal::GetCapturedStderr());
    std::string whole, partial;
    std::getline(out, whole);
    std::getline(out, partial);
    EXPECT_EQ(whole, "pelorin.scr: stats: whole-window presents 1, 1000 bytes");
    EXPECT_EQ(field(whole, 5), "1,");
    EXPECT_EQ(field(partial, 5), "2,");
    EXPECT_EQ(field(partial, 11), "200");
    EXPECT_EQ(field(partial, 13), "300");
}

TEST(PresentTally, PrintsNoughtsWithoutPresents) {
    pelorin::PresentTally tally;
    testing::internal::CaptureStderr();
    tally.print();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "pelorin.scr: stats: whole-window presents 0, 0 bytes\n"
              "pelorin.scr: stats: partial presents 0, 0 bytes, per present mean 0 max 0\n");
}

} // namespace
