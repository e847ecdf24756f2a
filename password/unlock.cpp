// The unlock check made before the saver closes.
#include "password/password.h"
#include "res/scr.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "win16.h"

BOOL AskUnlockPassword(HWND hwnd)
{
    HINSTANCE instance = (HINSTANCE)GetWindowWord(hwnd, GWW_HINSTANCE);
    if (GetPrivateProfileInt(szSettingsSection, szPWProtectedKey, 0, szProfileFile) == 0)
        return TRUE;
    // Too many wrong guesses lately: the attempt is ignored.
    if (GuessingDelayed())
        return FALSE;
    FARPROC lpfnPrompt = MakeProcInstance((FARPROC)DLGGETPASSWORD, instance);
    if (!lpfnPrompt)
        return FALSE;
    int16_t result = DialogBox(instance, MAKEINTRESOURCE(DLG_GET_PASSWORD), hwnd, (DLGPROC)lpfnPrompt);
    FreeProcInstance(lpfnPrompt);
    return result == 1;
}
