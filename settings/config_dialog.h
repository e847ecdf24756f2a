// The configuration dialog.
#pragma once

#include "win16.h"

BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
