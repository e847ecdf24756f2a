// The program's entry: preparations, the choice of mode, and shutdown.
#include "res/scr.h"
#include "saver/saver.h"
#include "settings/config_dialog.h"
#include "shell/shell.h"
#include "win16.h"

// Starts the program in one of two modes chosen by the command line: the saver window with its
// message loop, or the modal configuration dialog. Around either mode it registers with Pen
// Windows when that is present and tries to keep a message hook that turns F1 in a dialog into a
// help message. The settings section name must be loaded before the hook is installed, because the
// message is registered under that name.
typedef void (*PENAPPPROC)(WORD, BOOL);

HINSTANCE hMainInstance;
char szSettingsSection[40];
UINT HelpMessage;
HWND SaverWindow;
char szSaverTitle[] = "Pelorin";

static FARPROC lpfnHelpHook;
static HOOKPROC lpfnPreviousHook;

static BOOL IsArgument(LPCSTR args, LPCSTR a, LPCSTR b, LPCSTR c)
{
    return lstrcmpi(args, a) == 0 || lstrcmpi(args, b) == 0 || lstrcmpi(args, c) == 0;
}

static void InstallHelpHook(HINSTANCE instance)
{
    HelpMessage = RegisterWindowMessage(szSettingsSection);
    if (HelpMessage == 0)
        return;
    lpfnHelpHook = MakeProcInstance((FARPROC)HELPMESSAGEFILTERHOOKFUNCTION, instance);
    if (lpfnHelpHook)
        lpfnPreviousHook = SetWindowsHook(WH_MSGFILTER, (HOOKPROC)lpfnHelpHook);
}

static void RemoveHelpHook(void)
{
    if (!lpfnHelpHook)
        return;
    // The hook is removed before its thunk is freed; the other order would leave Windows calling a
    // freed thunk.
    UnhookWindowsHook(WH_MSGFILTER, (HOOKPROC)lpfnHelpHook);
    FreeProcInstance(lpfnHelpHook);
    lpfnHelpHook = NULL;
}

static int16_t RunSaver(HINSTANCE instance, HINSTANCE prevInstance)
{
    MSG msg;
    if (!CreateSaverWindow(instance, prevInstance))
        return 0;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // GetMessage returns 0 on WM_QUIT, whose wParam holds the exit code.
    return (int16_t)msg.wParam;
}

int16_t SaverEntry(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int16_t nCmdShow)
{
    FARPROC lpfnRegisterPenApp = NULL;
    int16_t exitCode;

    hMainInstance = hInstance;
    // SM_PENWINDOWS yields the module handle of the Pen Windows library, or 0 when it is not
    // installed.
    HMODULE penModule = (HMODULE)GetSystemMetrics(SM_PENWINDOWS);
    if (penModule)
        lpfnRegisterPenApp = GetProcAddress(penModule, "RegisterPenApp");
    if (lpfnRegisterPenApp)
        ((PENAPPPROC)lpfnRegisterPenApp)(1, TRUE);
    LoadString(hInstance, IDS_SETTINGS_SECTION, szSettingsSection, sizeof szSettingsSection);
    InstallHelpHook(hInstance);

    // The whole command line is compared, ignoring case. Anything but the six listed forms, an
    // empty line included, opens the dialog without an owner.
    if (IsArgument(lpszCmdLine, "/s", "-s", "s"))
        exitCode = RunSaver(hInstance, hPrevInstance);
    else if (IsArgument(lpszCmdLine, "/c", "-c", "c"))
        exitCode = RunConfigureDialog(hInstance, TRUE);
    else
        exitCode = RunConfigureDialog(hInstance, FALSE);

    if (lpfnRegisterPenApp)
        ((PENAPPPROC)lpfnRegisterPenApp)(1, FALSE);
    RemoveHelpHook();
    return exitCode;
}

BOOL CreateSaverWindow(HINSTANCE instance, HINSTANCE prevInstance)
{
    WNDCLASS wc;
    if (prevInstance)
        return FALSE;
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = SCREENSAVERPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(IDI_SAVER));
    wc.hCursor = 0;
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszMenuName = NULL;
    wc.lpszClassName = "WindowsScreenSaverClass";
    if (!RegisterClass(&wc))
        return FALSE;
    int16_t cx = GetSystemMetrics(SM_CXSCREEN);
    int16_t cy = GetSystemMetrics(SM_CYSCREEN);
    // WM_CREATE is handled inside this call, so SaverWindow is still 0 while StartAnimation runs;
    // code reached from there has to use its hwnd parameter.
    SaverWindow = CreateWindowEx(WS_EX_TOPMOST, "WindowsScreenSaverClass", "", WS_POPUP | WS_VISIBLE, 0, 0,
                                 cx, cy, 0, 0, instance, NULL);
    return SaverWindow != 0;
}

BOOL PrepareConfigureDialog(HINSTANCE instance)
{
    return TRUE;
}

BOOL RunConfigureDialog(HINSTANCE instance, BOOL owned)
{
    FARPROC lpfnDialog = MakeProcInstance((FARPROC)SCREENSAVERCONFIGUREDIALOG, instance);
    if (!lpfnDialog)
        return 0;
    HWND owner = owned ? GetActiveWindow() : (HWND)0;
    if (PrepareConfigureDialog(instance)) {
        // A zero SaverWindow makes QueryColorClass measure the screen when the dialog fills in its
        // colour count.
        SaverWindow = 0;
        DialogBox(instance, MAKEINTRESOURCE(DLG_CONFIGURE), owner, (DLGPROC)lpfnDialog);
    }
    FreeProcInstance(lpfnDialog);
    return 1;
}

// Turns F1 in any dialog of the program into HelpMessage, posted to the dialog.
LRESULT HELPMESSAGEFILTERHOOKFUNCTION(int16_t code, WPARAM wParam, LPARAM lParam)
{
    if (code < 0)
        return DefHookProc(code, wParam, lParam, &lpfnPreviousHook);
    // Code 0 means a dialog's message loop; messages from menus and other sources are left alone.
    if (code > 0)
        return 0;
    MSG* msg = (MSG*)lParam;
    if (!msg || msg->message != WM_KEYDOWN || msg->wParam != VK_F1)
        return DefHookProc(code, wParam, lParam, &lpfnPreviousHook);
    // A key that names no window has nowhere to go: it takes its normal course.
    HWND hwnd = msg->hwnd;
    if (!hwnd)
        return DefHookProc(code, wParam, lParam, &lpfnPreviousHook);
    // Climbs from the control that got the key to its dialog: F1 on the OK button starts at a
    // child window and stops at the parent, which lacks WS_CHILD.
    while (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) {
        HWND parent = (HWND)GetWindowWord(hwnd, GWW_HWNDPARENT);
        if (!parent)
            break;
        hwnd = parent;
    }
    PostMessage(hwnd, HelpMessage, 0, 0);
    // Nonzero tells Windows the key was handled, so the dialog does not process it as well.
    return 1;
}
