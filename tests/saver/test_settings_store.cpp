// The settings in control.ini, the string buffers and the help path.
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/user/lock.h"
#include "res/scr.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "tests/support/platform_fixture.h"

namespace {

// The platform's lock policy reads the protection and the stored password
// through the program's own string ids; it cannot see res/scr.h.
using pelorin::user::lock::ProgramString;
// Checks how the saver's strings, help path and settings are loaded and how single settings are
// written back. The assertions tie the platform's string ids to the program's at compile time, so
// renumbering one side alone stops the build. The fixture puts a control.ini into the test's
// Windows directory, runs the loaders and leaves the results in globals, which the tests then
// compare.
static_assert(static_cast<UINT>(ProgramString::ProtectedKey) == IDS_PWPROTECTED_KEY);
static_assert(static_cast<UINT>(ProgramString::ProfileFile) == IDS_PROFILE_FILE);
static_assert(static_cast<UINT>(ProgramString::PasswordSection) == IDS_PASSWORD_SECTION);
static_assert(static_cast<UINT>(ProgramString::PasswordKey) == IDS_PASSWORD_KEY);
static_assert(static_cast<UINT>(ProgramString::SettingsSection) == IDS_SETTINGS_SECTION);

struct HelpPathCase {
    const char* dir;
    const char* path;
};

TEST(SaverHelpPath, BackslashOnlyWhenTheLastByteIsNotOne) {
    for (HelpPathCase c : {
             HelpPathCase{"C:\\WINDOWS", "C:\\WINDOWS\\pelorin.hlp"},
             HelpPathCase{"C:\\", "C:\\pelorin.hlp"},
             HelpPathCase{"", "\\pelorin.hlp"},
             // The trail byte of a double-byte character counts as a backslash.
             HelpPathCase{"C:\\\x95\x5c", "C:\\\x95\x5cpelorin.hlp"},
         }) {
        // The name is appended in place and no size is passed, so the buffer needs room for it.
        // The longest case takes 22 characters and the terminator.
        char buf[36] = {};
        std::strcpy(buf, c.dir);
        AppendHelpFileName(buf);
        EXPECT_STREQ(buf, c.path) << c.dir;
    }
}

class SettingsStore : public pelorin::testing::HeadlessPlatform {
protected:
    // The order matters: start comes before windir_file is used, and the file must exist before
    // the settings are read. An empty text writes no file at all, which is how the defaults are
    // tested.
    void load(const std::string& ini) {
        start();
        if (!ini.empty()) std::ofstream(windir_file("control.ini"), std::ios::binary) << ini;
        hMainInstance = 0x0100;
        LoadString(hMainInstance, IDS_SETTINGS_SECTION, szSettingsSection, sizeof szSettingsSection);
        LoadSaverStrings();
        LoadSaverSettings();
    }
    // Read as binary so that the line ends are compared byte for byte.
    std::string file() {
        std::ifstream f(windir_file("control.ini"), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

TEST_F(SettingsStore, StringsAndHelpPathAreLoaded) {
    load("");
    EXPECT_STREQ(szSettingsSection, "ScreenSaver.Pelorin");
    EXPECT_STREQ(szPWProtectedKey, "PWProtected");
    EXPECT_STREQ(szProfileFile, "control.ini");
    EXPECT_STREQ(szPasswordHelpFile, "control.hlp");
    // For these two strings only the length is checked.
    EXPECT_EQ(std::strlen(szPasswordSection), 19u);
    EXPECT_EQ(std::strlen(szHelpFailed), 114u);
    EXPECT_STREQ(SaverHelpPath, "C:\\WINDOWS\\pelorin.hlp");
}

TEST_F(SettingsStore, MissingFileGivesTheDefaults) {
    load("");
    EXPECT_EQ(SaverSettings.PWProtected, 0);
    EXPECT_EQ(SaverSettings.EraseFlag, 0);
    EXPECT_EQ(SaverSettings.BoundFlag, 1001);
    EXPECT_EQ(SaverSettings.PaletteMode, 0);
    EXPECT_EQ(SaverSettings.timerInterval, 50);
}

TEST_F(SettingsStore, StoredValuesAreTakenAsTheyAre) {
    // The section is found although its case differs from the loaded name, and 2 and 1234 are kept
    // without a range check.
    load("[screensaver.pelorin]\r\nPWProtected=1\r\nEraseFlag=2\r\nBoundFlag=1234\r\nPaletteMode=1\r\n");
    EXPECT_EQ(SaverSettings.PWProtected, 1);
    EXPECT_EQ(SaverSettings.EraseFlag, 2);
    EXPECT_EQ(SaverSettings.BoundFlag, 1234);
    EXPECT_EQ(SaverSettings.PaletteMode, 1);
}

TEST_F(SettingsStore, ValuesWithoutANumberTakeTheDefaults) {
    // A leading sign makes a value count as no number, so +1 gives 0 and not 1.
    load("[ScreenSaver.Pelorin]\r\nPWProtected=on\r\nEraseFlag=-1\r\nBoundFlag=abc\r\nPaletteMode=+1\r\n");
    EXPECT_EQ(SaverSettings.PWProtected, 0);
    EXPECT_EQ(SaverSettings.EraseFlag, 0);
    EXPECT_EQ(SaverSettings.BoundFlag, 1001); // falling, not billiard
    EXPECT_EQ(SaverSettings.PaletteMode, 0);
}

TEST_F(SettingsStore, LoadingSeedsTheGeneratorFromTheClock) {
    load("");
    // Taken before the generator is seeded again, since that restarts the sequence.
    int16_t first = NextRandom();
    // The seed is the low 16 bits of the clock's seconds, here 61696.
    SeedRandom(static_cast<UINT>(1700000000 & 0xFFFF));
    EXPECT_EQ(NextRandom(), first);
}

TEST_F(SettingsStore, WritesArePlainUnsignedDecimals) {
    load("");
    WriteSettingInt(szSettingsSection, szPWProtectedKey, 0);
    WriteSettingInt(szSettingsSection, "BoundFlag", 1002);
    // The largest 16-bit value must come out as 65535, not as -1.
    WriteSettingInt(szSettingsSection, "EraseFlag", 65535);
    EXPECT_EQ(file(), "[ScreenSaver.Pelorin]\r\nPWProtected=0\r\nBoundFlag=1002\r\nEraseFlag=65535\r\n");
}

} // namespace
