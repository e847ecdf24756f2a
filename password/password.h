// The stored password: its encoding, the unlock prompt and the change dialog.
#pragma once

#include "win16.h"

void EncodeSaverPassword(LPSTR text);
BOOL ScramblePassword(LPSTR text);
BOOL ScrambleByte(BYTE* byte, int16_t value);

BOOL AskUnlockPassword(HWND hwnd);
BOOL DLGGETPASSWORD(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL DLGINVALIDPASSWORD(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL DLGCHANGEPASSWORD(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
