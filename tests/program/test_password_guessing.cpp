// Guessing is slowed down: after the third wrong password in a row the
// prompt stays away for 1 s, then 2 s, 4 s ... at most 30 s after each
// further wrong one; input meanwhile is ignored, and then the right
// password works as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dialog_screen.h"
#include "harness.h"

using namespace dialog_screen;

namespace {

constexpr int kRanOut = 124;

// n wrong passwords, each with its notice dismissed, each after the delay
// that the ones before it earned; 100 ms pass after the last.
std::string WrongGuesses(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) {
        s += "key space\nwait 100\ntype xyz\nkey Return\nwait 100\nkey Return\nwait 100\n";
        if (i >= 3 && i < n) s += "wait " + std::to_string(std::min(30'000, 1000 << (i - 3))) + "\n";
    }
    return s;
}

// The right password tried after ms more: it unlocks only if the prompt comes.
std::string RightAfter(int ms) {
    return "wait " + std::to_string(ms) + "\nkey space\nwait 10\ntype abc\nkey Return\nwait 200\n";
}

int RunSaver(const std::string& script) {
    ProgramRun p;
    p.write_file("control.ini", Ini({"PWProtected=1"}, &kStoredAbc));
    p.set_script("wait 200\n" + script);
    auto r = p.run({"/s"});
    EXPECT_NE(r.exit_code, -1) << r.err;
    return r.exit_code;
}

struct Case {
    int wrong;    // wrong passwords in a row
    int after_ms; // then this long (besides the 100 ms after the notice)
    bool unlocks; // and the right password unlocks
};

TEST(PasswordGuessing, TheThirdWrongPasswordInARowKeepsThePromptAwayForADoublingWhile) {
    const Case cases[] = {
        {2, 0, true},       {3, 0, false},     {3, 700, false},     {3, 1000, true},
        {4, 1700, false},   {4, 2000, true},   {5, 3700, false},    {5, 4000, true},
        {9, 29'700, false}, {9, 30'000, true}, {12, 29'700, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunSaver(WrongGuesses(c.wrong) + RightAfter(c.after_ms)), c.unlocks ? 0 : kRanOut)
            << c.wrong << " wrong, then " << c.after_ms << " ms";
    }
}

// Input during the delay starts nothing, and what was typed is no guess: the
// delay does not grow, and the next prompt after it takes the password.
TEST(PasswordGuessing, InputDuringTheDelayIsIgnored) {
    const std::string during =
        "key space\nwait 10\ntype abc\nkey Return\nclick left 10 10\nmove 300 300\nwait 300\n";
    EXPECT_EQ(RunSaver(WrongGuesses(3) + during + RightAfter(700)), 0);
    // A cancelled prompt is no guess either.
    EXPECT_EQ(RunSaver(WrongGuesses(2) + "key space\nwait 100\nkey Escape\nwait 100\n" + RightAfter(0)), 0);
}

} // namespace
