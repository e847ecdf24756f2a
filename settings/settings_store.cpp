// The saver's settings in control.ini and the string buffers.
#include "res/scr.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "win16.h"

// Loads texts from the program's resources and settings from a private profile file, and writes
// single settings back. LoadSaverStrings has to run before settings are read or written, since the
// file name and one of the key names come from the buffers it fills. The loaded values stay in
// SaverSettings, which the animation reads and the configuration dialog changes.
SAVERSETTINGS SaverSettings;

char szPWProtectedKey[22];
char szProfileFile[13];
char szPasswordSection[22];
char szPasswordKey[16];
char szPasswordMismatch[255];
char szChangeCaption[30];
char szWrongOldPassword[255];
char szHelpFailed[255];
char szPasswordHelpFile[13];
char szSettingsWriteFailed[255];
char szPasswordWriteFailed[255];
char SaverHelpPath[36];

void AppendHelpFileName(LPSTR path)
{
    // An empty path is caught by the first test, so path[-1] is not read. The caller's buffer
    // needs room for up to 12 more characters.
    int16_t n = lstrlen(path);
    if (n == 0 || (BYTE)path[n - 1] != 0x5C)
        lstrcat(path, "\\");
    lstrcat(path, "pelorin.hlp");
}

static void BuildSaverHelpPath(void)
{
    // At most 12 characters of directory, 12 appended and the terminator make 25, within the 36 of
    // SaverHelpPath.
    if (!GetWindowsDirectory(SaverHelpPath, 13))
        SaverHelpPath[0] = 0;
    AppendHelpFileName(SaverHelpPath);
}

void LoadSaverStrings(void)
{
    LoadString(hMainInstance, IDS_PWPROTECTED_KEY, szPWProtectedKey, sizeof szPWProtectedKey);
    LoadString(hMainInstance, IDS_PROFILE_FILE, szProfileFile, sizeof szProfileFile);
    LoadString(hMainInstance, IDS_PASSWORD_SECTION, szPasswordSection, sizeof szPasswordSection);
    LoadString(hMainInstance, IDS_PASSWORD_KEY, szPasswordKey, sizeof szPasswordKey);
    LoadString(hMainInstance, IDS_PASSWORD_MISMATCH, szPasswordMismatch, sizeof szPasswordMismatch);
    LoadString(hMainInstance, IDS_CHANGE_PASSWORD_CAPTION, szChangeCaption, sizeof szChangeCaption);
    LoadString(hMainInstance, IDS_WRONG_OLD_PASSWORD, szWrongOldPassword, sizeof szWrongOldPassword);
    LoadString(hMainInstance, IDS_PASSWORD_HELP_FILE, szPasswordHelpFile, sizeof szPasswordHelpFile);
    LoadString(hMainInstance, IDS_HELP_FAILED, szHelpFailed, sizeof szHelpFailed);
    LoadString(hMainInstance, IDS_SETTINGS_WRITE_FAILED, szSettingsWriteFailed, sizeof szSettingsWriteFailed);
    LoadString(hMainInstance, IDS_PASSWORD_WRITE_FAILED, szPasswordWriteFailed, sizeof szPasswordWriteFailed);
    BuildSaverHelpPath();
}

void LoadSaverSettings(void)
{
    // Only the low 16 bits of the time become the seed: 70000 gives 4464.
    SeedRandom((UINT)(CurrentTimeSeconds() & 0xFFFF));
    SaverSettings.timerInterval = 50;
    // A key absent from the file yields the default passed here: 0 for three of the settings,
    // BOUNCE_FALLING for BoundFlag.
    SaverSettings.PWProtected = GetPrivateProfileInt(szSettingsSection, szPWProtectedKey, 0, szProfileFile);
    SaverSettings.EraseFlag = GetPrivateProfileInt(szSettingsSection, "EraseFlag", 0, szProfileFile);
    SaverSettings.BoundFlag =
        GetPrivateProfileInt(szSettingsSection, "BoundFlag", BOUNCE_FALLING, szProfileFile);
    SaverSettings.PaletteMode = GetPrivateProfileInt(szSettingsSection, "PaletteMode", 0, szProfileFile);
}

BOOL WriteSettingInt(LPCSTR section, LPCSTR key, UINT value)
{
    char text[40];
    wsprintf(text, "%u", value);
    return WritePrivateProfileString(section, key, text, szProfileFile);
}
