// The static control: text (wrapped), icons, rectangles and frames.
#include <algorithm>

#include "platform/text/font.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/wrap.h"
#include "platform/user/look.h"

namespace pelorin::user::controls {

namespace {

// An icon control uses the icon and the other kinds the label; take_text fills one or the other
// according to the style.
struct StaticState {
    HICON icon = 0;
    HFONT font = 0;
    look::Label label;
};

std::shared_ptr<StaticState> static_state(HWND hwnd) { return state<StaticState>(hwnd, static_proc); }

DWORD kind_of(HWND hwnd) {
    Window* w = find(hwnd);
    // The low four bits of the style select the kind, while flags such as SS_NOPREFIX lie above
    // them. A missing window yields 0, the value of SS_LEFT.
    return w ? (w->style & 0x0F) : 0;
}

void take_text(HWND hwnd, StaticState& s, LPCSTR text) {
    Window* w = find(hwnd);
    std::string_view t = text ? text : "";
    if (kind_of(hwnd) == SS_ICON) {
        // For an icon control the text is the name of an icon resource. An empty name leaves the
        // current icon in place.
        if (!t.empty()) s.icon = LoadIcon(w ? w->instance : 0, text);
        return;
    }
    // With SS_NOPREFIX an ampersand is ordinary text, so the label is taken as it stands and not
    // parsed.
    if (w && (w->style & SS_NOPREFIX))
        s.label = look::Label{std::string(t)};
    else
        s.label = look::parse_label(t);
}

void paint_text(HWND hwnd, HDC dc, const StaticState& s, const Rect& r) {
    look::fill(dc, r, look::kWindow);
    const text::Font& font = look::font_of(s.font);
    int lh = look::line_height(s.font);
    // Wrapping measures with the same font and function as the alignment below, so a line's width
    // agrees in both places.
    auto lines = wrap_text(s.label.shown, r.width(),
                           [&font](std::string_view piece) { return text::text_width(font, piece); });
    COLORREF ink = IsWindowEnabled(hwnd) ? look::kWindowText : look::kGrayText;
    DWORD align = kind_of(hwnd);
    std::string_view shown(s.label.shown);
    for (size_t i = 0; i < lines.size(); ++i) {
        int y = static_cast<int>(i) * lh;
        // A line that starts inside the area is still drawn even if it is cut off. With a height
        // of 40 and lines of 16, those at 0, 16 and 32 are drawn and the one at 48 ends the loop.
        if (y >= r.bottom) break;
        const Line& l = lines[i];
        int w = text::text_width(font, shown.substr(l.begin, l.end - l.begin));
        int x = align == SS_CENTER ? (r.width() - w) / 2 : align == SS_RIGHT ? r.width() - w : 0;
        look::draw_label_text(dc, s.font, s.label, l.begin, l.end, x, y, ink);
    }
}

void paint(HWND hwnd, HDC dc, const StaticState& s) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    Rect r{0, 0, rc.right, rc.bottom};
    switch (kind_of(hwnd)) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT: paint_text(hwnd, dc, s, r); break;
    case SS_ICON:
        look::fill(dc, r, look::kWindow);
        if (s.icon) DrawIcon(dc, 0, 0, s.icon);
        break;
    case SS_BLACKRECT: look::fill(dc, r, look::kWindowFrame); break;
    case SS_GRAYRECT: look::fill(dc, r, look::kButtonShadow); break;
    case SS_WHITERECT: look::fill(dc, r, look::kWindow); break;
    // The frame kinds draw their outline only and leave the interior as it is, unlike the
    // rectangles above.
    case SS_BLACKFRAME: look::frame(dc, r, look::kWindowFrame); break;
    case SS_GRAYFRAME: look::frame(dc, r, look::kButtonShadow); break;
    case SS_WHITEFRAME: look::frame(dc, r, look::kWindow); break;
    default: break;
    }
}

LRESULT on_paint(HWND hwnd, const StaticState& s) {
    look::Painting painting(hwnd);
    if (HDC dc = painting.dc()) paint(hwnd, dc, s);
    return 0;
}

LRESULT set_icon(HWND hwnd, StaticState& s, HICON icon) {
    // The previous icon goes back to the sender of STM_SETICON; it is not destroyed here.
    HICON old = s.icon;
    s.icon = icon;
    InvalidateRect(hwnd, nullptr, TRUE);
    return old;
}

} // namespace

LRESULT static_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Only the empty state is made here; the text or icon name follows with WM_CREATE, from the
    // creation data.
    if (msg == WM_NCCREATE) {
        make_state<StaticState>(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    auto s = static_state(hwnd);
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        take_text(hwnd, *s, cs ? cs->lpszName : nullptr);
        return 0;
    }
    case WM_SETTEXT:
        // The default handling keeps the window's own text up to date, which matters because
        // WM_GETTEXT is not handled here. take_text then derives the label or icon from the same
        // string.
        DefWindowProc(hwnd, msg, wParam, lParam);
        take_text(hwnd, *s, reinterpret_cast<LPCSTR>(lParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case WM_SETFONT:
        s->font = wParam;
        // The sender decides through lParam whether the new font shows at once or only at the next
        // paint.
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return s->font;
    case STM_SETICON: return set_icon(hwnd, *s, wParam);
    case STM_GETICON: return s->icon;
    case WM_GETDLGCODE: return DLGC_STATIC;
    // Skips the separate erase, so that the control does not flicker before paint draws its kind.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return on_paint(hwnd, *s);
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace pelorin::user::controls
