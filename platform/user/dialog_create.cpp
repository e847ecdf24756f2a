// Dialogs from templates: the dialog font, dialog units, the window and its
// controls, and WM_INITDIALOG.
#include <algorithm>
#include <cstdlib>

#include "platform/gdi/display.h"
#include "platform/text/font.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/look.h"

namespace pelorin::user::dialog {

namespace {

// Dialog base units: the dialog font's average character width and height.
struct Units {
    int x = 8;
    int y = 16;
    // Multiplying before dividing keeps the fraction: with x = 7, 5 units give 35 / 4 = 8 pixels,
    // where dividing first would give 5.
    int dx(int v) const { return v * x / 4; }
    int dy(int v) const { return v * y / 8; }
};

// Yields 0 when the template sets no font; create_from_template then measures with handle 0 and
// add_control sends no WM_SETFONT. The negative height asks for character height, not cell height.
HFONT dialog_font(const RESDIALOG& t) {
    if (!(t.style & DS_SETFONT) || !t.faceName) return 0;
    int px = text::points_to_pixels(t.pointSize);
    return CreateFont(static_cast<int16_t>(-px), 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, t.faceName);
}

// The window rectangle around a client area of the given size at (x, y),
// kept on the screen.
Rect window_rect(DWORD style, DWORD exstyle, int x, int y, int cx, int cy) {
    // The frame is measured on a trial window of 1000 by 1000. If its client area is (4, 24)-(996,
    // 996), a 200 by 100 client needs 200 + 4 + 4 = 208 by 100 + 24 + 4 = 128.
    constexpr int kProbe = 1000;
    Rect inset = client_area_for(style, exstyle, {kProbe, kProbe});
    int w = cx + inset.left + (kProbe - inset.right);
    int h = cy + inset.top + (kProbe - inset.bottom);
    Size screen = gdi::display().size();
    // The lower bound is applied last, so a window larger than the screen starts at 0 and keeps
    // its top left corner visible.
    x = std::max(0, std::min(x, screen.width - w));
    y = std::max(0, std::min(y, screen.height - h));
    return {x, y, x + w, y + h};
}

bool add_control(HWND dialog, const RESDLGITEM& item, const Units& u, HINSTANCE instance, HFONT font) {
    HWND c = CreateWindowEx(0, item.className, item.text ? item.text : "", item.style | WS_CHILD,
                            static_cast<int16_t>(u.dx(item.x)), static_cast<int16_t>(u.dy(item.y)),
                            static_cast<int16_t>(u.dx(item.cx)), static_cast<int16_t>(u.dy(item.cy)), dialog,
                            static_cast<HMENU>(static_cast<WORD>(item.id)), instance, nullptr);
    if (!c) return false;
    if (font) SendMessage(c, WM_SETFONT, font, FALSE);
    return true;
}

} // namespace

HWND create_from_template(const RESDIALOG& t, HINSTANCE instance, HWND owner, DLGPROC proc) {
    register_classes();
    look::OwnedObject font(dialog_font(t));
    // At least 1 each, so that a failed measurement cannot collapse every control to nothing.
    Units u{std::max(1, look::average_width(font.get())), std::max(1, look::line_height(font.get()))};
    // Created hidden whatever the template says; run_modal shows it once the controls exist and
    // WM_INITDIALOG has run.
    DWORD style = static_cast<DWORD>(t.style) & ~WS_VISIBLE;
    DWORD exstyle = (t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
    Point origin;
    if (Window* o = find(owner)) origin = client_origin_on_screen(o);
    Rect r = window_rect(style, exstyle, origin.x + u.dx(t.x), origin.y + u.dy(t.y), u.dx(t.cx), u.dy(t.cy));
    HWND dlg =
        CreateWindowEx(exstyle, kDialogClass, t.caption ? t.caption : "", style, static_cast<int16_t>(r.left),
                       static_cast<int16_t>(r.top), static_cast<int16_t>(r.width()),
                       static_cast<int16_t>(r.height()), owner, 0, instance, nullptr);
    Window* w = find(dlg);
    if (!w) return 0;
    try {
        auto s = std::make_shared<DialogState>();
        s->proc = proc;
        w->dialog = s;
        // From here the dialog deletes its font when it goes.
        s->font = font.release();
        for (WORD i = 0; i < t.itemCount; ++i) {
            const RESDLGITEM& item = t.items[i];
            if (!add_control(dlg, item, u, instance, s->font)) {
                DestroyWindow(dlg);
                return 0;
            }
            // The first default push button wins. The class is compared too, because the low four
            // style bits mean something else in other classes.
            if (!s->default_id && (item.style & 0x0F) == BS_DEFPUSHBUTTON && item.className &&
                lstrcmpi(item.className, controls::kButtonClass) == 0)
                s->default_id = static_cast<WORD>(item.id);
        }
    } catch (...) {
        DestroyWindow(dlg);
        throw;
    }
    return dlg;
}

void initialise(HWND dialog, LPARAM init_param) {
    auto s = state_of(dialog);
    if (!s) return;
    HWND first = first_tab_item(dialog);
    BOOL give_focus = TRUE;
    if (s->proc) {
        ++s->in_proc;
        give_focus = s->proc(dialog, WM_INITDIALOG, first, init_param);
        --s->in_proc;
    }
    // FALSE from the procedure means it has placed the focus itself. It may also have ended or
    // destroyed the dialog, which leaves nothing to focus.
    if (!give_focus || s->ended || !IsWindow(dialog)) return;
    // The procedure may have hidden, disabled or destroyed the control chosen before it ran, so
    // the choice is made again.
    if (!can_focus(first) || !IsChild(dialog, first)) first = first_tab_item(dialog);
    if (first) set_focus_to(dialog, first);
}

} // namespace pelorin::user::dialog
