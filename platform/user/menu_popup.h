// The popup window of an open system menu: its items laid out in the
// Windows 3.1 look, which one is selected, and what a point hits.
#pragma once

#include "platform/core/geometry.h"
#include "win16.h"

namespace pelorin::user::menu {

// Shown without taking the activation, under the owner's system-menu box
// (above it when there is no room below); 0 when it cannot be made.
HWND open_popup(HWND owner);
void close_popup(HWND popup);

int item_count();
// The item under a point of the popup's client area; -1 for none (or a
// separator).
int item_at(Point client);
int selected(HWND popup);
void select(HWND popup, int index);
// MF_GRAYED items are drawn greyed; neither they nor MF_DISABLED ones can
// be chosen.
bool choosable(HWND owner, int index);
// The item whose underlined letter is key (upper case), -1 for none.
int item_with_mnemonic(char key);
// The item of a command, -1 for none.
int item_of(UINT id);

} // namespace pelorin::user::menu
