// The change-password dialog: the old password, the new one twice, and help.
#include "password/password.h"
#include "res/scr.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "win16.h"

// Runs the dialog in which the saver's password is set or replaced. Initialisation finds the
// controls and loads the stored, encoded password, whose presence decides whether the old one must
// be proved. Notifications from the fields enable the controls; OK then reads the new texts,
// checks them, encodes the new password and writes it to the profile. The state is static, so
// initialisation must run before the other handlers and only one such dialog can be open at a
// time.
static HWND hwndOldField;
static HWND hwndNewField;
static HWND hwndRetypeField;
static HWND hwndChangeOk;
static HWND hwndOldLabel;
static HWND hwndNewLabel;
static HWND hwndRetypeLabel;
// Holds the encoded form, never the typed text.
static char szStoredCopy[21];
static WORD ChangeImeState;
static WORD HelpOpened;

// A password is stored when the dialog starts: the old one must be typed.
static BOOL PasswordSetMode(void)
{
    return szStoredCopy[0] != 0;
}

static void EnableNewPasswordPart(BOOL enable)
{
    EnableWindow(hwndNewField, enable);
    EnableWindow(hwndNewLabel, enable);
    EnableWindow(hwndRetypeField, enable);
    EnableWindow(hwndRetypeLabel, enable);
}

static void StartChangeDialog(HWND dialog)
{
    hwndOldField = GetDlgItem(dialog, IDC_OLD_PASSWORD);
    hwndNewField = GetDlgItem(dialog, IDC_NEW_PASSWORD);
    hwndRetypeField = GetDlgItem(dialog, IDC_RETYPE_PASSWORD);
    hwndChangeOk = GetDlgItem(dialog, IDOK);
    hwndOldLabel = GetDlgItem(dialog, IDC_OLD_LABEL);
    hwndNewLabel = GetDlgItem(dialog, IDC_NEW_LABEL);
    hwndRetypeLabel = GetDlgItem(dialog, IDC_RETYPE_LABEL);
    // 20 characters and the terminator just fill the 21-byte buffers the fields are read into.
    PostMessage(hwndOldField, EM_LIMITTEXT, 20, 0);
    PostMessage(hwndNewField, EM_LIMITTEXT, 20, 0);
    PostMessage(hwndRetypeField, EM_LIMITTEXT, 20, 0);
    GetPrivateProfileString(szPasswordSection, szPasswordKey, "", szStoredCopy, sizeof szStoredCopy,
                            szProfileFile);
    if (PasswordSetMode()) {
        EnableNewPasswordPart(FALSE);
        SetFocus(hwndOldField);
    } else {
        EnableWindow(hwndOldField, FALSE);
        EnableWindow(hwndOldLabel, FALSE);
        // With nothing typed yet, Enter means Cancel; NewFieldNotified makes OK the default once
        // there is text.
        SendMessage(dialog, DM_SETDEFID, IDCANCEL, 0);
        EnableWindow(hwndChangeOk, FALSE);
        SetFocus(hwndNewField);
    }
}

// The input method stays off while a password field has the focus.
static void FieldFocusNotified(WORD code)
{
    // The call returns the former state, kept so that leaving the field turns the input method on
    // only if it was on before.
    if (code == EN_SETFOCUS)
        ChangeImeState = (WORD)WINNLSEnableIME(0, FALSE);
    else if (code == EN_KILLFOCUS && ChangeImeState)
        WINNLSEnableIME(0, TRUE);
}

// Tests only whether the old field is empty; whether its text is right is not checked until OK.
static void OldFieldNotified(HWND dialog)
{
    char text[21];
    GetDlgItemText(dialog, IDC_OLD_PASSWORD, text, sizeof text);
    EnableNewPasswordPart(text[0] != 0);
    WipePassword(text, sizeof text);
}

static void NewFieldNotified(HWND dialog)
{
    char text[21];
    GetDlgItemText(dialog, IDC_NEW_PASSWORD, text, sizeof text);
    // Must be taken before the wipe below.
    BOOL empty = text[0] == 0;
    WipePassword(text, sizeof text);
    // With a stored password OK is enabled whatever the new field holds; without one it follows
    // the text, and an empty field makes Cancel the default again.
    if (PasswordSetMode()) {
        EnableWindow(hwndChangeOk, TRUE);
        return;
    }
    SendMessage(dialog, DM_SETDEFID, empty ? IDCANCEL : IDOK, 0);
    EnableWindow(hwndChangeOk, !empty);
}

static void CloseHelpIfOpened(HWND dialog)
{
    if (HelpOpened)
        WinHelp(dialog, szPasswordHelpFile, HELP_QUIT, 0);
}

static void OpenPasswordHelp(HWND dialog)
{
    // The result is kept so that closing the dialog quits help only if it was opened.
    HelpOpened = (WORD)WinHelp(dialog, szPasswordHelpFile, HELP_CONTEXT, 9000);
    if (!HelpOpened)
        MessageBox(dialog, szHelpFailed, szSaverTitle, MB_OK);
}

