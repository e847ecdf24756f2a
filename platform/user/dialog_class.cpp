// The dialog window class: the dialog procedure sees each message first; a
// nonzero answer keeps the default handling from running.
#include "platform/core/api_guard.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/look.h"

namespace pelorin::user::dialog {

namespace {

// What the window procedure answers for a message the dialog procedure took.
LRESULT answer_for(UINT msg, WPARAM wParam, BOOL handled) {
    // activate() reads a zero WM_NCACTIVATE answer as a refusal to look (and
    // become) inactive, which is what the dialog procedure meant.
    if (msg == WM_NCACTIVATE) return wParam ? TRUE : FALSE;
    // The procedure's own value is passed on, not a plain TRUE, so it can answer messages whose
    // result carries a meaning.
    return handled;
}

// Closing a dialog only reports IDCANCEL to it, and ending it is left to the dialog procedure. A
// disabled Cancel button refuses with a beep; with no such button the command is still sent, with
// a zero handle.
void cancel(HWND dialog) {
    HWND button = GetDlgItem(dialog, IDCANCEL);
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(button, BN_CLICKED));
}

bool close_command_disabled(HWND dialog) {
    Window* w = find(dialog);
    return w && w->system_menu && menu_item_flags(w->system_menu, SC_CLOSE) > 0;
}

void restore_focus(HWND dialog, DialogState& s) {
    HWND saved = s.saved_focus;
    // Cleared before the focus moves, since SetFocus sends messages that can come back here.
    s.saved_focus = 0;
    // The control may have been destroyed, hidden or disabled while the dialog was inactive. It
    // gets a plain SetFocus, whereas set_focus_to below would select an edit's whole text.
    if (saved && IsChild(dialog, saved) && can_focus(saved)) {
        SetFocus(saved);
        return;
    }
    if (HWND first = first_tab_item(dialog)) set_focus_to(dialog, first);
}

void on_activate(HWND dialog, DialogState& s, WPARAM state) {
    if (LOWORD(state) == WA_INACTIVE) {
        HWND f = GetFocus();
        if (IsChild(dialog, f)) s.saved_focus = f;
        return;
    }
    if (IsChild(dialog, GetFocus())) return;
    restore_focus(dialog, s);
    // With no control able to take the focus, the dialog takes it itself, so that keys still reach
    // it.
    if (!GetFocus()) SetFocus(dialog);
}

void next_control(HWND dialog, WPARAM wParam, LPARAM lParam) {
    // A nonzero low word means that wParam is the control to go to; otherwise wParam is a
    // direction, nonzero for the previous control.
    if (LOWORD(lParam)) {
        if (IsChild(dialog, static_cast<HWND>(wParam))) set_focus_to(dialog, static_cast<HWND>(wParam));
        return;
    }
    HWND from = GetFocus();
    if (!IsChild(dialog, from)) from = 0;
    if (HWND to = GetNextDlgTabItem(dialog, from, wParam != 0)) set_focus_to(dialog, to);
}

void set_default_id(HWND dialog, DialogState& s, WPARAM id) {
    s.default_id = id;
    update_default_look(dialog);
}

// The dialog class is registered without a background brush, so DefWindowProc would erase nothing.
LRESULT erase(HWND dialog, HDC dc) {
    RECT rc;
    GetClientRect(dialog, &rc);
    look::fill(dc, {0, 0, rc.right, rc.bottom}, look::kWindow);
    return 1;
}

} // namespace

void register_classes() {
    static bool done = false;
    if (done) return;
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = window_proc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = kDialogClass;
    RegisterClass(&wc);
    controls::register_classes();
    done = true;
}

std::shared_ptr<DialogState> state_of(HWND hwnd) {
    Window* w = find(hwnd);
    // The cast below is unchecked; comparing the window procedure is what limits it to dialog
    // windows.
    if (!w || w->proc != window_proc || !w->dialog) return nullptr;
    return std::static_pointer_cast<DialogState>(w->dialog);
}

HWND dialog_of(HWND control) {
    Window* w = find(control);
    if (!w || !w->is_child()) return 0;
    return state_of(w->parent) ? w->parent : 0;
}

LRESULT window_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // This shared pointer keeps the state alive if the dialog procedure destroys the window, as
    // in_proc is still written after the call.
    auto s = state_of(hwnd);
    if (s && s->proc) {
        // While this is above zero, DefDlgProc goes straight to the default handling; otherwise it
        // would call the dialog procedure again without end. It is a count because a message the
        // procedure sends to its own dialog nests the calls.
        ++s->in_proc;
        BOOL handled = s->proc(hwnd, msg, wParam, lParam);
        --s->in_proc;
        if (handled) return answer_for(msg, wParam, handled);
    }
    return default_handling(hwnd, msg, wParam, lParam);
}

LRESULT default_handling(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto s = state_of(hwnd);
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_ERASEBKGND: return erase(hwnd, static_cast<HDC>(wParam));
    case WM_CLOSE: cancel(hwnd); return 0;
    case WM_SYSCOMMAND:
        // Otherwise DefWindowProc turns SC_CLOSE into WM_CLOSE, which ends in cancel().
        if ((wParam & 0xFFF0) == SC_CLOSE && close_command_disabled(hwnd)) return 0;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_ACTIVATE: on_activate(hwnd, *s, wParam); return 0;
    // The dialog hands the focus on to a control rather than keeping it.
    case WM_SETFOCUS: restore_focus(hwnd, *s); return 0;
    case WM_NEXTDLGCTL: next_control(hwnd, wParam, lParam); return 0;
    // The id is in the low word and the DC_HASDEFID mark in the high word, so 0 can only mean that
    // no default is set.
    case DM_GETDEFID: return s->default_id ? MAKELONG(s->default_id, DC_HASDEFID) : 0;
    case DM_SETDEFID: set_default_id(hwnd, *s, wParam); return TRUE;
    case WM_GETFONT: return s->font;
    // The font goes with the last message, when the child controls that draw with it are already
    // destroyed.
    case WM_NCDESTROY:
        if (s->font) DeleteObject(s->font);
        s->font = 0;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace pelorin::user::dialog

using namespace pelorin::user;

// Called by a dialog procedure for what it leaves, it does the default
// handling; called from outside, it is the dialog's whole window procedure.
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) try {
    auto s = dialog::state_of(dialog);
    if (s && s->in_proc == 0) return dialog::window_proc(dialog, msg, wParam, lParam);
    // A window that is no dialog also comes here, and default_handling passes it to DefWindowProc.
    return dialog::default_handling(dialog, msg, wParam, lParam);
}
PELORIN_API_CATCH(0)
