// The configuration dialog: the four settings, the colour count, the
// change-password dialog and the saver's help.
#include "password/password.h"
#include "res/scr.h"
#include "saver/saver.h"
#include "settings/config_dialog.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "win16.h"

static UINT ConfigColorClass;
static HWND hwndSetPassword;
static HWND hwndOk;

static LPCSTR ColorCountText(UINT colorClass)
{
    if (colorClass == COLORCLASS_16)
        return "\x82\x50\x82\x55\x90\x46"; // １６色
    if (colorClass == COLORCLASS_256)
        return "\x82\x51\x82\x54\x82\x55\x90\x46";     // ２５６色
    return "\x82\x52\x96\x9c\x90\x46\x88\xc8\x8f\xe3"; // ３万色以上
}

static void StartConfigureDialog(HWND dialog)
{
    ConfigColorClass = QueryColorClass(SaverWindow);
    LoadSaverStrings();
    LoadSaverSettings();
    CheckRadioButton(dialog, IDC_FALLING, IDC_BILLIARD, (int16_t)SaverSettings.BoundFlag);
    SetDlgItemText(dialog, IDC_COLOR_COUNT, ColorCountText(ConfigColorClass));
    SendDlgItemMessage(dialog, IDC_PWPROTECTED, BM_SETCHECK, SaverSettings.PWProtected, 0);
    SendDlgItemMessage(dialog, IDC_ERASE, BM_SETCHECK, SaverSettings.EraseFlag, 0);
    SendDlgItemMessage(dialog, IDC_FIXED_COLOR, BM_SETCHECK, SaverSettings.PaletteMode, 0);
    hwndSetPassword = GetDlgItem(dialog, IDC_SET_PASSWORD);
    EnableWindow(hwndSetPassword, (BOOL)SaverSettings.PWProtected);
    EnableWindow(GetDlgItem(dialog, IDC_FIXED_COLOR), ConfigColorClass != COLORCLASS_16);
    hwndOk = GetDlgItem(dialog, IDOK);
}

// Writes the four keys in their fixed order and stops at the first that
// does not reach the file. Nonzero when all four were stored.
static BOOL WriteSettings(HWND dialog)
{
    SaverSettings.PWProtected = IsDlgButtonChecked(dialog, IDC_PWPROTECTED);
    if (!WriteSettingInt(szSettingsSection, szPWProtectedKey, SaverSettings.PWProtected))
        return FALSE;
    SaverSettings.EraseFlag = IsDlgButtonChecked(dialog, IDC_ERASE);
    if (!WriteSettingInt(szSettingsSection, "EraseFlag", SaverSettings.EraseFlag))
        return FALSE;
    if (!WriteSettingInt(szSettingsSection, "BoundFlag", SaverSettings.BoundFlag))
        return FALSE;
    return WriteSettingInt(szSettingsSection, "PaletteMode", SaverSettings.PaletteMode);
}

// A user who was told the settings are saved must be able to rely on it:
// when the file cannot be written, say so and leave the dialog as it is.
static void ConfirmSettings(HWND dialog)
{
    if (!WriteSettings(dialog)) {
        MessageBox(dialog, szSettingsWriteFailed, szSaverTitle, MB_OK | MB_ICONHAND);
        return;
    }
    EndDialog(dialog, 1);
}

static void OpenSaverHelp(HWND dialog)
{
    if (!WinHelp(dialog, SaverHelpPath, HELP_INDEX, 0))
        MessageBox(dialog, szHelpFailed, szSaverTitle, MB_OK);
}

static void RunChangePasswordDialog(HWND dialog)
{
    FARPROC lpfnChange = MakeProcInstance((FARPROC)DLGCHANGEPASSWORD, hMainInstance);
    if (!lpfnChange)
        return;
    DialogBox(hMainInstance, MAKEINTRESOURCE(DLG_CHANGE_PASSWORD), dialog, (DLGPROC)lpfnChange);
    FreeProcInstance(lpfnChange);
    SendMessage(dialog, WM_NEXTDLGCTL, hwndOk, 1);
}

// The setting decides, not the box: flip bit 0 and show the result.
static UINT ToggleSetting(HWND dialog, int16_t id, UINT* setting)
{
    *setting ^= 1;
    CheckDlgButton(dialog, id, *setting);
    return *setting;
}

static BOOL ConfigureCommand(HWND dialog, WPARAM id)
{
    switch (id) {
    case IDOK:
        ConfirmSettings(dialog);
        return 1;
    case IDCANCEL:
        EndDialog(dialog, 0);
        return 1;
    case IDC_HELP:
        OpenSaverHelp(dialog);
        return 0;
    case IDC_PWPROTECTED:
        EnableWindow(hwndSetPassword,
                     (BOOL)ToggleSetting(dialog, IDC_PWPROTECTED, &SaverSettings.PWProtected));
        return 0;
    case IDC_SET_PASSWORD:
        RunChangePasswordDialog(dialog);
        return 0;
    case IDC_ERASE:
        ToggleSetting(dialog, IDC_ERASE, &SaverSettings.EraseFlag);
        return 0;
    case IDC_FALLING:
    case IDC_BILLIARD:
        SaverSettings.BoundFlag = id;
        CheckRadioButton(dialog, IDC_FALLING, IDC_BILLIARD, (int16_t)id);
        return 0;
    case IDC_FIXED_COLOR:
        ToggleSetting(dialog, IDC_FIXED_COLOR, &SaverSettings.PaletteMode);
        return 0;
    }
    return 0;
}

BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (HelpMessage != 0 && msg == HelpMessage) {
        OpenSaverHelp(dialog);
        return 0;
    }
    switch (msg) {
    case WM_INITDIALOG:
        StartConfigureDialog(dialog);
        return 1;
    case WM_COMMAND:
        return ConfigureCommand(dialog, wParam);
    }
    return 0;
}
