// The configuration dialog driven as a user would, with the keyboard and
// with clicks at its controls, then control.ini read byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "config_layout.h"
#include "dialog_screen.h"
#include "harness.h"
#include "readonly_dir.h"

using namespace dialog_screen;
using config_layout::ConfigLayout;
using config_layout::Layout;

namespace {

constexpr int kRanOut = 124;

std::string Written(int pw, int erase, int bound, int palette) {
    return pelorin::testing::control_ini(
        kSettings, {"PWProtected=" + std::to_string(pw), "EraseFlag=" + std::to_string(erase),
                    "BoundFlag=" + std::to_string(bound), "PaletteMode=" + std::to_string(palette)});
}

struct Outcome {
    int exit_code;
    bool exists;
    std::string ini;
};

// Runs /c with the file (none when empty) and the script; the script may
// click at the controls of the measured layout.
Outcome Configure(const std::string& ini, const std::string& script, const char* colors = nullptr) {
    ProgramRun p;
    if (!ini.empty()) p.write_file("control.ini", ini);
    if (colors) p.set_env("PELORIN_COLORS", colors);
    p.set_script("wait 100\n" + script + "wait 100\n");
    auto r = p.run({"/c"});
    EXPECT_NE(r.exit_code, -1) << r.err;
    return {r.exit_code, p.file_exists("control.ini"), p.read_file("control.ini")};
}

const Layout& L() {
    const Layout& l = ConfigLayout();
    EXPECT_TRUE(l.ok);
    return l;
}

TEST(ConfigDialog, FirstOkWithoutControlIniWritesTheDefaultsInOrder) {
    Outcome o = Configure("", "key Return\n");
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_EQ(o.ini, Written(0, 0, 1001, 0));
}

// OK writes every key back; values that did not change leave the file's
// bytes as they were, whatever its layout.
TEST(ConfigDialog, OkWithoutChangesKeepsEveryByte) {
    const std::string files[] = {
        Written(0, 0, 1001, 0),
        Written(1, 1, 1002, 1),
        "; mine\r\n[ScreenSaver.Pelorin]\r\nPaletteMode=1\r\nBoundFlag=1002\r\nEraseFlag=1\r\n"
        "PWProtected=1\r\n\r\n[Other]\r\nx=y\r\n",
        "[ScreenSaver.Pelorin]\nPWProtected=0\nEraseFlag=1\nBoundFlag=1001\nPaletteMode=0\n",
    };
    for (const std::string& f : files) {
        Outcome o = Configure(f, "key Return\n");
        EXPECT_EQ(o.exit_code, 1);
        EXPECT_EQ(o.ini, f);
    }
}

TEST(ConfigDialog, UnknownBounceModeIsWrittenBackUnlessChosen) {
    Outcome o = Configure(Written(0, 0, 7, 0), "key Return\n");
    EXPECT_EQ(o.ini, Written(0, 0, 7, 0));
    o = Configure(Written(0, 0, 7, 0), Click(L().falling()) + "key Return\n");
    EXPECT_EQ(o.ini, Written(0, 0, 1001, 0));
}

// Each row: the file before, what the user does, the file after OK.
struct ClickCase {
    const char* name;
    std::string before;
    std::string script;
    std::string after;
};

TEST(ConfigDialog, ClicksAndKeysChangeTheSettingsThatOkWrites) {
    const Layout& l = L();
    const ClickCase cases[] = {
        {"erase once", Written(0, 0, 1001, 0), Click(l.erase()) + Click(l.ok_button()),
         Written(0, 1, 1001, 0)},
        {"erase twice", Written(0, 1, 1001, 0), Click(l.erase()) + Click(l.erase()) + Click(l.ok_button()),
         Written(0, 1, 1001, 0)},
        {"billiard", Written(0, 0, 1001, 0), Click(l.billiard()) + "key Return\n", Written(0, 0, 1002, 0)},
        {"falling", Written(0, 0, 1002, 0), Click(l.falling()) + "key Return\n", Written(0, 0, 1001, 0)},
        {"fixed colour", Written(0, 0, 1001, 0), Click(l.fixed_color()) + "key Return\n",
         Written(0, 0, 1001, 1)},
        {"protect", Written(0, 0, 1001, 0), Click(l.protect()) + "key Return\n", Written(1, 0, 1001, 0)},
        {"unprotect", Written(1, 0, 1001, 0), Click(l.protect()) + "key Return\n", Written(0, 0, 1001, 0)},
        // Tab from OK: Cancel, then 108 (109 is disabled), then 1000.
        {"tab and space", Written(0, 0, 1001, 0), "key Tab\nkey Tab\nkey Tab\nkey space\nkey Return\n",
         Written(0, 1, 1001, 0)},
        {"tab space twice", Written(0, 0, 1001, 0),
         "key Tab\nkey Tab\nkey space\nkey space\nkey space\nkey Return\n", Written(1, 0, 1001, 0)},
        {"mnemonic", Written(0, 0, 1001, 0), "key alt+r\nkey Return\n", Written(1, 0, 1001, 0)},
        {"mnemonic lower", Written(1, 1, 1002, 0), "key alt+R\nkey alt+r\nkey alt+r\nkey Return\n",
         Written(0, 1, 1002, 0)},
        // ﾛ, the kana of the pair (R, ﾛ), typed in kana mode.
        {"kana mnemonic", Written(0, 0, 1001, 0), "key ﾛ\nkey Return\n", Written(1, 0, 1001, 0)},
    };
    for (const ClickCase& c : cases) {
        Outcome o = Configure(c.before, c.script);
        EXPECT_EQ(o.exit_code, 1) << c.name;
        EXPECT_EQ(o.ini, c.after) << c.name;
    }
}

TEST(ConfigDialog, CancelAfterClicksLeavesTheFileUntouched) {
    const Layout& l = L();
    const std::string before = "[ScreenSaver.Pelorin]\r\nEraseFlag=0\r\n";
    const std::string clicks =
        Click(l.erase()) + Click(l.billiard()) + Click(l.protect()) + Click(l.fixed_color());
    for (const std::string& leave :
         {Click(l.cancel()), std::string("key Escape\n"), std::string("key alt+F4\n")}) {
        Outcome o = Configure(before, clicks + leave);
        EXPECT_EQ(o.exit_code, 1) << leave;
        EXPECT_EQ(o.ini, before) << leave;
    }
    Outcome o = Configure("", clicks + "key Escape\n");
    EXPECT_FALSE(o.exists);
}

// Button 109 opens the change-password dialog only while 108 is ticked. The
// dialog's Escape then leaves the configuration dialog up, so the script
// runs out; with 109 disabled the same Escape ends the configuration.
TEST(ConfigDialog, PasswordButtonFollowsTheProtectBox) {
    const Layout& l = L();
    struct Case {
        const char* name;
        std::string before;
        std::string script;
        bool opens;
    };
    const Case cases[] = {
        {"off", Written(0, 0, 1001, 0), "key alt+s\nwait 100\nkey Escape\n", false},
        {"on", Written(1, 0, 1001, 0), "key alt+s\nwait 100\nkey Escape\n", true},
        {"off clicked", Written(0, 0, 1001, 0), Click(l.set_password()) + "wait 100\nkey Escape\n", false},
        {"on clicked", Written(1, 0, 1001, 0), Click(l.set_password()) + "wait 100\nkey Escape\n", true},
        {"ticked", Written(0, 0, 1001, 0), Click(l.protect()) + "key alt+s\nwait 100\nkey Escape\n", true},
        {"cleared", Written(1, 0, 1001, 0), Click(l.protect()) + "key alt+s\nwait 100\nkey Escape\n", false},
        {"ticked again", Written(1, 0, 1001, 0),
         Click(l.protect()) + Click(l.protect()) + Click(l.set_password()) + "wait 100\nkey Escape\n", true},
    };
    for (const Case& c : cases) {
        Outcome o = Configure(c.before, c.script);
        EXPECT_EQ(o.exit_code, c.opens ? kRanOut : 1) << c.name;
    }
}

// After the change-password dialog, confirmed or cancelled, the focus is on
// OK: a space presses it.
TEST(ConfigDialog, FocusIsOnOkAfterTheChangePasswordDialog) {
    const Layout& l = L();
    for (const std::string& inside :
         {std::string("key Escape\n"), std::string("type pw\nkey Tab\ntype pw\nkey Return\n")}) {
        Outcome o = Configure(Written(1, 0, 1001, 0), Click(l.erase()) + Click(l.set_password()) +
                                                          "wait 100\n" + inside + "wait 100\nkey space\n");
        EXPECT_EQ(o.exit_code, 1) << inside;
        EXPECT_EQ(o.ini.substr(0, Written(1, 1, 1001, 0).size()), Written(1, 1, 1001, 0)) << inside;
    }
}

// A password set through 109 is stored at once; Cancel afterwards keeps it
// but leaves PWProtected as the file had it (here: no file at all).
TEST(ConfigDialog, PasswordSetThenCancelKeepsThePasswordOnly) {
    const Layout& l = L();
    Outcome o = Configure("", Click(l.protect()) + Click(l.set_password()) +
                                  "wait 100\ntype secret\nkey Tab\ntype secret\nkey Return\nwait 100\n" +
                                  Click(l.cancel()));
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_EQ(o.ini, pelorin::testing::control_ini(kPasswordSection, {PasswordLine(kStoredSecret)}));
}

// The ink of the colour-count text: its three texts have 3, 4 and 5
// full-width characters.
int InkWidth(const Shot& s, const Layout& l) {
    int left = 1 << 20, right = -1;
    int x0 = l.client.left + l.units.dx(110), y0 = l.client.top + l.units.dy(10);
    for (int y = y0; y < y0 + l.units.dy(10); y++)
        for (int x = x0; x < x0 + l.units.dx(60); x++)
            if (!(s.at(x, y) == kWhite)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < 0 ? 0 : right - left + 1;
}

TEST(ConfigDialog, ColourCountAndFixedColourBoxFollowTheDisplay) {
    const Layout& l = L();
    struct Case {
        const char* colors;
        int chars;
        bool fixedEnabled;
    };
    int previous = 0;
    for (Case c : {Case{"16", 3, false}, Case{"256", 4, true}, Case{"direct", 5, true}}) {
        ProgramRun p;
        p.set_env("PELORIN_COLORS", c.colors);
        p.set_script("wait 100\nshot " + p.path("d.png") + "\n" + Click(l.fixed_color()) +
                     "key Return\nwait 100\n");
        auto r = p.run({"/c"});
        EXPECT_EQ(r.exit_code, 1) << c.colors;
        EXPECT_EQ(p.read_file("control.ini"), Written(0, 0, 1001, c.fixedEnabled ? 1 : 0)) << c.colors;
        Shot s = Load(p.path("d.png"));
        ASSERT_TRUE(s.ok());
        int ink = InkWidth(s, l);
        EXPECT_GT(ink, previous + 8) << c.colors;
        EXPECT_GT(ink, (c.chars - 1) * l.units.x) << c.colors;
        previous = ink;
        Keep(p.path("d.png"), std::string("config_dialog_") + c.colors + ".png");
    }
}

TEST(ConfigDialog, DisabledFixedColourBoxKeepsTheStoredValue) {
    Outcome o = Configure(Written(0, 0, 1001, 1), Click(L().fixed_color()) + "key Return\n", "16");
    EXPECT_EQ(o.ini, Written(0, 0, 1001, 1));
}

// A help viewer that notes what it was asked to open.
std::string RecordingViewer(ProgramRun& p) {
    p.write_file("viewer.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " + p.path("viewer.log") + "\n");
    std::filesystem::permissions(p.path("viewer.sh"), std::filesystem::perms::owner_all);
    return p.path("viewer.sh");
}

std::string ViewerLog(ProgramRun& p, size_t lines) {
    std::string log;
    for (int i = 0; i < 300; i++) {
        log = p.read_file("viewer.log");
        if ((size_t)std::count(log.begin(), log.end(), '\n') >= lines) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return log;
}

TEST(ConfigDialog, HelpButtonAndF1OpenTheSaversHelp) {
    const Layout& l = L();
    ProgramRun p;
    p.set_env("PELORIN_HELP_VIEWER", RecordingViewer(p));
    p.set_script("wait 100\n" + Click(l.help()) + "wait 100\nkey F1\nwait 100\n" + Click(l.erase()) +
                 "key F1\nwait 100\nkey Escape\n");
    auto r = p.run({"/c"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    std::string log = ViewerLog(p, 3);
    size_t n = 0;
    for (size_t at = 0; (at = log.find("/help/pelorin.html\n", at)) != std::string::npos; at++) n++;
    EXPECT_EQ(n, 3u) << log;
    EXPECT_FALSE(p.file_exists("control.ini"));
}

// The help documents are the shipped data beside the program (the build tree
// lays it out as an install does), or those of PELORIN_DATADIR.
TEST(ConfigDialog, HelpDocumentsAreBesideTheProgramOrInPelorinDatadir) {
    namespace fs = std::filesystem;
    const fs::path beside = fs::path(PELORIN_SCR).parent_path() / PELORIN_DATA_FROM_BINDIR;
    for (bool own : {false, true}) {
        ProgramRun p;
        p.set_env("PELORIN_HELP_VIEWER", RecordingViewer(p));
        std::string dir = beside.lexically_normal().string();
        if (own) {
            dir = p.path("data");
            fs::create_directories(dir + "/help");
            p.write_file("data/help/pelorin.html", "<p>help</p>\n");
            p.set_env("PELORIN_DATADIR", dir);
        }
        p.set_script("wait 100\nkey F1\nwait 100\nkey Escape\n");
        auto r = p.run({"/c"});
        EXPECT_EQ(r.exit_code, 1) << r.err;
        EXPECT_EQ(ViewerLog(p, 1), "file://" + dir + "/help/pelorin.html\n") << own;
    }
}

// Help that cannot start shows string 1008 in a box; Escape closes the box,
// and the dialog is still up, so the script runs out.
TEST(ConfigDialog, HelpThatCannotStartShowsAMessageAndTheDialogStays) {
    const Layout& l = L();
    for (const std::string& ask : {std::string("key F1\n"), Click(l.help())}) {
        ProgramRun p;
        p.set_env("PELORIN_HELP_VIEWER", "/nonexistent/viewer");
        p.set_script("wait 100\n" + ask + "wait 100\nshot " + p.path("box.png") + "\nkey Escape\nwait 100\n");
        auto r = p.run({"/c"});
        EXPECT_EQ(r.exit_code, kRanOut) << ask;
        Keep(p.path("box.png"), "config_help_failed.png");
    }
}

// A write that fails is told to the user and the dialog stays open with what
// the user chose; once the directory can be written again, OK stores it.
TEST(ConfigDialog, FailedWriteIsReportedAndTheChoicesStay) {
    const Layout& l = L();
    const std::string before = Written(0, 0, 1001, 0);
    {
        ProgramRun p;
        p.write_file("control.ini", before);
        readonly_dir::ReadOnlyDir guard(p.windir());
        if (!guard.active()) GTEST_SKIP() << "this file system lets root write everywhere";
        p.set_script("wait 100\n" + Click(l.erase()) + "key Return\nwait 100\nshot " + p.path("../box.png") +
                     "\n");
        auto r = p.run({"/c"});
        EXPECT_EQ(r.exit_code, kRanOut) << "the dialog must stay up";
        guard.Release();
        EXPECT_EQ(p.read_file("control.ini"), before);
        Keep(p.windir() + "/../box.png", "config_write_failed.png");
        std::filesystem::remove(p.windir() + "/../box.png");
    }
    ProgramRun p;
    p.write_file("control.ini", before);
    readonly_dir::ReadOnlyDir guard(p.windir());
    std::string marker = p.windir() + ".marker.png";
    p.set_script("wait 100\n" + Click(l.erase()) + Click(l.billiard()) + "key Return\nwait 100\nshot " +
                 marker + "\npause 3000\nkey Return\nwait 100\nkey Return\nwait 100\n");
    p.start({"/c"});
    for (int i = 0; i < 1000 && !std::filesystem::exists(marker); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    guard.Release();
    auto r = p.wait();
    std::filesystem::remove(marker);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_EQ(p.read_file("control.ini"), Written(0, 1, 1002, 0));
}

} // namespace
