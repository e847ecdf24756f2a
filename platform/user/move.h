// Moving a top-level window by its caption: with the mouse held on the
// caption, or from the keyboard after the system menu's Move.
#pragma once

#include "win16.h"

namespace pelorin::user {

// Runs until the move ends. A grey outline of the window follows the mouse
// or the arrow keys, and the window goes there on release (or Return, or a
// click after a move from the keyboard). The point of the caption it is
// held by stays on the screen, so the caption can always be reached again;
// Escape takes the outline away and leaves the window where it was.
void move_window(HWND hwnd, bool by_mouse);

} // namespace pelorin::user
