// The program's entry state and the saver window's default handling.
#pragma once

#include "win16.h"

extern HINSTANCE hMainInstance;
extern char szSettingsSection[40]; // string 1007
extern UINT HelpMessage;
extern HWND SaverWindow;
// The title of the password prompt, its notice and the help-failure boxes.
extern char szSaverTitle[];

BOOL CreateSaverWindow(HINSTANCE instance, HINSTANCE prevInstance);
BOOL RunConfigureDialog(HINSTANCE instance, BOOL owned);
BOOL PrepareConfigureDialog(HINSTANCE instance);
LRESULT HELPMESSAGEFILTERHOOKFUNCTION(int16_t code, WPARAM wParam, LPARAM lParam);
LRESULT SaverDefaultProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
