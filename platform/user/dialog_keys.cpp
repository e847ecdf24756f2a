// The dialog keyboard: Tab and Shift+Tab among tab stops, arrows within a
// group, Return for the default button, Escape for Cancel, and mnemonics.
#include "platform/core/api_guard.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/look.h"

namespace pelorin::user::dialog {

namespace {

// Turns keystrokes into dialog actions before the focused control sees them. handle_message takes
// each message of the dialog or its children and tries it as a navigation key or a mnemonic;
// whatever is not used up is translated and dispatched as usual. Controls have a say through their
// WM_GETDLGCODE answer, which can claim tabs, arrows, characters or the whole message. Actions end
// in a focus change, a click or a WM_COMMAND to the dialog.
LRESULT code_of(HWND control, const MSG* msg = nullptr) {
    return SendMessage(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

HWND focus_in(HWND dialog) {
    HWND f = GetFocus();
    return IsChild(dialog, f) ? f : 0;
}

// Sends what a clicked button would send: the id in wParam, the control in the low word of lParam
// and BN_CLICKED in the high word. The control may be 0.
void command(HWND dialog, int16_t id, HWND control) {
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(control, BN_CLICKED));
}

void press_default(HWND dialog) {
    HWND b = default_button(dialog);
    // Without any default button, Return still sends IDOK, with no control.
    int16_t id = IDOK;
    if (b) {
        id = GetDlgCtrlID(b);
    } else if (auto s = state_of(dialog); s && s->default_id) {
        id = static_cast<int16_t>(s->default_id);
        b = GetDlgItem(dialog, id);
    }
    if (b && !IsWindowEnabled(b)) {
        MessageBeep(0);
        return;
    }
    command(dialog, id, b);
}

void press_cancel(HWND dialog) {
    HWND b = GetDlgItem(dialog, IDCANCEL);
    if (b && !IsWindowEnabled(b)) {
        MessageBeep(0);
        return;
    }
    command(dialog, IDCANCEL, b);
}

// Arrows skip what cannot hold the focus in a useful way (labels, frames).
HWND next_in_group(HWND dialog, HWND from, bool previous) {
    std::vector<HWND> group = group_of(from);
    int n = static_cast<int>(group.size());
    int start = 0;
    while (start < n && group[static_cast<size_t>(start)] != from) ++start;
    // Stopping before n leaves out the starting control, so a group with no other candidate yields
    // 0 and the arrow does nothing.
    for (int k = 1; k < n; ++k) {
        HWND c = group[static_cast<size_t>(((previous ? start - k : start + k) % n + n) % n)];
        if (can_focus(c) && !(code_of(c) & DLGC_STATIC)) return c;
    }
    return 0;
}

void move_in_group(HWND dialog, HWND from, bool previous) {
    if (!from) return;
    HWND to = next_in_group(dialog, from, previous);
    if (!to) return;
    set_focus_to(dialog, to);
    // Arrowing onto an automatic radio button also selects it, but only if it really received the
    // focus.
    if (GetFocus() == to && controls::button_kind(to) == controls::ButtonKind::AutoRadio) controls::click(to);
}

bool on_keydown(HWND dialog, MSG& msg) {
    HWND target = msg.hwnd;
    LRESULT code = code_of(target, &msg);
    // The message itself went along with the query, so a control can claim single keys. Returning
    // false lets handle_message dispatch the key normally.
    if (code & DLGC_WANTMESSAGE) return false;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (msg.wParam) {
    case VK_TAB:
        if (code & DLGC_WANTTAB) return false;
        if (HWND to = GetNextDlgTabItem(dialog, focus_in(dialog), shift)) set_focus_to(dialog, to);
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        if (code & DLGC_WANTARROWS) return false;
        move_in_group(dialog, focus_in(dialog), msg.wParam == VK_LEFT || msg.wParam == VK_UP);
        return true;
    case VK_RETURN: press_default(dialog); return true;
    case VK_ESCAPE: press_cancel(dialog); return true;
    default: return false;
    }
}

// What a mnemonic does: a label leads to the control after it; a push button
// is pressed; check boxes and radio buttons take the focus and are clicked.
void use_mnemonic(HWND dialog, HWND control, LRESULT code) {
    if (code & DLGC_STATIC) {
        // The search returns the label itself when no tab stop is available; the focus then stays
        // where it is.
        if (HWND next = GetNextDlgTabItem(dialog, control, FALSE); next && next != control)
            set_focus_to(dialog, next);
        return;
    }
    if (controls::is_push_button(control)) {
        controls::click(control);
        return;
    }
    set_focus_to(dialog, control);
    // The focus change runs handlers that may destroy the control.
    if (IsWindow(control)) controls::click(control);
}

bool press_mnemonic(HWND dialog, char ch) {
    const char key = look::upper_ascii(ch);
    if (!((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || look::is_half_width_kana(ch)))
        return false;
    std::vector<HWND> all = controls_of(dialog);
    int n = static_cast<int>(all.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (all[static_cast<size_t>(i)] == focus_in(dialog)) start = i;
    for (int k = 1; k <= n; ++k) {
        // Starts after the focused control and ends with it, so repeated presses cycle through
        // controls sharing a mnemonic. With focus at 2 of 5 the order is 3, 4, 0, 1, 2; with start
        // -1 it begins at 0.
        HWND c = all[static_cast<size_t>((start + k + n) % n)];
        Window* w = find(c);
        if (!w || !can_focus(c)) continue;
        LRESULT code = code_of(c);
        if (code & DLGC_WANTCHARS) continue;
        // Such statics show their text without a prefix, or hold no label at all, so an ampersand
        // there marks no mnemonic.
        if (w->proc == controls::static_proc && ((w->style & SS_NOPREFIX) || (w->style & 0x0F) == SS_ICON))
            continue;
        if (!look::is_mnemonic(look::parse_label(w->text), ch)) continue;
        use_mnemonic(dialog, c, code);
        return true;
    }
    return false;
}

// Bit 29 of a key message's lParam is set while Alt is down.
bool alt_held(const MSG& msg) { return (static_cast<DWORD>(msg.lParam) & (1u << 29)) != 0; }

// The virtual key codes of letters and digits equal their upper-case ASCII codes, which is why
// handle_message can pass wParam on as a character.
bool letter_or_digit(WPARAM vk) { return (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'); }

// In kana mode a letter key types a katakana: its mnemonic is the kana's,
// which the WM_SYSCHAR that follows carries, not the letter's.
bool types_kana(const MSG& msg) { return look::is_half_width_kana(typed_text(msg)[0]); }

} // namespace

bool handle_message(HWND dialog, MSG& msg) {
    if (msg.hwnd != dialog && !IsChild(dialog, msg.hwnd)) return false;
    switch (msg.message) {
    case WM_KEYDOWN:
        if (on_keydown(dialog, msg)) return true;
        break;
    case WM_SYSKEYDOWN:
        // Taken here, the key makes no WM_SYSCHAR; any other reaches DefWindowProc.
        if (alt_held(msg) && letter_or_digit(msg.wParam) && !types_kana(msg) &&
            press_mnemonic(dialog, static_cast<char>(msg.wParam)))
            return true;
        break;
    case WM_SYSCHAR:
        if (press_mnemonic(dialog, static_cast<char>(msg.wParam))) return true;
        break;
    case WM_CHAR: {
        HWND f = focus_in(dialog);
        // Without Alt a plain character works as a mnemonic too, unless the focused control takes
        // text.
        bool wants = f && (code_of(f) & DLGC_WANTCHARS);
        if (!wants && press_mnemonic(dialog, static_cast<char>(msg.wParam))) return true;
        break;
    }
    default: break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    return true;
}

} // namespace pelorin::user::dialog

using namespace pelorin::user;

BOOL IsDialogMessage(HWND dialog, MSG* msg) try {
    if (!msg || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    // A nonzero answer from the hook means it has dealt with the message, so the caller must not
    // dispatch it.
    if (CallMsgFilter(msg, MSGF_DIALOGBOX)) return TRUE;
    return dialog::handle_message(dialog, *msg) ? TRUE : FALSE;
}
PELORIN_API_CATCH(0)
