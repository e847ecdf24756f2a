// The change-password dialog, opened from the configuration dialog with
// Alt+S and driven from the keyboard; the stored form is read back from
// control.ini byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "dialog_screen.h"
#include "harness.h"
#include "readonly_dir.h"

using namespace dialog_screen;

namespace {

constexpr int kRanOut = 124;
const std::string kNone;
const std::string kEmpty = "";

// The configuration dialog with protection on, so that 109 is enabled.
std::string Before(const std::string* stored) { return Ini({"PWProtected=1"}, stored); }

const std::string kOpen = "wait 100\nkey alt+s\nwait 100\n";
// Escape then cancels the configuration dialog, which writes nothing.
const std::string kClose = "wait 100\nkey Escape\nwait 100\n";

struct Outcome {
    int exit_code;
    std::string ini;
};

Outcome Change(const std::string* stored, const std::string& inside, const std::string& viewer = "") {
    ProgramRun p;
    p.write_file("control.ini", Before(stored));
    if (!viewer.empty()) p.set_env("PELORIN_HELP_VIEWER", viewer);
    p.set_script(kOpen + inside + kClose);
    auto r = p.run({"/c"});
    EXPECT_NE(r.exit_code, -1) << r.err;
    return {r.exit_code, p.read_file("control.ini")};
}

struct Case {
    const char* name;
    const std::string* stored; // null: no password
    std::string inside;
    const std::string* after; // null: the file is unchanged
};

TEST(ChangePassword, ChecksAndTheirRecoveries) {
    const Case cases[] = {
        // No password: only the new fields count; their texts compare without case.
        {"new, retyped in capitals", nullptr, "type abc\nkey Tab\ntype ABC\nkey Return\n", &kStoredAbc},
        // Mismatch: both new fields are cleared and take the focus again.
        {"retype left empty", nullptr,
         "type abc\nkey Return\nwait 100\nkey Return\ntype secret\nkey Tab\ntype secret\nkey Return\n",
         &kStoredSecret},
        // ...and OK is disabled again, so Return presses Cancel.
        {"retype empty, then Return", nullptr, "type abc\nkey Return\nwait 100\nkey Return\nkey Return\n",
         nullptr},
        {"typed and deleted", nullptr, "type x\nkey BackSpace\nkey Return\n", nullptr},
        {"old and new", &kStoredAbc, "type ABC\nkey Tab\ntype secret\nkey Tab\ntype secret\nkey Return\n",
         &kStoredSecret},
        {"mnemonics", &kStoredAbc, "type abc\nkey alt+r\ntype secret\nkey alt+n\ntype secret\nkey Return\n",
         &kStoredSecret},
        // Wrong old password: all three cleared, the focus in the old field.
        {"wrong old", &kStoredAbc,
         "type xyz\nkey Tab\ntype new1\nkey Tab\ntype new1\nkey Return\nwait 100\nkey Return\n"
         "type abc\nkey Tab\ntype secret\nkey Tab\ntype secret\nkey Return\n",
         &kStoredSecret},
        // Right old, new fields differ: the old password stays.
        {"new differ", &kStoredAbc,
         "type abc\nkey Tab\ntype one\nkey Tab\ntype two\nkey Return\nwait 100\nkey Return\n"
         "type secret\nkey Tab\ntype secret\nkey Return\n",
         &kStoredSecret},
        {"remove the password", &kStoredAbc, "type abc\nkey Return\n", &kEmpty},
        // The fields do not scroll: they hold the 19 marks that fit, below the limit of 20.
        {"20th byte", nullptr,
         "type abcdefghijklmnopqrstuvwxy\nkey Tab\ntype abcdefghijklmnopqrst\nkey Return\n", &kStored19},
        {"escape", &kStoredAbc, "type abc\nkey Tab\ntype new\nkey Escape\n", nullptr},
        {"close", nullptr, "type new\nkey Tab\ntype new\nkey alt+F4\n", nullptr},
    };
    for (const Case& c : cases) {
        Outcome o = Change(c.stored, c.inside);
        EXPECT_EQ(o.exit_code, 1) << c.name;
        EXPECT_EQ(o.ini, c.after ? Before(c.after) : Before(c.stored)) << c.name;
    }
}

// OK with the old field empty is a wrong old password: the message needs one
// more Escape, so the last Escape of the run leaves the configuration up.
TEST(ChangePassword, EmptyOldPasswordIsWrong) {
    Outcome o = Change(&kStoredAbc, "key Return\nwait 100\nkey Escape\nkey Escape\n");
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_EQ(o.ini, Before(&kStoredAbc));
}

// The new fields are disabled until the old one holds text: with it emptied
// again, Tab skips them to OK, and Space there gives the old-password
// message (Return, then Escape and the run's Escape end it all). Were the
// new field enabled, Space would type into it, and Return's message would
// take the first Escape, leaving the configuration up.
TEST(ChangePassword, NewFieldsFollowTheOldField) {
    Outcome o = Change(&kStoredAbc, "type ab\nkey BackSpace\nkey BackSpace\nkey Tab\nkey space\nwait 100\n"
                                    "key Return\nkey Escape\n");
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_EQ(o.ini, Before(&kStoredAbc));
}

std::string RecordingViewer(ProgramRun& p) {
    p.write_file("viewer.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " + p.path("viewer.log") + "\n");
    std::filesystem::permissions(p.path("viewer.sh"), std::filesystem::perms::owner_all);
    return p.path("viewer.sh");
}

TEST(ChangePassword, HelpButtonAndF1OpenThePasswordHelp) {
    ProgramRun p;
    p.write_file("control.ini", Before(&kStoredAbc));
    p.set_env("PELORIN_HELP_VIEWER", RecordingViewer(p));
    p.set_script(kOpen + "key alt+h\nwait 100\nkey F1\nwait 100\ntype abc\nkey Tab\nkey F1\nwait 100\n" +
                 "key Escape\n" + kClose);
    auto r = p.run({"/c"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    std::string log;
    for (int i = 0; i < 300 && std::count(log.begin(), log.end(), '\n') < 3; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        log = p.read_file("viewer.log");
    }
    size_t n = 0;
    for (size_t at = 0; (at = log.find("/help/control.html#9000\n", at)) != std::string::npos; at++) n++;
    EXPECT_EQ(n, 3u) << log;
}

// String 1008 when help cannot start: Escape takes the box, the next the
// dialog, and the run's own Escape finds the configuration still up only
// because the box was there.
TEST(ChangePassword, HelpThatCannotStartShowsAMessage) {
    Outcome o = Change(&kStoredAbc, "key alt+h\nwait 100\nkey Escape\nkey Escape\n", "/nonexistent/viewer");
    EXPECT_EQ(o.exit_code, 1);
    o = Change(&kStoredAbc, "key alt+h\nwait 100\nkey Escape\n", "/nonexistent/viewer");
    EXPECT_EQ(o.exit_code, kRanOut);
}

// A stored form that cannot be written is reported; the dialog stays with
// the typed texts, and OK stores them once the directory is writable.
TEST(ChangePassword, FailedWriteIsReportedAndTheDialogStays) {
    const std::string typed = "type secret\nkey Tab\ntype secret\nkey Return\nwait 100\n";
    {
        ProgramRun p;
        p.write_file("control.ini", Before(nullptr));
        readonly_dir::ReadOnlyDir guard(p.windir());
        if (!guard.active()) GTEST_SKIP() << "this file system lets root write everywhere";
        std::string shot = p.windir() + ".box.png";
        p.set_script(kOpen + typed + "shot " + shot + "\n");
        auto r = p.run({"/c"});
        EXPECT_EQ(r.exit_code, kRanOut);
        guard.Release();
        EXPECT_EQ(p.read_file("control.ini"), Before(nullptr));
        Keep(shot, "password_write_failed.png");
        std::filesystem::remove(shot);
    }
    ProgramRun p;
    p.write_file("control.ini", Before(nullptr));
    readonly_dir::ReadOnlyDir guard(p.windir());
    std::string marker = p.windir() + ".marker.png";
    p.set_script(kOpen + typed + "shot " + marker + "\npause 3000\nkey Return\nwait 100\nkey Return\n" +
                 kClose);
    p.start({"/c"});
    for (int i = 0; i < 1000 && !std::filesystem::exists(marker); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    guard.Release();
    auto r = p.wait();
    std::filesystem::remove(marker);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_EQ(p.read_file("control.ini"), Before(&kStoredSecret));
}

} // namespace
