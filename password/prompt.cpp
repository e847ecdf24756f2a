// The password prompt and the wrong-password notice over the running saver.
#include "password/password.h"
#include "res/scr.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "win16.h"

// Runs the modal password prompt and the wrong-password notice that opens on top of it. OK in the
// prompt leads to TestPassword, which encodes the typed text, compares it with the profile's value
// and ends the dialog with 1 on a match; a mismatch or Cancel ends it with 0. The static flags
// carry state between messages: both dialogs refuse to be deactivated, and NoticeOpen and
// NoticeDismissed lift that refusal while the notice takes over from the prompt and while it
// closes.
static WORD NoticeOpen;
static WORD PromptImeState;
static WORD NoticeDismissed;

static void CentrePrompt(HWND dialog)
{
    RECT rc;
    GetWindowRect(dialog, &rc);
    // left - right is the negative width, so adding half of it moves back from the screen's
    // middle: 640 wide with a 200 wide dialog gives 320 - 100 = 220.
    int16_t x = (int16_t)(GetSystemMetrics(SM_CXSCREEN) / 2 + (int16_t)(rc.left - rc.right) / 2);
    int16_t y = (int16_t)(GetSystemMetrics(SM_CYSCREEN) / 2 + (int16_t)(rc.top - rc.bottom) / 2);
    MoveWindow(dialog, x, y, (int16_t)(rc.right - rc.left), (int16_t)(rc.bottom - rc.top), FALSE);
}

static void StartPrompt(HWND dialog)
{
    HICON icon = LoadIcon(0, IDI_EXCLAMATION);
    SendDlgItemMessage(dialog, IDC_PROMPT_ICON, STM_SETICON, icon, 0);
    SetWindowText(dialog, szSaverTitle);
    CentrePrompt(dialog);
    // Twenty characters and the terminator fill the 21-byte buffers in TestPassword.
    PostMessage(GetDlgItem(dialog, IDC_PASSWORD), EM_LIMITTEXT, 20, 0);
    ShowWindow(dialog, SW_SHOWNORMAL);
    EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
}

static void ShowWrongPasswordNotice(HWND dialog)
{
    HINSTANCE instance = (HINSTANCE)GetWindowWord(dialog, GWW_HINSTANCE);
    // Set before DialogBox, because the prompt loses activation while the notice opens and must
    // let that happen.
    NoticeOpen = 1;
    // Without a thunk the notice cannot run; the prompt still ends with 0.
    FARPROC lpfnNotice = MakeProcInstance((FARPROC)DLGINVALIDPASSWORD, instance);
    if (lpfnNotice) {
        DialogBox(instance, MAKEINTRESOURCE(DLG_INVALID_PASSWORD), dialog, (DLGPROC)lpfnNotice);
        FreeProcInstance(lpfnNotice);
    }
    NoticeOpen = 0;
}

static BOOL TestPassword(HWND dialog)
{
    char typed[21];
    char stored[21];
    GetDlgItemText(dialog, IDC_PASSWORD, typed, sizeof typed);
    GetPrivateProfileString(szPasswordSection, szPasswordKey, "", stored, sizeof stored, szProfileFile);
    EncodeSaverPassword(typed);
    // The verdict is taken before the wipes, so neither buffer outlives the comparison on either
    // branch.
    BOOL right = lstrcmpi(stored, typed) == 0;
    WipePassword(typed, sizeof typed);
    WipePassword(stored, sizeof stored);
    if (right) {
        CountPasswordGuess(TRUE);
        EndDialog(dialog, 1);
        return 1;
    }
    ShowWrongPasswordNotice(dialog);
    // The delay runs from the end of the notice, however long it stood.
    CountPasswordGuess(FALSE);
    EndDialog(dialog, 0);
    return 0;
}

static void PasswordFieldNotified(WORD code)
{
    // Keeps the state that disabling reported, so losing the focus turns the input method back on
    // only if it was on before.
    if (code == EN_SETFOCUS)
        PromptImeState = (WORD)WINNLSEnableIME(0, FALSE);
    else if (code == EN_KILLFOCUS && PromptImeState)
        WINNLSEnableIME(0, TRUE);
}

static BOOL PromptCommand(HWND dialog, WPARAM id, LPARAM lParam)
{
    switch (id) {
    case IDC_PASSWORD:
        PasswordFieldNotified(HIWORD(lParam));
        return 0;
    case IDOK:
        return TestPassword(dialog);
    case IDCANCEL:
        EndDialog(dialog, 0);
        return 0;
    }
    return 0;
}

// Holds the user: no switching away, no task list, no hot key, no Close.
static BOOL PromptSysCommand(HWND dialog, WPARAM command)
{
    switch (command) {
    case SC_NEXTWINDOW:
    case SC_PREVWINDOW:
        // The handle serves as a nonzero "handled"; while the notice is open, 0 leaves the command
        // to default handling.
        return NoticeOpen ? 0 : (BOOL)dialog;
    case SC_CLOSE:
    case SC_TASKLIST:
    case SC_HOTKEY:
        return 1;
    }
    return 0;
}

BOOL DLGGETPASSWORD(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        // A wParam of 0 means deactivation; claiming the message keeps the default handling from
        // carrying it out.
        return (wParam == 0 && !NoticeOpen) ? 1 : 0;
    case WM_INITDIALOG:
        StartPrompt(dialog);
        return 1;
    case WM_COMMAND:
        return PromptCommand(dialog, wParam, lParam);
    case WM_SYSCOMMAND:
        return PromptSysCommand(dialog, wParam);
    }
    return 0;
}

static void StartNotice(HWND dialog)
{
    // Static, so it still holds 1 from an earlier notice until cleared here.
    NoticeDismissed = 0;
    HICON icon = LoadIcon(0, IDI_HAND);
    SendDlgItemMessage(dialog, IDC_PROMPT_ICON, STM_SETICON, icon, 0);
    ShowWindow(dialog, SW_SHOWNORMAL);
    SetWindowText(dialog, szSaverTitle);
}

BOOL DLGINVALIDPASSWORD(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NCACTIVATE:
        return (wParam == 0 && !NoticeDismissed) ? 1 : 0;
    case WM_INITDIALOG:
        StartNotice(dialog);
        return 1;
    case WM_COMMAND:
        // Set before EndDialog so that the deactivation caused by closing is let through. Any
        // command closes the notice, whichever control sent it.
        NoticeDismissed = 1;
        EndDialog(dialog, 1);
        return 1;
    case WM_SYSCOMMAND:
        if (wParam == SC_NEXTWINDOW || wParam == SC_PREVWINDOW)
            return (BOOL)dialog;
        if (wParam == SC_TASKLIST || wParam == SC_HOTKEY)
            return 1;
        return 0;
    }
    return 0;
}
