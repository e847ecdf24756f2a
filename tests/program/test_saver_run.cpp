// The saver run as a whole program: how it starts, what ends it, what it leaves.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <thread>

#include "harness.h"
#include "tests/support/param_names.h"

using pelorin::testing::control_ini;
using pelorin::testing::ProgramRun;

namespace {

// The exit code of a run whose script is used up while the saver is still open. Tests expect it
// where the input must not end the saver.
constexpr int kRanOut = 124;

std::string protect_ini() { return control_ini("ScreenSaver.Pelorin", {"PWProtected=1"}); }

// The three chords press ctrl, alt and shift first, so each modifier is tried as the key that ends
// the run.
TEST(SaverRun, KeyEndsItWithExitZero) {
    // A chord ends it by its first modifier going down, as on Windows 3.1.
    for (const char* key : {"a", "ctrl+Escape", "alt+space", "shift+Tab"}) {
        ProgramRun p;
        p.set_script(std::string("wait 200\nkey ") + key + "\nwait 100\n");
        auto r = p.run({"/s"});
        EXPECT_EQ(r.exit_code, 0) << key << ": " << r.err;
    }
}

TEST(SaverRun, RunModeArgumentsIgnoreCase) {
    for (const char* arg : {"/s", "-s", "s", "/S", "-S", "S"}) {
        ProgramRun p;
        p.set_script("wait 100\nkey space\n");
        auto r = p.run({arg});
        EXPECT_EQ(r.exit_code, 0) << arg << ": " << r.err;
    }
}

// The odd cases are no argument at all, a second argument after /s, and a space before /s. Exit
// code 1 tells this path from a saver run that ended with 0.
TEST(SaverRun, ConfigureArgumentsEndWithOne) {
    // Anything that does not run the saver configures it.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"/c"}, {"-C"}, {}, {"/s", "x"}, {" /s"}, {"/x"}}) {
        ProgramRun p;
        p.set_script("wait 100\nkey Escape\nwait 100\n");
        auto r = p.run(args);
        EXPECT_EQ(r.exit_code, 1) << (args.empty() ? "(none)" : args[0]) << ": " << r.err;
    }
}

// One row of the mouse table. The moves are script lines placed after a first move to 300 200, so
// each must end with a newline.
struct MouseCase {
    const char* name;
    const char* moves;
    bool ends;
};

void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.name; }

class MouseRule : public ::testing::TestWithParam<MouseCase> {};

// The distance is the sum of both axes, taken from the first move. (302, 202) gives 2 + 2 = 4 and
// ends the run, although its straight-line distance of 2.83 is shorter than the 3 of ThreeUp,
// which does not. SmallMovesAddUp goes 1 pixel at a time and ends at 4 from the start.
// BackAndForthStays jumps 6 pixels from 303 to 297 but is never more than 3 from the start.
TEST_P(MouseRule, DistanceFromTheFirstMoveDecides) {
    const MouseCase& c = GetParam();
    ProgramRun p;
    p.set_script(std::string("wait 100\nmove 300 200\nwait 100\n") + c.moves + "wait 200\n");
    auto r = p.run({"/s"});
    EXPECT_EQ(r.exit_code, c.ends ? 0 : kRanOut) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Saver, MouseRule,
    ::testing::Values(
        MouseCase{"ThreeDiagonal", "move 302 201\n", false}, MouseCase{"ThreeUp", "move 300 197\n", false},
        MouseCase{"FourDiagonal", "move 302 202\n", true}, MouseCase{"FourLeft", "move 296 200\n", true},
        MouseCase{"SmallMovesAddUp",
                  "move 301 200\nwait 60\nmove 302 200\nwait 60\nmove 303 200\nwait 60\nmove 304 200\n",
                  true},
        MouseCase{"BackAndForthStays", "move 303 200\nwait 60\nmove 297 200\nwait 60\nmove 300 203\n", false},
        MouseCase{"FirstMoveOnlyRecords", "", false}),
    pelorin::test::NameFromPrint());

TEST(SaverRun, FirstMoveFarAwayOnlyRecords) {
    ProgramRun p;
    // The move to 10 10 sets the reference wherever the pointer was before, and 12 11 is 2 + 1 = 3
    // away from it, one short of ending the run.
    p.set_script("wait 100\nmove 10 10\nwait 100\nmove 12 11\nwait 100\n");
    auto r = p.run({"/s"});
    EXPECT_EQ(r.exit_code, kRanOut) << r.err;
}

TEST(SaverRun, ButtonEndsIt) {
    for (const char* b : {"left", "right", "middle"}) {
        ProgramRun p;
        p.set_script(std::string("wait 100\nclick ") + b + "\nwait 100\n");
        auto r = p.run({"/s"});
        EXPECT_EQ(r.exit_code, 0) << b << ": " << r.err;
    }
}

