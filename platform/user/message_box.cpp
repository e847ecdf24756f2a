// Message boxes: an icon, the text in lines, and an OK button, centred over
// the screen and run modally.
#include <algorithm>

#include "platform/core/api_guard.h"
#include "platform/core/runtime.h"
#include "platform/gdi/display.h"
#include "platform/text/font.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/wrap.h"
#include "platform/user/dialog.h"
#include "platform/user/look.h"

using namespace pelorin;
using namespace pelorin::user;

namespace {

// Used around every part of the box and between the icon and the text; the bottom edge alone takes
// three quarters of it, 12 pixels.
constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kCaptionRoom = 48; // the system-menu box and some air around the title
// Shared by the icon and the text controls. add() passes it through WORD, so it arrives as 0xFFFF.
constexpr int16_t kTextId = -1;
// エラー: the caption Windows gives a box that names none.
constexpr char kDefaultCaption[] = "\x83G\x83\x89\x81[";

BOOL message_box_proc(HWND box, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
        // An OK box answers OK however it is closed.
        if (wParam == IDOK || wParam == IDCANCEL) {
            EndDialog(box, IDOK);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

// Only the icon bits of type count, so button flags do not disturb the choice. 0 means no icon,
// and lay_out then leaves no room for one.
HICON icon_for(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return LoadIcon(0, IDI_HAND);
    case MB_ICONQUESTION: return LoadIcon(0, IDI_QUESTION);
    case MB_ICONEXCLAMATION: return LoadIcon(0, IDI_EXCLAMATION);
    case MB_ICONASTERISK: return LoadIcon(0, IDI_ASTERISK);
    default: return 0;
    }
}

struct Layout {
    Rect icon, text, button;
    Size client;
};

Layout lay_out(HFONT font, std::string_view text, std::string_view caption, bool has_icon) {
    const text::Font& f = look::font_of(font);
    auto measure = [&f](std::string_view s) { return text::text_width(f, s); };
    Size screen = gdi::display().size();
    int lh = look::line_height(font), aw = look::average_width(font);
    int text_x = kMargin + (has_icon ? kIconSize + kMargin : 0);
    // On a very narrow screen the subtraction could go to zero or below; one average character is
    // the least width to wrap to.
    int widest = std::max(aw, screen.width * 5 / 8 - text_x - kMargin);
    int text_w = 0, lines = 0;
    for (const controls::Line& l : controls::wrap_text(text, widest, measure)) {
        text_w = std::max(text_w, measure(text.substr(l.begin, l.end - l.begin)));
        ++lines;
    }
    // Empty text still takes the height of one line.
    int text_h = std::max(1, lines) * lh;
    int content_h = std::max(text_h, has_icon ? kIconSize : 0);
    int text_y = kMargin + (content_h - text_h) / 2;
    int bw = aw * 9, bh = lh + lh / 2;
    int by = kMargin + content_h + kMargin;
    // The widest of three needs wins: the text, the button with its margins, or the title.
    int cw = std::max({text_x + text_w + kMargin, bw + 2 * kMargin, measure(caption) + kCaptionRoom});
    Layout out;
    out.icon = {kMargin, kMargin + (content_h - kIconSize) / 2, kMargin + kIconSize,
                kMargin + (content_h - kIconSize) / 2 + kIconSize};
    // As wide as the text was wrapped to, so that the control breaks it the
    // same way; the box shows only what the lines take.
    out.text = {text_x, text_y, text_x + std::max(widest, text_w + 1), text_y + text_h};
    out.button = {(cw - bw) / 2, by, (cw - bw) / 2 + bw, by + bh};
    out.client = {cw, by + bh + kMargin * 3 / 4};
    return out;
}

// Makes one visible child control and gives it the font; 0 when the window could not be created. A
// child has no menu, so its id travels in that parameter.
HWND add(HWND box, const char* cls, LPCSTR text, DWORD style, const Rect& r, int16_t id, HFONT font) {
    HWND c = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, static_cast<int16_t>(r.left),
                            static_cast<int16_t>(r.top), static_cast<int16_t>(r.width()),
                            static_cast<int16_t>(r.height()), box, static_cast<HMENU>(static_cast<WORD>(id)),
                            0, nullptr);
    if (c && font) SendMessage(c, WM_SETFONT, font, FALSE);
    return c;
}

// The box's window, centred on the screen, with its controls; 0 on failure.
HWND make_box(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    dialog::register_classes();
    // The wrapper holds the font until release() hands the handle to the dialog state. The
    // negative height asks for characters of 16 pixels, not a line cell of 16.
    look::OwnedObject font(CreateFont(-16, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, ""));
    HICON icon = icon_for(type);
    Layout l = lay_out(font.get(), text, caption, icon != 0);
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    // Measures the frame on a trial window of 1000 by 1000. If its client area were 4, 24 to 996,
    // 996, the box would be 8 wider and 28 higher than its client area.
    Rect inset = client_area_for(style, WS_EX_DLGMODALFRAME, {1000, 1000});
    int w = l.client.width + inset.left + (1000 - inset.right);
    int h = l.client.height + inset.top + (1000 - inset.bottom);
    Size screen = gdi::display().size();
    HWND box = CreateWindowEx(WS_EX_DLGMODALFRAME, dialog::kDialogClass, caption, style,
                              static_cast<int16_t>((screen.width - w) / 2),
                              static_cast<int16_t>((screen.height - h) / 2), static_cast<int16_t>(w),
                              static_cast<int16_t>(h), owner, 0, 0, nullptr);
    Window* bw = find(box);
    if (!bw) return 0;
    // The window exists from here on, so each way out that fails has to destroy it first.
    try {
        auto s = std::make_shared<dialog::DialogState>();
        s->proc = message_box_proc;
        s->default_id = IDOK;
        bw->dialog = s;
        s->font = font.release();
        // A missing icon control is tolerated; without the text or the button the box is given up.
        HWND shown_icon = icon ? add(box, controls::kStaticClass, "", SS_ICON, l.icon, kTextId, s->font) : 0;
        if (shown_icon) SendMessage(shown_icon, STM_SETICON, icon, 0);
        bool ok = add(box, controls::kStaticClass, text, SS_LEFT | SS_NOPREFIX, l.text, kTextId, s->font) &&
                  add(box, controls::kButtonClass, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, l.button,
                      IDOK, s->font);
        if (!ok) {
            DestroyWindow(box);
            return 0;
        }
    } catch (...) {
        DestroyWindow(box);
        throw;
    }
    return box;
}

} // namespace

int16_t MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) try {
    if (!current_backend()) return 0;
    Window* o = find(owner);
    // Any child given as owner is replaced by its top-level window; an unknown handle becomes no
    // owner.
    HWND root = o ? root_of(o)->hwnd : 0;
    HWND box = make_box(root, text ? text : "", caption ? caption : kDefaultCaption, type);
    if (!box) return 0;
    MessageBeep(type & MB_ICONMASK);
    try {
        // The controls must all be in place before the dialog is initialised, and that comes
        // before the modal loop.
        dialog::initialise(box, 0);
    } catch (...) {
        DestroyWindow(box);
        throw;
    }
    return dialog::run_modal(box, root, MSGF_MESSAGEBOX);
}
PELORIN_API_CATCH(0)
