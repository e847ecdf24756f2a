// control.ini under faults: a save killed mid-write, and a file that exists
// but cannot be read while a protected saver runs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dialog_screen.h"
#include "harness.h"

using namespace dialog_screen;

namespace {

namespace fs = std::filesystem;

// The temporary copies of control.ini in the Windows directory.
std::vector<fs::path> TempCopies(const ProgramRun& p) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(p.windir()))
        if (e.path().filename().string().rfind(".control.ini.", 0) == 0) out.push_back(e.path());
    return out;
}

// Killed between writing its copy and renaming it, a save leaves a whole
// copy of the file, stored password and all. The next save sweeps it.
TEST(ProfileFaults, ACopyThatAKilledSaveLeftGoesWithTheNextSave) {
    ProgramRun p;
    const std::string ini = Ini({"PWProtected=1"}, &kStoredSecret);
    p.write_file("control.ini", ini);
    p.set_script("wait 200\nkey Return\nwait 200\n"); // OK in the configuration dialog
    p.set_env("LD_PRELOAD", KILL_AT_RENAME);
    auto killed = p.run({"/c"});
    EXPECT_EQ(killed.exit_code, -1) << "the save was not killed: " << killed.err;
    EXPECT_EQ(p.read_file("control.ini"), ini);
    const auto left = TempCopies(p);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(p.read_file(left[0].filename()).find(kStoredSecret), std::string::npos);

    p.set_env("LD_PRELOAD", "");
    auto saved = p.run({"/c"});
    EXPECT_EQ(saved.exit_code, 1) << saved.err;
    EXPECT_TRUE(TempCopies(p).empty()) << left[0];
    EXPECT_NE(p.read_file("control.ini").find("EraseFlag=0"), std::string::npos);
}

// Once the saver has started, a control.ini that turns unreadable does not
// switch the protection off: a key still brings the prompt, and the stored
// password read at the start is the one that unlocks. A file that is gone
// means no protection, as a missing file always does.
TEST(ProfileFaults, AFileThatTurnsUnreadableKeepsTheLock) {
    struct Case {
        const char* what;
        void (*spoil)(const fs::path&);
        bool prompt;
    };
    const Case cases[] = {
        {"a directory in its place",
         [](const fs::path& f) {
             fs::remove(f);
             fs::create_directory(f);
         },
         true},
        {"past the read limit", [](const fs::path& f) { fs::resize_file(f, 17u * 1024 * 1024); }, true},
        {"gone", [](const fs::path& f) { fs::remove(f); }, false},
    };
    for (const Case& c : cases) {
        ProgramRun p;
        p.write_file("control.ini", Ini({"PWProtected=1"}, &kStoredAbc));
        const std::string ready = p.windir() + ".ready.png";
        const std::string asked = p.windir() + ".asked.png";
        // Spoiled during the pause; then a key and the password.
        p.set_script("wait 200\nshot " + ready + "\npause 2000\nkey space\nwait 100\nshot " + asked +
                     "\ntype abc\nkey Return\nwait 200\n");
        p.start({"/s"});
        for (int i = 0; i < 2000 && !fs::exists(ready); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(fs::exists(ready)) << c.what;
        c.spoil(p.path("control.ini"));
        auto r = p.wait();
        const bool prompted = fs::exists(asked);
        Shot shot = prompted ? Load(asked) : Shot{};
        fs::remove(ready);
        fs::remove(asked);
        EXPECT_EQ(r.exit_code, 0) << c.what << ": " << r.err;
        EXPECT_EQ(prompted, c.prompt) << c.what;
        if (prompted) {
            EXPECT_FALSE(FindWindow(shot, [&](int x, int y) { return shot.at(x, y) == kWhite; }).empty())
                << c.what << ": no prompt";
        }
    }
}

} // namespace
