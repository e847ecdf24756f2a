// Moving a top-level window by its caption: with the mouse held on the
// caption, or from the keyboard after the system menu's Move.
#pragma once

#include "win16.h"

namespace pelorin::user {

// Runs until the move ends. The window follows at once (no outline). The
// point of the caption it is held by stays on the screen, so the caption
// can always be reached again; Escape puts the window back.
void move_window(HWND hwnd, bool by_mouse);

} // namespace pelorin::user
