// The single-line edit control: typing with a byte limit, double-byte
// characters kept whole, password marks, caret keys and notifications.
#include "platform/user/controls/edit.h"

#include <algorithm>
#include <cstring>

#include "platform/user/dialog.h"
#include "platform/user/look.h"

namespace pelorin::user::controls {

namespace {

std::shared_ptr<EditState> edit_state(HWND hwnd) { return state<EditState>(hwnd, edit_proc); }

// Walks from the start of the text, because in Shift_JIS a trail byte can have the same value as a
// lead byte, so looking backwards is ambiguous. With a single byte followed by a pair and pos 3, i
// goes 0, 1, 3 and the result is 1. At pos 0 it stays 0.
size_t previous_boundary(const std::string& t, size_t pos) {
    size_t i = 0, last = 0;
    while (i < pos && i < t.size()) {
        last = i;
        i += look::char_length(t, i);
    }
    return last;
}

size_t next_boundary(const std::string& t, size_t pos) {
    // Moves at least one byte, so that a caller always advances, but never past the end of the
    // text.
    return std::min(t.size(), pos + std::max<size_t>(1, look::char_length(t, pos)));
}

// The boundary at or before pos; a lead byte without its trail is left out.
size_t snap(std::string_view t, size_t pos) {
    pos = std::min(pos, t.size());
    size_t i = 0;
    while (i < pos) {
        size_t n = IsDBCSLeadByte(static_cast<BYTE>(t[i])) ? 2 : 1;
        // A pair that straddles pos is left out whole: for a single byte followed by a pair, pos 2
        // gives 1, while pos 3 gives 3.
        if (i + n > pos) return i;
        i += n;
    }
    return i;
}

void redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

// The parent can destroy the control while handling either notification. The state stays valid
// because edit_proc holds a shared pointer to it for the whole message; on_keydown relies on this
// when it writes to s after an erase.
void changed(HWND hwnd) {
    redraw(hwnd);
    notify_parent(hwnd, EN_UPDATE);
    notify_parent(hwnd, EN_CHANGE);
}

// Whether typing bytes over the selection would leave a text too wide for
// a field that does not scroll.
bool too_wide(HWND hwnd, const EditState& s, std::string_view bytes) {
    if (GetWindowLong(hwnd, GWL_STYLE) & ES_AUTOHSCROLL) return false;
    // Measured in pieces, so no copy of a password is made.
    const std::string_view t = s.text;
    // The selected part is not measured, since the new bytes take its place.
    const int width = shown_width(s, t.substr(0, s.sel_begin())) + shown_width(s, bytes) +
                      shown_width(s, t.substr(s.sel_end()));
    return !fits_field(hwnd, width);
}

// Replaces the selection by bytes; false (and EN_MAXTEXT) when the limit, or
// the width of a field that does not scroll, forbids it.
bool replace_selection(HWND hwnd, EditState& s, std::string_view bytes) {
    size_t b = s.sel_begin(), e = s.sel_end();
    // The limit counts bytes of the resulting text: 10 bytes with 4 selected and 2 typed make 8. A
    // double-byte character therefore needs room for two.
    if (s.text.size() - (e - b) + bytes.size() > s.limit || too_wide(hwnd, s, bytes)) {
        MessageBeep(0);
        notify_parent(hwnd, EN_MAXTEXT);
        return false;
    }
    s.text.replace(b, e - b, bytes);
    // Collapses the selection behind the new bytes. Notifying the parent of the change is left to
    // the caller.
    s.caret = s.anchor = b + bytes.size();
    return true;
}

void erase(HWND hwnd, EditState& s, size_t b, size_t e) {
    // An empty range sends no notifications, as nothing changes.
    if (b >= e) return;
    s.text.erase(b, e - b);
    s.caret = s.anchor = b;
    changed(hwnd);
}

// A double-byte character arrives as two messages. The first byte waits in s.lead, and the pair
// goes into the text in one step, so the text never holds half a character.
void on_char(HWND hwnd, EditState& s, BYTE b) {
    if (s.lead) {
        char pair[2] = {static_cast<char>(s.lead), static_cast<char>(b)};
        s.lead = 0;
        // A byte outside this range cannot complete the pair; the waiting lead byte is dropped and
        // the new byte is handled below as ordinary input.
        if (b >= 0x40 && b != 0x7F) {
            if (replace_selection(hwnd, s, std::string_view(pair, 2))) changed(hwnd);
            return;
        }
    }
    // Has to come before the filter for control characters, which would swallow the backspace code
    // 0x08.
    if (b == VK_BACK) {
        if (s.caret != s.anchor)
            erase(hwnd, s, s.sel_begin(), s.sel_end());
        else if (s.caret > 0)
            erase(hwnd, s, previous_boundary(s.text, s.caret), s.caret);
        return;
    }
    if (b < 0x20 || b == 0x7F) return;
    if (IsDBCSLeadByte(b)) {
        s.lead = b;
        return;
    }
    char c = static_cast<char>(b);
    if (replace_selection(hwnd, s, std::string_view(&c, 1))) changed(hwnd);
}

void move_caret(HWND hwnd, EditState& s, size_t to, bool extend) {
    s.caret = to;
    // Leaving the anchor where it is stretches the selection from there to the new caret.
    if (!extend) s.anchor = to;
    redraw(hwnd);
}

LRESULT on_keydown(HWND hwnd, EditState& s, WPARAM vk) {
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool sel = s.caret != s.anchor;
    // In one line, Up and Down move as Left and Right do.
    switch (vk) {
    case VK_UP:
    case VK_LEFT:
        // Without Shift, an existing selection collapses to its edge and the caret goes no
        // further: with bytes 2 to 5 selected, Left goes to 2 and Right to 5.
        move_caret(hwnd, s, (sel && !shift) ? s.sel_begin() : previous_boundary(s.text, s.caret), shift);
        break;
    case VK_DOWN:
    case VK_RIGHT:
        move_caret(hwnd, s, (sel && !shift) ? s.sel_end() : next_boundary(s.text, s.caret), shift);
        break;
    case VK_HOME: move_caret(hwnd, s, 0, shift); break;
    case VK_END: move_caret(hwnd, s, s.text.size(), shift); break;
    case VK_DELETE:
        if (sel)
            erase(hwnd, s, s.sel_begin(), s.sel_end());
        else if (s.caret < s.text.size())
            erase(hwnd, s, s.caret, next_boundary(s.text, s.caret));
        break;
    // Returns without touching s.lead, so other key presses do not disturb a character that is
    // half typed.
    default: return 0;
    }
    // Once the caret has moved or text was deleted, a trail byte still to come must not be joined
    // to the old lead byte at the new place.
    s.lead = 0;
    return 0;
}

// The byte limit is not applied here; it restrains only typing, in replace_selection.
LRESULT on_settext(HWND hwnd, EditState& s, LPCSTR text) {
    const std::string_view t = text ? text : "";
    // Assigning in place keeps the buffer, so no old text is freed unwiped.
    s.text.assign(t.substr(0, snap(t, t.size())));
    s.caret = s.anchor = 0;
    s.lead = 0;
    s.scroll = 0;
    changed(hwnd);
    return TRUE;
}

LRESULT on_gettext(const EditState& s, WPARAM size, LPSTR buffer) {
    if (!buffer || size == 0) return 0;
    // One byte of the buffer is kept for the closing zero. With size 5 at most 4 bytes are copied,
    // or 3 if a pair starts at offset 3. The count returned leaves out the zero.
    size_t n = snap(s.text, std::min<size_t>(s.text.size(), size - 1u));
    std::memcpy(buffer, s.text.data(), n);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

// Ends past the text mean its end; -1 as the end selects it all.
LRESULT on_setsel(HWND hwnd, EditState& s, LPARAM lp) {
    // The words are read as signed, so 0xFFFF becomes -1. A start of 0 with an end of -1 puts the
    // anchor at 0 and the caret at the end of the text.
    int b = static_cast<int16_t>(LOWORD(lp)), e = static_cast<int16_t>(HIWORD(lp));
    size_t size = s.text.size();
    size_t sb = b < 0 ? size : snap(s.text, static_cast<size_t>(b));
    size_t se = e < 0 ? size : snap(s.text, static_cast<size_t>(e));
    s.anchor = sb;
    s.caret = se;
    redraw(hwnd);
    return 0;
}

void on_focus(HWND hwnd, EditState& s, bool gained) {
    s.focused = gained;
    s.lead = 0;
    redraw(hwnd);
    if (gained) dialog::focus_changed(hwnd);
    // The window may have been destroyed during the call before, so it is checked again before the
    // parent is told.
    if (IsWindow(hwnd)) notify_parent(hwnd, gained ? EN_SETFOCUS : EN_KILLFOCUS);
}

LRESULT on_paint(HWND hwnd, EditState& s) {
    look::Painting painting(hwnd);
    if (HDC dc = painting.dc()) paint_edit(hwnd, dc, s);
    return 0;
}

LRESULT on_button_down(HWND hwnd, EditState& s, LPARAM lp) {
    // Moving the focus runs on_focus, and with it the parent's handlers, before SetFocus returns.
    // The state is therefore looked up again before the caret is placed.
    SetFocus(hwnd);
    auto still = edit_state(hwnd);
    if (!still) return 0;
    move_caret(hwnd, s, edit_hit(s, static_cast<int16_t>(LOWORD(lp))), GetKeyState(VK_SHIFT) < 0);
    return 0;
}

} // namespace

LRESULT edit_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The state is created with the first message that needs it; any message arriving earlier
    // finds none and gets the default handling.
    if (msg == WM_NCCREATE) {
        make_state<EditState>(hwnd);
        Window* w = find(hwnd);
        if (auto s = edit_state(hwnd); s && w) {
            if (w->style & ES_PASSWORD) {
                s->password = '*';
                // Room for a whole password, so typing never leaves a moved copy behind.
                s->text.reserve(64);
            }
            s->text.assign(w->text, 0, snap(w->text, w->text.size()));
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    auto s = edit_state(hwnd);
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    // The text lives in EditState, so setting, getting and measuring it are answered here and do
    // not reach DefWindowProc.
    case WM_SETTEXT: return on_settext(hwnd, *s, reinterpret_cast<LPCSTR>(lParam));
    case WM_GETTEXT: return on_gettext(*s, wParam, reinterpret_cast<LPSTR>(lParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s->text.size());
    case WM_SETFONT:
        s->font = wParam;
        if (lParam) redraw(hwnd);
        return 0;
    case WM_GETFONT: return s->font;
    // Tells the dialog manager to leave characters and arrow keys to the edit, and that it
    // understands EM_SETSEL.
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_CHAR: on_char(hwnd, *s, static_cast<BYTE>(wParam)); return 0;
    case WM_KEYDOWN: return on_keydown(hwnd, *s, wParam);
    case WM_SETFOCUS: on_focus(hwnd, *s, true); return 0;
    case WM_KILLFOCUS: on_focus(hwnd, *s, false); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return on_button_down(hwnd, *s, lParam);
    case WM_ENABLE: redraw(hwnd); return 0;
    // Claims the background as erased, since paint_edit fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return on_paint(hwnd, *s);
    // Zero restores the default limit. Text already longer than the new limit is not cut.
    case EM_LIMITTEXT: s->limit = wParam ? wParam : kDefaultEditLimit; return 0;
    // Start in the low word and end in the high word, whichever end the caret is at.
    case EM_GETSEL: return MAKELONG(s->sel_begin(), s->sel_end());
    case EM_SETSEL: return on_setsel(hwnd, *s, lParam);
    case EM_SETPASSWORDCHAR:
        s->password = static_cast<char>(wParam);
        redraw(hwnd);
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace pelorin::user::controls
