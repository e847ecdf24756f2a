// The button control: push buttons, check boxes, radio buttons, group boxes.
#include "platform/user/controls/button.h"

#include <algorithm>

#include "platform/user/dialog.h"
#include "platform/user/look.h"

namespace pelorin::user::controls {

namespace {

std::shared_ptr<ButtonState> button_state(HWND hwnd) { return state<ButtonState>(hwnd, button_proc); }

DWORD style_of(HWND hwnd) {
    Window* w = find(hwnd);
    return w ? w->style : 0;
}

void redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

void set_check(HWND hwnd, ButtonState& s, WPARAM value) {
    ButtonKind k = kind_of_style(style_of(hwnd));
    if (k == ButtonKind::Push || k == ButtonKind::DefPush || k == ButtonKind::GroupBox) return;
    // Two-state boxes are checked or not; a three-state box may also be grey.
    UINT v = k == ButtonKind::ThreeState ? std::min<UINT>(value, 2) : (value != 0);
    // No change, no repaint, so setting the same check repeatedly costs nothing.
    if (v == s.check) return;
    s.check = v;
    redraw(hwnd);
}

void set_style(HWND hwnd, WPARAM style, LPARAM repaint) {
    Window* w = find(hwnd);
    if (!w) return;
    // Only the low four bits, the button's kind, are replaced: 0x50010000 with style 1 becomes
    // 0x50010001.
    DWORD next = (w->style & ~0x0FUL) | (style & 0x0F);
    if (next == w->style) return;
    w->style = next;
    if (repaint) redraw(hwnd);
}

LRESULT dialog_code(HWND hwnd) {
    switch (kind_of_style(style_of(hwnd))) {
    case ButtonKind::Push: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case ButtonKind::DefPush: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case ButtonKind::Radio:
    case ButtonKind::AutoRadio: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case ButtonKind::GroupBox: return DLGC_STATIC;
    default: return DLGC_BUTTON;
    }
}

bool inside(HWND hwnd, LPARAM lp) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    // The halves are signed, since a captured mouse can be left of or above the button: 0xFFFE
    // reads as -2, which is outside.
    int x = static_cast<int16_t>(LOWORD(lp)), y = static_cast<int16_t>(HIWORD(lp));
    return x >= 0 && y >= 0 && x < rc.right && y < rc.bottom;
}

void set_pushed(HWND hwnd, ButtonState& s, bool on) {
    if (s.pushed == on) return;
    s.pushed = on;
    redraw(hwnd);
}

LRESULT on_button_down(HWND hwnd, ButtonState& s) {
    if (kind_of_style(style_of(hwnd)) == ButtonKind::GroupBox) return 0;
    SetFocus(hwnd);
    // Moving the focus runs other windows' handlers, which may destroy this button; capture must
    // not go to a dead handle.
    if (!IsWindow(hwnd)) return 0;
    // With the capture, moves and the release still arrive here when the pointer has left the
    // button.
    SetCapture(hwnd);
    s.tracking = true;
    set_pushed(hwnd, s, true);
    return 0;
}

LRESULT on_button_up(HWND hwnd, ButtonState& s, LPARAM lp) {
    if (!s.tracking) return 0;
    s.tracking = false;
    if (GetCapture() == hwnd) ReleaseCapture();
    // A release outside the button cancels the press. The button is drawn up again before click,
    // since the parent's handler may do anything, even close the window.
    bool was = s.pushed && inside(hwnd, lp);
    set_pushed(hwnd, s, false);
    if (was) click(hwnd);
    return 0;
}

LRESULT on_key(HWND hwnd, ButtonState& s, UINT msg, WPARAM vk) {
    if (vk != VK_SPACE || kind_of_style(style_of(hwnd)) == ButtonKind::GroupBox) return 0;
    if (msg == WM_KEYDOWN) {
        s.space = true;
        // Key repeat sends further WM_KEYDOWNs; set_pushed ignores those after the first.
        set_pushed(hwnd, s, true);
    } else if (s.space) {
        s.space = false;
        set_pushed(hwnd, s, false);
        click(hwnd);
    }
    return 0;
}

void on_focus(HWND hwnd, ButtonState& s, bool gained) {
    s.focused = gained;
    if (!gained) {
        // Losing the focus abandons a press without a click. The capture is released first,
        // because the test needs tracking as it was.
        if (s.tracking && GetCapture() == hwnd) ReleaseCapture();
        s.tracking = s.space = false;
        s.pushed = false;
    }
    redraw(hwnd);
    if (gained) dialog::focus_changed(hwnd);
}

LRESULT on_paint(HWND hwnd, const ButtonState& s) {
    look::Painting painting(hwnd);
    if (HDC dc = painting.dc()) paint_button(hwnd, dc, s);
    return 0;
}

} // namespace

