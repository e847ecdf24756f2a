// Controls of a dialog: order, groups, tab stops, focus, the default push
// button, and the item calls of the API.
#include <algorithm>

#include "platform/core/api_guard.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog.h"

namespace pelorin::user::dialog {

namespace {

// Finds, orders and updates the controls of a dialog, working from the parent's child list, whose
// order is also the tab and group order. The searches copy that list and walk it as a ring,
// filtering with can_focus, while the item calls look a control up by id and pass the request on
// as a message. The default button follows the focus: focus_changed leads to update_default_look,
// which restyles the push buttons to match what default_button answers.
DWORD style_of(HWND hwnd) {
    Window* w = find(hwnd);
    return w ? w->style : 0;
}

int index_in(const std::vector<HWND>& list, HWND hwnd) {
    auto it = std::find(list.begin(), list.end(), hwnd);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

} // namespace

// Returns a copy, so a caller can send messages while looping even if a handler changes the child
// list.
std::vector<HWND> controls_of(HWND dialog) {
    Window* w = find(dialog);
    return w ? w->children : std::vector<HWND>{};
}

// A group runs from the nearest WS_GROUP control at or before this one up to the next WS_GROUP
// control. With A(group) B C(group) D, B gives A B and D gives C D.
std::vector<HWND> group_of(HWND control) {
    Window* w = find(control);
    if (!w || !w->is_child()) return {};
    std::vector<HWND> all = controls_of(w->parent);
    int i = index_in(all, control);
    if (i < 0) return {};
    // The end starts one past the control, so its own WS_GROUP opens the group and does not close
    // it.
    int begin = i, end = i + 1;
    while (begin > 0 && !(style_of(all[static_cast<size_t>(begin)]) & WS_GROUP)) --begin;
    while (end < static_cast<int>(all.size()) && !(style_of(all[static_cast<size_t>(end)]) & WS_GROUP)) ++end;
    return {all.begin() + begin, all.begin() + end};
}

bool can_focus(HWND control) {
    Window* w = find(control);
    return w && w->visible && w->enabled() && !w->destroying;
}

HWND first_tab_item(HWND dialog) { return GetNextDlgTabItem(dialog, 0, FALSE); }

void set_focus_to(HWND dialog, HWND control) {
    if (!IsChild(dialog, control)) return;
    LRESULT code = SendMessage(control, WM_GETDLGCODE, 0, 0);
    SetFocus(control);
    // The selection is set only if the focus really arrived, since a focus handler may have moved
    // it elsewhere.
    if ((code & DLGC_HASSETSEL) && GetFocus() == control)
        SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

HWND default_button(HWND dialog) {
    HWND f = GetFocus();
    // A focused push button takes over as default; otherwise the template's default_id decides,
    // provided it still names a push button.
    if (IsChild(dialog, f) && controls::is_push_button(f)) return f;
    auto s = state_of(dialog);
    if (!s || !s->default_id) return 0;
    HWND b = GetDlgItem(dialog, static_cast<int16_t>(s->default_id));
    return controls::is_push_button(b) ? b : 0;
}

void update_default_look(HWND dialog) {
    if (!state_of(dialog)) return;
    HWND want = default_button(dialog);
    for (HWND c : controls_of(dialog)) {
        if (!controls::is_push_button(c)) continue;
        bool is_default = controls::button_kind(c) == controls::ButtonKind::DefPush;
        // Only buttons whose style is out of step get a message, which spares the others a redraw.
        if (is_default != (c == want))
            SendMessage(c, BM_SETSTYLE, c == want ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

void focus_changed(HWND control) {
    if (HWND dialog = dialog_of(control)) update_default_look(dialog);
}

} // namespace pelorin::user::dialog

using namespace pelorin::user;

HWND GetDlgItem(HWND dialog, int16_t id) try {
    for (HWND c : dialog::controls_of(dialog))
        if (Window* w = find(c); w && w->id == id) return c;
    return 0;
}
PELORIN_API_CATCH(0)

int16_t GetDlgCtrlID(HWND hwnd) try {
    Window* w = find(hwnd);
    return w && w->is_child() ? w->id : 0;
}
PELORIN_API_CATCH(0)

int16_t GetDlgItemText(HWND dialog, int16_t id, LPSTR buffer, int16_t size) try {
    HWND c = GetDlgItem(dialog, id);
    if (!c) {
        // A missing control still leaves the caller an empty, terminated string.
        if (buffer && size > 0) buffer[0] = 0;
        return 0;
    }
    return GetWindowText(c, buffer, size);
}
PELORIN_API_CATCH(0)

void SetDlgItemText(HWND dialog, int16_t id, LPCSTR text) try {
    if (HWND c = GetDlgItem(dialog, id)) SetWindowText(c, text);
}
PELORIN_API_CATCH()

LRESULT SendDlgItemMessage(HWND dialog, int16_t id, UINT msg, WPARAM wParam, LPARAM lParam) try {
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessage(c, msg, wParam, lParam) : 0;
}
PELORIN_API_CATCH(0)

void CheckDlgButton(HWND dialog, int16_t id, UINT check) try {
    SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0);
}
PELORIN_API_CATCH()

UINT IsDlgButtonChecked(HWND dialog, int16_t id) try {
    return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}
PELORIN_API_CATCH(0)

void CheckRadioButton(HWND dialog, int16_t first, int16_t last, int16_t check) try {
    for (HWND c : dialog::controls_of(dialog)) {
        int16_t id = GetDlgCtrlID(c);
        // Within the range exactly the matching id is checked and the others are cleared: for 10
        // to 12 with check 11, 10 and 12 go off. Ids outside the range are untouched.
        if (id >= first && id <= last) SendMessage(c, BM_SETCHECK, id == check, 0);
    }
}
PELORIN_API_CATCH()

// The next (or previous) control with WS_TABSTOP that can take the focus,
// wrapping around; from no control, the first (or the last) one.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) try {
    std::vector<HWND> all = dialog::controls_of(dialog);
    int n = static_cast<int>(all.size());
    if (n == 0) return 0;
    int start = static_cast<int>(std::find(all.begin(), all.end(), control) - all.begin());
    // No starting control means a place just outside the list, so that the first step lands on
    // index n - 1 going back or 0 going forward.
    if (start >= n) start = previous ? n : -1;
    for (int k = 1; k <= n; ++k) {
        // The remainder of a negative number is negative in C++, hence the added n: from 0 going
        // back among 4, -1 % 4 is -1, then 3. At k = n the walk is back at the start.
        int i = ((previous ? start - k : start + k) % n + n) % n;
        HWND c = all[static_cast<size_t>(i)];
        if ((find(c)->style & WS_TABSTOP) && dialog::can_focus(c)) return c;
    }
    return control;
}
PELORIN_API_CATCH(0)

// The next (or previous) control of the group that can take the focus.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) try {
    if (!IsChild(dialog, control)) return 0;
    std::vector<HWND> group = dialog::group_of(control);
    int n = static_cast<int>(group.size());
    int start = static_cast<int>(std::find(group.begin(), group.end(), control) - group.begin());
    for (int k = 1; k <= n; ++k) {
        int i = ((previous ? start - k : start + k) % n + n) % n;
        if (dialog::can_focus(group[static_cast<size_t>(i)])) return group[static_cast<size_t>(i)];
    }
    // With no other candidate the caller gets its own control back, not 0.
    return control;
}
PELORIN_API_CATCH(0)
