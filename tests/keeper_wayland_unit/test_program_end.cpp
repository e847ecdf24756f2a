// The rule both keepers apply when a program ends: an unlock only for status
// 0 after Released; unprotected, the program's own status; protected, a
// restart, said as it happened.
#include <gtest/gtest.h>

#include <csignal>

#include "platform/core/link_protocol.h"
#include "platform/keeper_shared/program_end.h"

using namespace pelorin::keeper;
using Kind = ProgramEnd::Kind;

namespace {

constexpr int exited(int status) { return status << 8; }

TEST(ProgramEnd, AnUnlockNeedsStatusZeroAfterReleased) {
    struct Case {
        int wait_status;
        bool released, locks;
        Kind kind;
        int status;
        const char* how;
    };
    const Case cases[] = {
        {exited(0), true, true, Kind::Unlock, 0, ""},
        {exited(0), true, false, Kind::Unlock, 0, ""},
        // Status 0 without Released: a cut connection, no unlock.
        {exited(0), false, true, Kind::Restart, 0, "ended with status 0, not unlocked"},
        {exited(0), false, false, Kind::End, 0, ""},
        // Released, then a crash: not an unlock.
        {SIGSEGV, true, true, Kind::Restart, 0, "was killed by SIGSEGV"},
        {SIGSEGV, false, false, Kind::End, 128 + SIGSEGV, "was killed by SIGSEGV"},
        {exited(3), true, true, Kind::Restart, 0, "ended with status 3"},
        {exited(3), false, false, Kind::End, 3, "ended with status 3"},
    };
    for (const Case& c : cases) {
        const ProgramEnd end = judge_end(c.wait_status, c.released, c.locks);
        EXPECT_EQ(end.kind, c.kind) << c.wait_status << " released " << c.released << " locks " << c.locks;
        if (c.kind == Kind::End) {
            EXPECT_EQ(end.status, c.status) << c.wait_status;
        }
        EXPECT_EQ(end.how, c.how) << c.wait_status;
    }
}

TEST(ProgramEnd, ThePromptDelayIsCarriedWithinTheLinksRange) {
    const auto now = std::chrono::steady_clock::now();
    EXPECT_EQ(ms_until_prompt(now + std::chrono::milliseconds(1500), now), 1500);
    EXPECT_EQ(ms_until_prompt(now - std::chrono::seconds(5), now), 0);
    EXPECT_EQ(ms_until_prompt(now + std::chrono::hours(5), now), pelorin::link::kLongestGuessDelayMs);
}

} // namespace