ButtonKind kind_of_style(DWORD style) {
    switch (style & 0x0F) {
    case BS_DEFPUSHBUTTON: return ButtonKind::DefPush;
    case BS_CHECKBOX: return ButtonKind::CheckBox;
    case BS_AUTOCHECKBOX: return ButtonKind::AutoCheckBox;
    case BS_RADIOBUTTON: return ButtonKind::Radio;
    case BS_3STATE:
    // Both three-state styles become one kind, so code that must tell the automatic one apart has
    // to look at the style bits, as click does.
    case BS_AUTO3STATE: return ButtonKind::ThreeState;
    case BS_GROUPBOX: return ButtonKind::GroupBox;
    case BS_AUTORADIOBUTTON: return ButtonKind::AutoRadio;
    default: return ButtonKind::Push;
    }
}

ButtonKind button_kind(HWND hwnd) {
    Window* w = find(hwnd);
    // The procedure identifies a button: a window that uses any other one is None, whatever its
    // style bits say.
    if (!w || w->proc != button_proc) return ButtonKind::None;
    return kind_of_style(w->style);
}

bool is_push_button(HWND hwnd) {
    ButtonKind k = button_kind(hwnd);
    return k == ButtonKind::Push || k == ButtonKind::DefPush;
}

// Mouse and keyboard presses both end here. The automatic kinds change their own check before
// BN_CLICKED, so the parent reads the new state; for the other kinds the check is left alone and
// only the notice goes out.
void click(HWND hwnd) {
    auto s = button_state(hwnd);
    if (!s) return;
    DWORD style = style_of(hwnd);
    switch (style & 0x0F) {
    case BS_AUTOCHECKBOX: set_check(hwnd, *s, s->check ? 0 : 1); break;
    // Cycles 0, 1, 2 and back to 0: from 2, (2 + 1) % 3 is 0.
    case BS_AUTO3STATE: set_check(hwnd, *s, (s->check + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
        // The other automatic radio buttons of the group are cleared before this one is set, so
        // two are not left checked when the parent hears of the click.
        for (HWND other : dialog::group_of(hwnd))
            if (other != hwnd && button_kind(other) == ButtonKind::AutoRadio)
                SendMessage(other, BM_SETCHECK, 0, 0);
        set_check(hwnd, *s, 1);
        break;
    default: break;
    }
    notify_parent(hwnd, BN_CLICKED);
}

LRESULT button_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The state is made at the first creation message, so that WM_CREATE finds it and can fill in
    // the label.
    if (msg == WM_NCCREATE) {
        make_state<ButtonState>(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    // This shared pointer keeps the state alive until the message is handled, even if a handler
    // called on the way destroys the window.
    auto s = button_state(hwnd);
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        s->label = look::parse_label(cs && cs->lpszName ? cs->lpszName : "");
        return 0;
    }
    case WM_SETTEXT:
        // The default handler gets the text first; the label is a separate parsed form for drawing
        // and has to be renewed with it.
        DefWindowProc(hwnd, msg, wParam, lParam);
        s->label = look::parse_label(lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
        redraw(hwnd);
        return TRUE;
    case WM_SETFONT:
        s->font = wParam;
        if (lParam) redraw(hwnd);
        return 0;
    case WM_GETFONT: return s->font;
    case WM_GETDLGCODE: return dialog_code(hwnd);
    // Reports the background as erased without drawing, which leaves all drawing to WM_PAINT.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return on_paint(hwnd, *s);
    case WM_ENABLE: redraw(hwnd); return 0;
    case WM_SETFOCUS: on_focus(hwnd, *s, true); return 0;
    case WM_KILLFOCUS: on_focus(hwnd, *s, false); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return on_button_down(hwnd, *s);
    case WM_MOUSEMOVE:
        // Dragging off the button lets it up and dragging back presses it again, while tracking
        // stays on.
        if (s->tracking) set_pushed(hwnd, *s, inside(hwnd, lParam));
        return 0;
    case WM_LBUTTONUP: return on_button_up(hwnd, *s, lParam);
    case WM_KEYDOWN:
    case WM_KEYUP: return on_key(hwnd, *s, msg, wParam);
    case WM_CHAR: return 0;
    case BM_GETCHECK: return s->check;
    case BM_SETCHECK: set_check(hwnd, *s, wParam); return 0;
    // The check takes the low two bits, pushed adds 4 and focus 8: checked, pushed and focused is
    // 13.
    case BM_GETSTATE: return s->check | (s->pushed ? 4 : 0) | (s->focused ? 8 : 0);
    case BM_SETSTATE: set_pushed(hwnd, *s, wParam != 0); return 0;
    case BM_SETSTYLE: set_style(hwnd, wParam, lParam); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace pelorin::user::controls
