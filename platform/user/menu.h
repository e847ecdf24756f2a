// System menus: the items that a window's system menu shows, and the popup
// that shows them under the system-menu box.
#pragma once

#include <span>

#include "win16.h"

namespace pelorin::user::menu {

// One line of the menu: a command, or a separator (id 0). Labels are
// Shift_JIS with 0x1E before the underlined letter, as dialog labels are.
struct Item {
    UINT id;
    const char* label;
    const char* shortcut;
};

// The items of a modal dialog frame's system menu, as Japanese Windows 3.1
// shows them; every window with WS_SYSMENU here has that frame.
std::span<const Item> system_items();

// Opens the window's system menu under its box and runs it until it closes;
// the command chosen, if any, is posted to the window as WM_SYSCOMMAND.
// by_mouse: the left button went down on the box and may still be held.
void track_system_menu(HWND hwnd, bool by_mouse);

// Whether the platform draws the window's caption (no window manager
// does), so that its system-menu box and moves are the platform's.
bool own_caption(HWND hwnd);

} // namespace pelorin::user::menu
