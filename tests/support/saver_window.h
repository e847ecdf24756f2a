// A full-screen topmost window as the saver's entry makes one, with the
// program state that its procedures read, for tests and benchmarks that run
// the saver's code in-process.
#pragma once

#include "res/scr.h"
#include "shell/shell.h"
#include "win16.h"

namespace pelorin::testing {

// Registers className for proc once per process, loads the section name and
// opens the window over the whole screen; SaverWindow names it.
inline HWND open_saver_window(WNDPROC proc, LPCSTR className) {
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = className;
    RegisterClass(&wc); // fails harmlessly when an earlier test registered it
    hMainInstance = 0x0100;
    LoadString(hMainInstance, IDS_SETTINGS_SECTION, szSettingsSection, sizeof szSettingsSection);
    SaverWindow = CreateWindowEx(WS_EX_TOPMOST, className, "", WS_POPUP | WS_VISIBLE, 0, 0,
                                 GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0, 0,
                                 hMainInstance, nullptr);
    return SaverWindow;
}

} // namespace pelorin::testing