// Neither input closes the saver, so the script runs out, and the message on stderr has to say so.
TEST(SaverRun, ProtectedSaverStaysAfterKeyAndClick) {
    ProgramRun p;
    p.write_file("control.ini", protect_ini());
    p.set_script("wait 100\nkey a\nwait 100\nclick left\nwait 100\n");
    auto r = p.run({"/s"});
    EXPECT_EQ(r.exit_code, kRanOut) << r.err;
    EXPECT_NE(r.err.find("script"), std::string::npos) << r.err;
}

TEST(SaverRun, ProtectionIsReadAtEachCloseAttempt) {
    ProgramRun p;
    p.write_file("control.ini", protect_ini());
    // The first key brings up the prompt, which Escape cancels.
    p.set_script("wait 100\nkey a\nwait 100\nkey Escape\nwait 100\npause 300\nkey a\nwait 100\n");
    // Started without waiting for the end, so the test can change control.ini under the running
    // saver.
    p.start({"/s"});
    // Turn protection off while it runs; the next key closes it.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // This must land after the first key has met the protection and before the second key, which
    // the script's pause of 300 holds back.
    p.write_file("control.ini", control_ini("ScreenSaver.Pelorin", {"PWProtected=0"}));
    auto r = p.wait();
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

TEST(SaverRun, SecondSaverOnTheSameDisplayEndsAtOnce) {
    ProgramRun first;
    first.set_script("wait 100\npause 3000\nkey a\n");
    first.start({"/s"});
    // Gives the first saver time to be up; its pause of 3000 then keeps it there while the second
    // one starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    ProgramRun second;
    second.set_env("PELORIN_WINDIR", first.windir());
    second.set_script(""); // it must not need any input
    auto t0 = std::chrono::steady_clock::now();
    auto r2 = second.run({"/s"}, 10);
    auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(r2.exit_code, 0) << r2.err;
    // The first saver has about 2500 ms of its pause left at this point, so a second one that
    // waited for it to finish would miss the limit of two seconds.
    EXPECT_LT(took, std::chrono::seconds(2));
    auto r1 = first.wait();
    EXPECT_EQ(r1.exit_code, 0) << r1.err;
}

TEST(SaverRun, RunNeverWritesControlIni) {
    ProgramRun p;
    std::string ini = "; hand-written\n[ScreenSaver.Pelorin]\nEraseFlag=1\nBoundFlag=1002\n";
    p.write_file("control.ini", ini);
    // The second move is 100 + 100 = 200 from the first, so it already ends the run; the key is
    // there in case it does not.
    p.set_script("wait 500\nmove 100 100\nmove 200 200\nkey a\nwait 100\n");
    auto r = p.run({"/s"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // Compared as a whole, so a lost comment line or an added setting would show.
    EXPECT_EQ(p.read_file("control.ini"), ini);
    ProgramRun fresh;
    fresh.set_script("wait 100\nkey a\n");
    EXPECT_EQ(fresh.run({"/s"}).exit_code, 0);
    // A run without the file must not create one to hold the defaults.
    EXPECT_FALSE(fresh.file_exists("control.ini"));
}

struct BadSetting {
    const char* var;
    const char* value;
};

// Exit code 2 keeps a refused start apart from a finished run (0), configuration (1) and a used-up
// script (124).
TEST(SaverRun, BadSettingsStopTheStartNamingThem) {
    for (BadSetting b : {BadSetting{"PELORIN_VIDEO", "vga"}, BadSetting{"PELORIN_COLORS", "65536"},
                         BadSetting{"PELORIN_SCREEN", "640by480"}, BadSetting{"PELORIN_SCREEN", "0x0"},
                         BadSetting{"PELORIN_TIME", "yesterday"}}) {
        ProgramRun p;
        p.set_env(b.var, b.value);
        auto r = p.run({"/s"});
        EXPECT_EQ(r.exit_code, 2) << b.var;
        EXPECT_NE(r.err.find(b.var), std::string::npos) << r.err;
    }
}

TEST(SaverRun, MalformedScriptLineStopsTheStart) {
    ProgramRun p;
    p.set_script("wait 100\njump 3\n");
    auto r = p.run({"/s"});
    EXPECT_EQ(r.exit_code, 2);
    // The first line is valid, so the message must count lines from 1 and name the one that is
    // wrong.
    EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
}

TEST(SaverRun, ModuleDescriptionIsInTheExecutable) {
    // Errors from readelf are joined to its output, so a missing section or tool is explained in
    // the failure text.
    std::string cmd = std::string("readelf -p .moddesc '") + PELORIN_SCR + "' 2>&1";
    // pclose runs on every way out of the test, also when an ASSERT returns early.
    std::unique_ptr<FILE, int (*)(FILE*)> f(popen(cmd.c_str(), "r"), pclose);
    ASSERT_TRUE(f);
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, f.get())) out += buf;
    EXPECT_NE(out.find("SCRNSAVE : Pelorin"), std::string::npos) << out;
}

} // namespace
