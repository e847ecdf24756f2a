// The stored password: its encoding, the unlock prompt and the change dialog.
#pragma once

#include "win16.h"

void EncodeSaverPassword(LPSTR text);
BOOL ScramblePassword(LPSTR text);
BOOL ScrambleByte(BYTE* byte, int16_t value);
// Clears a buffer that held a typed password.
void WipePassword(LPSTR buffer, UINT size);

BOOL AskUnlockPassword(HWND hwnd);
void CountPasswordGuess(BOOL right);
BOOL GuessingDelayed(void);
BOOL DLGGETPASSWORD(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL DLGINVALIDPASSWORD(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL DLGCHANGEPASSWORD(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
