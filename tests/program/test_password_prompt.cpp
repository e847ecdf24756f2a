// The password prompt over the running saver, driven as a user would: keys,
// the notice after a wrong password, refused commands, and where it stands.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "dialog_screen.h"
#include "harness.h"

using namespace dialog_screen;

namespace {

constexpr int kRanOut = 124;

// The space bar starts a close attempt; its character never reaches the field.
const std::string kAsk = "wait 200\nkey space\nwait 100\n";

std::string ProtectedIni(const std::string& stored) { return Ini({"PWProtected=1"}, &stored); }

int RunSaver(const std::string& ini, const std::string& script) {
    ProgramRun p;
    p.write_file("control.ini", ini);
    p.set_script(script);
    auto r = p.run({"/s"});
    EXPECT_NE(r.exit_code, -1) << r.err;
    return r.exit_code;
}

struct TypedCase {
    const char* typed;
    bool unlocks;
};

TEST(PasswordPrompt, TypedPasswordIsTestedWithoutRegardToCase) {
    const TypedCase cases[] = {{"abc", true}, {"ABC", true},   {"aBc", true}, {"abd", false},
                               {"ab", false}, {"abcd", false}, {"", false}};
    for (const TypedCase& c : cases) {
        std::string script =
            kAsk + (*c.typed ? std::string("type ") + c.typed + "\n" : "") + "key Return\nwait 200\n";
        EXPECT_EQ(RunSaver(ProtectedIni(kStoredAbc), script), c.unlocks ? 0 : kRanOut) << c.typed;
    }
}

// The field has no ES_AUTOHSCROLL: it takes the 19 marks that fit (below
// the limit of 20) and refuses the rest, so the first mark is never cut off.
TEST(PasswordPrompt, TheFieldTakesOnlyTheMarksThatFit) {
    ProgramRun p;
    p.write_file("control.ini", ProtectedIni(kStored19));
    p.set_script(kAsk + "type abcdefghijklmnopqrstuvwxyz\nshot " + p.path("full.png") +
                 "\nkey Return\nwait 200\n");
    auto r = p.run({"/s"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    Keep(p.path("full.png"), "password_prompt_full.png");
    EXPECT_EQ(RunSaver(ProtectedIni(kStored19), kAsk + "type abcdefghijklmnopqr\nkey Return\nwait 200\n"),
              kRanOut);
}

TEST(PasswordPrompt, WithoutAStoredPasswordOnlyAnEmptyEntryUnlocks) {
    const std::string ini = Ini({"PWProtected=1"});
    EXPECT_EQ(RunSaver(ini, kAsk + "key Return\nwait 100\n"), 0);
    EXPECT_EQ(RunSaver(ini, kAsk + "type x\nkey Return\nwait 100\n"), kRanOut);
    // An empty stored value is no password too.
    const std::string empty;
    EXPECT_EQ(RunSaver(ProtectedIni(empty), kAsk + "key Return\nwait 100\n"), 0);
}

TEST(PasswordPrompt, WithoutProtectionTheFirstKeyCloses) {
    EXPECT_EQ(RunSaver(Ini({"PWProtected=0"}, &kStoredAbc), kAsk), 0);
    EXPECT_EQ(RunSaver(Ini({}, &kStoredAbc), kAsk), 0);
}

// After a wrong password the notice comes up over the prompt; once it is
// dismissed both are gone, and the next attempt starts with an empty field.
TEST(PasswordPrompt, WrongPasswordShowsTheNoticeAndEndsThePrompt) {
    ProgramRun p;
    p.write_file("control.ini", ProtectedIni(kStoredAbc));
    p.set_script(kAsk + "type abd\nshot " + p.path("prompt.png") + "\nkey Return\nwait 100\nshot " +
                 p.path("notice.png") + "\nkey Return\nwait 200\nshot " + p.path("after.png") +
                 "\nkey space\nwait 100\ntype abc\nkey Return\nwait 200\n");
    auto r = p.run({"/s"});
    EXPECT_EQ(r.exit_code, 0) << r.err;

    Shot prompt = Load(p.path("prompt.png")), notice = Load(p.path("notice.png")),
         after = Load(p.path("after.png"));
    ASSERT_TRUE(prompt.ok() && notice.ok() && after.ok());
    Box promptBox = FindWindow(prompt, [&](int x, int y) { return prompt.at(x, y) == kWhite; });
    Box noticeBox = FindNewWindow(prompt, notice);
    EXPECT_FALSE(noticeBox.empty()) << "no notice over the prompt";
    EXPECT_LT(noticeBox.width(), promptBox.width()) << noticeBox << " " << promptBox;
    Box left = FindWindow(after, [&](int x, int y) { return after.at(x, y) == kWhite; });
    EXPECT_TRUE(left.empty()) << "a dialog is still up: " << left;
    Keep(p.path("prompt.png"), "password_prompt.png");
    Keep(p.path("notice.png"), "password_notice.png");
}

TEST(PasswordPrompt, CancelAndEscapeEndThePromptWithoutANotice) {
    // Field, OK, Cancel: two tabs reach Cancel. If a notice had come, the
    // next space would only dismiss it and the typed abc would go nowhere.
    for (const char* leave : {"key Escape\n", "key Tab\nkey Tab\nkey space\n"}) {
        std::string script =
            kAsk + "type abc\n" + leave + "wait 200\nkey space\nwait 100\ntype abc\nkey Return\nwait 200\n";
        EXPECT_EQ(RunSaver(ProtectedIni(kStoredAbc), script), 0) << leave;
        // Without the second attempt the saver runs on.
        EXPECT_EQ(RunSaver(ProtectedIni(kStoredAbc), kAsk + "type abc\n" + leave + "wait 300\n"), kRanOut)
            << leave;
    }
}

// Alt+F4 (Close), Ctrl+Esc (task list), Alt+Esc (next window), F1 and the
// Close command from the system menu's key all leave the prompt up, its
// field as typed: finishing the password then unlocks.
TEST(PasswordPrompt, RefusedCommandsLeaveThePromptAsItWas) {
    for (const char* key : {"alt+F4", "ctrl+Escape", "alt+Escape", "shift+alt+Escape", "F1"}) {
        std::string script = kAsk + "type ab\nkey " + key + "\nwait 200\ntype c\nkey Return\nwait 200\n";
        EXPECT_EQ(RunSaver(ProtectedIni(kStoredAbc), script), 0) << key;
    }
}

// A double click on the system-menu box asks for Close, which the prompt's
// greyed menu item refuses: the prompt stays with its text.
TEST(PasswordPrompt, SystemMenuBoxDoesNotClose) {
    ProgramRun measure;
    UsePlainDesktop(measure);
    measure.write_file("control.ini", Ini({"PWProtected=1", "EraseFlag=1"}, &kStoredAbc));
    measure.set_script(kAsk + "shot " + measure.path("prompt.png") + "\n");
    measure.run({"/s"});
    Shot s = Load(measure.path("prompt.png"));
    ASSERT_TRUE(s.ok());
    Box b = FindWindowOver(s, kTeal);
    ASSERT_FALSE(b.empty());
    std::string box = "click left " + std::to_string(b.left + 12) + " " + std::to_string(b.top + 12) + "\n";
    EXPECT_EQ(RunSaver(ProtectedIni(kStoredAbc), kAsk + "type ab\n" + box + box +
                                                     "wait 200\ntype c\nkey Return\n"
                                                     "wait 200\n"),
              0);
}

TEST(PasswordPrompt, NoticeRefusesTheTaskListButClosesOnAltF4) {
    // Ctrl+Esc, Alt+Esc and F1 leave the notice up: Return dismisses it, and
    // a new prompt takes the right password.
    std::string script = kAsk + "type x\nkey Return\nwait 100\nkey ctrl+Escape\nkey alt+Escape\nkey F1\n"
                                "wait 100\nkey Return\n"
                                "wait 200\nkey space\nwait 100\ntype abc\nkey Return\nwait 200\n";
    EXPECT_EQ(RunSaver(ProtectedIni(kStoredAbc), script), 0);
    // Alt+F4 ends the notice, and the prompt with it.
    script = kAsk + "type x\nkey Return\nwait 100\nkey alt+F4\nwait 200\nkey space\nwait 100\ntype abc\n"
                    "key Return\nwait 200\n";
    EXPECT_EQ(RunSaver(ProtectedIni(kStoredAbc), script), 0);
}

// The marker shot tells the test that the saver has reached the pause.
void WaitForFile(const std::string& path) {
    for (int i = 0; i < 1000 && !std::filesystem::exists(path); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST(PasswordPrompt, ProtectionIsReadAfreshAtEveryCloseAttempt) {
    ProgramRun p;
    p.write_file("control.ini", ProtectedIni(kStoredAbc));
    p.set_script(kAsk + "key Escape\nwait 100\nshot " + p.path("marker.png") +
                 "\npause 3000\nkey space\nwait 200\n");
    p.start({"/s"});
    WaitForFile(p.path("marker.png"));
    p.write_file("control.ini", Ini({"PWProtected=0"}, &kStoredAbc));
    auto r = p.wait();
    EXPECT_EQ(r.exit_code, 0) << r.err;

    // The stored form is read again at every OK too.
    ProgramRun q;
    q.write_file("control.ini", ProtectedIni(kStoredAbc));
    q.set_script(kAsk + "key Escape\nwait 100\nshot " + q.path("marker.png") +
                 "\npause 3000\nkey space\nwait 100\ntype secret\nkey Return\nwait 200\n");
    q.start({"/s"});
    WaitForFile(q.path("marker.png"));
    q.write_file("control.ini", ProtectedIni(kStoredSecret));
    r = q.wait();
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

// Over a plain desktop the prompt is the one window-sized block: it stands
// at the screen's centre, half its size rounded down to the left and up.
TEST(PasswordPrompt, PromptIsCentredOnTheScreen) {
    for (const char* screen : {"640x480", "800x600", "641x479", "1024x768"}) {
        ProgramRun p;
        UsePlainDesktop(p);
        p.set_env("PELORIN_SCREEN", screen);
        p.write_file("control.ini", Ini({"PWProtected=1", "EraseFlag=1"}, &kStoredAbc));
        p.set_script(kAsk + "shot " + p.path("prompt.png") + "\n");
        p.run({"/s"});
        Shot s = Load(p.path("prompt.png"));
        ASSERT_TRUE(s.ok()) << screen;
        Box b = FindWindowOver(s, kTeal);
        ASSERT_FALSE(b.empty()) << screen;
        SCOPED_TRACE(testing::Message() << screen << " " << b);
        EXPECT_EQ(b.left, s.width / 2 - b.width() / 2);
        EXPECT_EQ(b.top, s.height / 2 - b.height() / 2);
        if (s.width == 640 && b.width() == 301) {
            EXPECT_EQ(b.left, 170);
        }
    }
}

// The ball goes on moving behind the prompt.
TEST(PasswordPrompt, AnimationRunsBehindThePrompt) {
    ProgramRun p;
    p.write_file("control.ini", Ini({"PWProtected=1", "EraseFlag=0", "BoundFlag=1002"}, &kStoredAbc));
    p.set_script(kAsk + "shot " + p.path("a.png") + "\nwait 300\nshot " + p.path("b.png") + "\n");
    p.run({"/s"});
    Shot a = Load(p.path("a.png")), b = Load(p.path("b.png"));
    ASSERT_TRUE(a.ok() && b.ok());
    Box prompt = FindWindow(a, [&](int x, int y) { return a.at(x, y) == kWhite; });
    int changed = 0;
    for (int y = 0; y < a.height; y++)
        for (int x = 0; x < a.width; x++) {
            bool inside =
                x >= prompt.left - 8 && x < prompt.right + 8 && y >= prompt.top - 30 && y < prompt.bottom + 8;
            if (!inside && !(a.at(x, y) == b.at(x, y))) changed++;
        }
    EXPECT_GT(changed, 200);
}

} // namespace
