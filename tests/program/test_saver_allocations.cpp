// A running saver allocates nothing per tick, whole loop included: a run of
// ten times as many ticks calls malloc exactly as often, at scale 1 and 2.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

using pelorin::testing::control_ini;
using pelorin::testing::ProgramRun;

namespace {

// Runs the saver through a script of ms milliseconds with the malloc counter preloaded, and
// returns the count found on stderr, or -1 with a recorded failure when there is none.
long MallocCalls(const char* colors, const char* erase, int ms, int scale) {
    ProgramRun p;
    p.set_env("LD_PRELOAD", MALLOC_COUNTER);
    p.set_env("PELORIN_COLORS", colors);
    p.set_env("PELORIN_SCALE", std::to_string(scale));
    // The screen grows with the scale, 1280x960 at scale 2, so the program's own area stays
    // 640x480.
    p.set_env("PELORIN_SCREEN", std::to_string(640 * scale) + "x" + std::to_string(480 * scale));
    p.write_file("control.ini", control_ini("ScreenSaver.Pelorin", {std::string("EraseFlag=") + erase}));
    p.set_script("wait " + std::to_string(ms) + "\nkey a\n");
    auto r = p.run({"/s"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const size_t at = r.err.rfind("malloc calls: ");
    if (at == std::string::npos) {
        ADD_FAILURE() << "no count in: " << r.err;
        return -1;
    }
    // 14 is the length of "malloc calls: ", so the number starts right behind it.
    return std::stol(r.err.substr(at + 14));
}

TEST(SaverAllocations, TicksAllocateNothing) {
    for (int scale : {1, 2}) {
        for (const char* colors : {"16", "256", "direct"}) {
            for (const char* erase : {"0", "1"}) {
                const long short_run = MallocCalls(colors, erase, 5000, scale);
                const long long_run = MallocCalls(colors, erase, 50000, scale);
                // Two runs without a count would both give -1 and compare equal, so the count must
                // also be positive.
                EXPECT_GT(short_run, 0);
                EXPECT_EQ(long_run, short_run)
                    << colors << " colours, EraseFlag " << erase << ", scale " << scale;
            }
        }
    }
}

} // namespace
