// A saver window too large for the memory there is: the window is not
// made, the program says why and ends with status 0, as a failed window
// creation ends a run; a password-protected saver has then failed to lock,
// and ends with 1.
#include <gtest/gtest.h>

#include "dialog_screen.h"
#include "harness.h"

using pelorin::testing::ProgramRun;

TEST(SaverOutOfMemory, ATooLargeWindowEndsTheRunWithZeroOrAFailedLock) {
    for (int protect : {0, 1}) {
        ProgramRun p;
        p.write_file("control.ini", dialog_screen::Ini({"PWProtected=" + std::to_string(protect)}));
        p.set_env("PELORIN_SCREEN", "8192x8192");
        p.set_memory_limit_kb(700000);
        p.set_script("wait 100\nkey a\n");
        auto r = p.run({"/s"});
        EXPECT_EQ(r.exit_code, protect) << r.err;
        EXPECT_NE(r.err.find("CreateWindowEx failed: out of memory"), std::string::npos) << r.err;
        if (protect) {
            EXPECT_NE(r.err.find("does not start: its window cannot be made"), std::string::npos) << r.err;
        }
    }
}
