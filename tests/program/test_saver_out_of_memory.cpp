// A saver window too large for the memory there is: the window is not
// made, the program says why and ends with status 0, as a failed window
// creation ends a run.
#include <gtest/gtest.h>

#include "harness.h"

using pelorin::testing::ProgramRun;

TEST(SaverOutOfMemory, ATooLargeWindowEndsTheRunWithZero) {
    ProgramRun p;
    p.set_env("PELORIN_SCREEN", "8192x8192");
    p.set_memory_limit_kb(700000);
    p.set_script("wait 100\nkey a\n");
    auto r = p.run({"/s"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("CreateWindowEx failed: out of memory"), std::string::npos) << r.err;
}
