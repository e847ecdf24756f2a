// The saver window's default handling: it decides from the user's input when
// the saver ends, asking for the password first.
#include "password/password.h"
#include "shell/shell.h"
#include "win16.h"

// Keeps the state WINNLSEnableIME returned at WM_CREATE, so WM_DESTROY turns the IME back on only
// if it was on.
static BOOL fImeWasOn;
static BOOL fReferenceRecorded;
static POINT ptReference;
// Not reset once the password is accepted, so further input opens no second prompt while the
// posted WM_CLOSE waits.
static BOOL fUnlockInProgress;

static LRESULT AttemptClose(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (fUnlockInProgress)
        return 0;
    fUnlockInProgress = TRUE;
    if (AskUnlockPassword(SaverWindow)) {
        PostMessage(hwnd, WM_CLOSE, 0, 0);
    } else {
        fUnlockInProgress = FALSE;
        SetFocus(hwnd);
        // After a refused prompt that a move began, the next mouse check records a new reference
        // instead of measuring from the old one and asking again.
        if (msg == WM_MOUSEMOVE)
            fReferenceRecorded = FALSE;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

static LRESULT ApplyMouseRule(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    POINT pt;
    GetCursorPos(&pt);
    if (!fReferenceRecorded) {
        ptReference = pt;
        fReferenceRecorded = TRUE;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    int16_t dx = (int16_t)(pt.x - ptReference.x);
    int16_t dy = (int16_t)(pt.y - ptReference.y);
    int16_t distance = (int16_t)((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy));
    // Small moves leave the reference in place, so slow drift adds up: from (100,100), (102,101)
    // gives 3 and is ignored, (102,102) gives 4 and asks.
    if (distance <= 3)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    return AttemptClose(hwnd, msg, wParam, lParam);
}

// Moves the cursor one pixel up and sideways, so the press itself is seen to move it.
static void NudgeCursor(void)
{
    POINT p, q;
    GetCursorPos(&p);
    SetCursorPos((int16_t)(p.x + 1), (int16_t)(p.y + 1));
    GetCursorPos(&q);
    // Both coordinates fall short only in the bottom right corner, where the sideways step goes
    // left instead.
    int16_t x = (q.x != p.x + 1 && q.y != p.y + 1) ? (int16_t)(p.x - 1) : (int16_t)(p.x + 1);
    int16_t y = (int16_t)(p.y - 1);
    SetCursorPos(x, y);
}

LRESULT SaverDefaultProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        fImeWasOn = WINNLSEnableIME(0, FALSE);
        break;
    case WM_DESTROY:
        if (fImeWasOn)
            WINNLSEnableIME(0, TRUE);
        PostQuitMessage(0);
        break;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
        // Losing activation asks for the password only if the mouse has also left the reference.
        if (wParam == 0)
            return ApplyMouseRule(hwnd, msg, wParam, lParam);
        break;
    case WM_SETCURSOR:
        SetCursor(0);
        break;
    case WM_NCACTIVATE:
        if (wParam == 0 && !fUnlockInProgress)
            return 0;
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return AttemptClose(hwnd, msg, wParam, lParam);
    case WM_SYSCOMMAND:
        // SC_CLOSE would close the window without asking; the WM_CLOSE that AttemptClose posts
        // does not pass here.
        if (wParam == SC_SCREENSAVE || wParam == SC_CLOSE)
            return 0;
        break;
    case WM_MOUSEMOVE:
        return ApplyMouseRule(hwnd, msg, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        NudgeCursor();
        return AttemptClose(hwnd, msg, wParam, lParam);
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
