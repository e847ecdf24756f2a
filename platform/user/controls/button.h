// The button control's state and drawing, shared by its two files.
#pragma once

#include "platform/user/controls/controls.h"
#include "platform/user/look.h"

namespace pelorin::user::controls {

struct ButtonState {
    UINT check = 0;
    bool pushed = false; // drawn pressed in
    bool focused = false;
    bool tracking = false; // the mouse button went down on it
    bool space = false;    // the space bar went down on it
    HFONT font = 0;
    look::Label label;
};

ButtonKind kind_of_style(DWORD style);
void paint_button(HWND hwnd, HDC dc, const ButtonState& s);

} // namespace pelorin::user::controls
