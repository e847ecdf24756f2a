// The non-client area in the look of Windows 3.1: the frame, the caption bar
// with its title, and the system-menu box; and the device pixels past the
// last logical pixel of a full-screen window.
#include "platform/gdi/dc.h"
#include "platform/user/device.h"
#include "platform/user/look.h"
#include "platform/user/window.h"

namespace pelorin::user {

namespace {

// An outline width pixels thick just inside r.
void frame_lines(HDC dc, Rect r, int width, COLORREF c) {
    for (int i = 0; i < width; ++i) look::frame(dc, {r.left + i, r.top + i, r.right - i, r.bottom - i}, c);
}

void draw_caption(HDC dc, Window* w, Rect cap, bool active) {
    COLORREF bar = active ? look::kActiveCaption : look::kInactiveCaption;
    COLORREF ink = active ? look::kCaptionText : look::kInactiveCaptionText;
    look::fill(dc, cap, bar);
    look::fill(dc, {cap.left, cap.bottom - 1, cap.right, cap.bottom}, RGB(0, 0, 0));
    int text_left = cap.left;
    if (w->style & WS_SYSMENU) {
        int box = cap.height();
        Rect sys{cap.left, cap.top, cap.left + box, cap.bottom - 1};
        look::fill(dc, sys, RGB(192, 192, 192));
        look::fill(dc, {sys.right - 1, sys.top, sys.right, sys.bottom}, RGB(0, 0, 0));
        // The bar of the system-menu box.
        int y = sys.top + sys.height() / 2 - 1;
        look::fill(dc, {sys.left + 4, y + 1, sys.right - 3, y + 3}, RGB(128, 128, 128));
        look::fill(dc, {sys.left + 3, y, sys.right - 4, y + 2}, RGB(255, 255, 255));
        // While its menu is open the box shows inverted, as a pressed box does.
        if (w->menu_open)
            BitBlt(dc, static_cast<int16_t>(sys.left), static_cast<int16_t>(sys.top),
                   static_cast<int16_t>(sys.width() - 1), static_cast<int16_t>(sys.height()), 0, 0, 0,
                   DSTINVERT);
        text_left = sys.right;
    }
    // The title in the system font, 16 dots high, as the menus are drawn.
    HFONT f = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    int tw = look::text_width(f, w->text);
    int th = look::line_height(f);
    int x = text_left + std::max(2, (cap.right - text_left - tw) / 2);
    int y = cap.top + std::max(0, (cap.height() - 1 - th) / 2);
    HGDIOBJ old = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    TextOut(dc, static_cast<int16_t>(x), static_cast<int16_t>(y), w->text.c_str(),
            static_cast<int16_t>(w->text.size()));
    SelectObject(dc, old);
}

} // namespace

void paint_frame(Window* w) {
    if (!w || w->is_child() || !w->toplevel || !w->visible) return;
    paint_leftover(w);
    Rect all{0, 0, w->rect.width(), w->rect.height()};
    // The window manager's frame stands outside the window: nothing of ours
    // may be drawn into what is all client area.
    if (w->client == all) return;
    int frame = w->client.left;
    if (frame <= 0 && !has_caption(w)) return;
    look::HeldDc held(w->hwnd, GetWindowDC(w->hwnd));
    HDC dc = held.get();
    bool active = active_window() == w->hwnd;
    if (frame >= 4) {
        // A dialog frame takes the caption's colour, as in Windows 3.1; a
        // sizing frame is the grey border.
        bool dialog_frame = !(w->style & WS_THICKFRAME);
        COLORREF band = !dialog_frame ? look::kButtonFace
                        : active      ? look::kActiveCaption
                                      : look::kInactiveCaption;
        frame_lines(dc, all, 1, RGB(0, 0, 0));
        frame_lines(dc, {1, 1, all.right - 1, all.bottom - 1}, frame - 2, band);
        frame_lines(dc, {frame - 1, frame - 1, all.right - frame + 1, all.bottom - frame + 1}, 1,
                    RGB(0, 0, 0));
    } else if (frame > 0) {
        frame_lines(dc, all, frame, RGB(0, 0, 0));
    }
    if (has_caption(w)) {
        Rect cap{frame, frame, all.right - frame, w->client.top};
        draw_caption(dc, w, cap, active);
    }
}

} // namespace pelorin::user