static BOOL OldPasswordRight(HWND dialog)
{
    char old[21];
    GetDlgItemText(dialog, IDC_OLD_PASSWORD, old, sizeof old);
    // The typed text is encoded in place and compared with the stored encoded form, so nothing has
    // to be decoded. lstrcmpi ignores case.
    EncodeSaverPassword(old);
    BOOL right = lstrcmpi(old, szStoredCopy) == 0;
    WipePassword(old, sizeof old);
    return right;
}

// The 0 returned goes up through ChecksPassed as a failed check, which leaves the dialog open for
// another try.
static BOOL RejectOldPassword(HWND dialog)
{
    MessageBox(dialog, szWrongOldPassword, szChangeCaption, MB_ICONHAND);
    SetDlgItemText(dialog, IDC_NEW_PASSWORD, "");
    SetDlgItemText(dialog, IDC_RETYPE_PASSWORD, "");
    SetDlgItemText(dialog, IDC_OLD_PASSWORD, "");
    SetFocus(hwndOldField);
    return 0;
}

static BOOL RejectMismatch(HWND dialog)
{
    MessageBox(dialog, szPasswordMismatch, szChangeCaption, MB_ICONHAND);
    SetDlgItemText(dialog, IDC_NEW_PASSWORD, "");
    SetDlgItemText(dialog, IDC_RETYPE_PASSWORD, "");
    SetFocus(hwndNewField);
    return 0;
}

// Stores the encoded new password. The dialog ends only once it is in the
// file: a user told that the password is set must be able to rely on it.
static BOOL StoreNewPassword(HWND dialog, LPSTR newPassword)
{
    // Overwrites the caller's buffer, so the comparison with the retyped text has to come before
    // this.
    EncodeSaverPassword(newPassword);
    if (!WritePrivateProfileString(szPasswordSection, szPasswordKey, newPassword, szProfileFile)) {
        MessageBox(dialog, szPasswordWriteFailed, szChangeCaption, MB_ICONHAND);
        return 0;
    }
    // EndDialog only marks the dialog to be closed, so its handle still serves for the WinHelp
    // call.
    EndDialog(dialog, 1);
    CloseHelpIfOpened(dialog);
    return 1;
}

// The old password is checked first: if it is wrong, that is the one message shown, even when the
// new texts differ too.
static BOOL ChecksPassed(HWND dialog, LPCSTR newPassword, LPCSTR retyped)
{
    if (PasswordSetMode() && !OldPasswordRight(dialog))
        return RejectOldPassword(dialog);
    if (lstrcmpi(newPassword, retyped) != 0)
        return RejectMismatch(dialog);
    return 1;
}

static BOOL ConfirmNewPassword(HWND dialog)
{
    char newPassword[21];
    char retyped[21];
    GetDlgItemText(dialog, IDC_NEW_PASSWORD, newPassword, sizeof newPassword);
    GetDlgItemText(dialog, IDC_RETYPE_PASSWORD, retyped, sizeof retyped);
    // A failed check skips the store, and both buffers are wiped on either path.
    BOOL stored = ChecksPassed(dialog, newPassword, retyped) && StoreNewPassword(dialog, newPassword);
    WipePassword(newPassword, sizeof newPassword);
    WipePassword(retyped, sizeof retyped);
    return stored;
}

static BOOL ChangeCommand(HWND dialog, WPARAM id, LPARAM lParam)
{
    switch (id) {
    case IDC_OLD_PASSWORD:
        FieldFocusNotified(HIWORD(lParam));
        OldFieldNotified(dialog);
        return 0;
    case IDC_NEW_PASSWORD:
        FieldFocusNotified(HIWORD(lParam));
        NewFieldNotified(dialog);
        return 0;
    case IDC_RETYPE_PASSWORD:
        FieldFocusNotified(HIWORD(lParam));
        return 0;
    case IDOK:
        return ConfirmNewPassword(dialog);
    case IDCANCEL:
        EndDialog(dialog, 0);
        CloseHelpIfOpened(dialog);
        return 0;
    case IDC_PASSWORD_HELP:
        OpenPasswordHelp(dialog);
        return 0;
    }
    return 0;
}

BOOL DLGCHANGEPASSWORD(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // While HelpMessage is 0 it must match nothing, or a message numbered 0 would open help.
    if (HelpMessage != 0 && msg == HelpMessage) {
        OpenPasswordHelp(dialog);
        return 0;
    }
    switch (msg) {
    case WM_INITDIALOG:
        StartChangeDialog(dialog);
        // Returning 0 tells the dialog manager to leave the focus where StartChangeDialog put it.
        return 0;
    case WM_COMMAND:
        return ChangeCommand(dialog, wParam, lParam);
    }
    return 0;
}
