// The dialog manager's seams between its files and the controls: the state
// of one dialog, its window class, focus and default-button bookkeeping,
// keyboard handling and the modal loop.
#pragma once

#include <memory>
#include <vector>

#include "platform/user/window.h"
#include "win16.h"

namespace pelorin::user::dialog {

inline constexpr char kDialogClass[] = "#32770";

struct DialogState {
    DLGPROC proc = nullptr;
    bool ended = false;
    int16_t result = 0;
    WORD default_id = 0;  // DM_SETDEFID; 0: none
    HWND saved_focus = 0; // the control that had the focus when the dialog lost the activation
    HFONT font = 0;       // the dialog font; deleted with the dialog
    int in_proc = 0;      // calls of the dialog procedure under way
};

// Registers the dialog class and the control classes once.
void register_classes();

// Null when hwnd is not a window of the dialog class.
std::shared_ptr<DialogState> state_of(HWND hwnd);
// The dialog that a control belongs to (its parent), 0 when none.
HWND dialog_of(HWND control);

// The dialog class's window procedure: the dialog procedure first, then,
// for what it leaves, the default handling.
LRESULT window_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT default_handling(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// A dialog window with its controls from a template; hidden, not yet
// initialised. 0 when it cannot be made.
HWND create_from_template(const RESDIALOG& t, HINSTANCE instance, HWND owner, DLGPROC proc);
// Sends WM_SETFONT to the controls and WM_INITDIALOG, and gives the focus
// as the answer asks.
void initialise(HWND dialog, LPARAM init_param);
// Runs the modal loop of a dialog until it ends; the owner is disabled
// meanwhile. filter is the code handed to the message-filter hook.
int16_t run_modal(HWND dialog, HWND owner, int16_t filter);

// IsDialogMessage without the hook: true when the message was the dialog's
// (it has then been handled or dispatched).
bool handle_message(HWND dialog, MSG& msg);

// Controls in template order (the dialog's children, bottom to top).
std::vector<HWND> controls_of(HWND dialog);
// The members of a control's group: from the control with WS_GROUP that
// opens it to the one before the next WS_GROUP.
std::vector<HWND> group_of(HWND control);
HWND first_tab_item(HWND dialog);
// Whether a control can take the focus now: visible, enabled, and itself
// within a visible, enabled dialog.
bool can_focus(HWND control);

// Focus moves made by the dialog manager: an edit that takes the focus this
// way selects its whole text.
void set_focus_to(HWND dialog, HWND control);
// Controls call this when they take the focus: a push button with the focus
// is the default button, and otherwise the dialog's default id is.
void focus_changed(HWND control);
// Redraws the push buttons so that the one Return presses looks default.
void update_default_look(HWND dialog);
// The push button that Return presses now; 0 when none.
HWND default_button(HWND dialog);

} // namespace pelorin::user::dialog
