// control.ini under faults: a save killed mid-write.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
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

} // namespace
