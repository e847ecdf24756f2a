// The edit control's look: a black border, white field, the text (or its
// marks) scrolled so the caret shows, the selection in the highlight colour
// and a caret while it has the focus.
#include <algorithm>

#include "platform/user/controls/edit.h"
#include "platform/user/look.h"

namespace pelorin::user::controls {

namespace {

constexpr int kMargin = 1;

int field_width(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    // The margin counts on both sides: a client width of 100 leaves 98. A very narrow control
    // gives 0, not a negative width.
    return std::max(0, rc.right - 2 * kMargin);
}

bool scrolls(HWND hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & ES_AUTOHSCROLL) != 0; }

// Keeps the caret inside the field; a field that does not scroll never moves.
void follow_caret(HWND hwnd, EditState& s, const std::string& shown) {
    if (!scrolls(hwnd)) {
        s.scroll = 0;
        return;
    }
    // Byte offsets into the text also fit the shown string, because a password is shown as one
    // mark per byte.
    int caret_x = look::text_width(s.font, std::string_view(shown).substr(0, s.caret));
    int total = look::text_width(s.font, shown);
    int width = field_width(hwnd);
    // With a width of 98 and the caret at 120, scroll becomes 120 - 98 + 1 = 23, which puts the
    // caret in the last column, 97.
    if (caret_x - s.scroll > width - 1) s.scroll = caret_x - width + 1;
    if (caret_x < s.scroll) s.scroll = caret_x;
    // Pulls the text back when it has become shorter, so no needless gap stays at the right. A
    // total of 120 in a width of 98 allows at most 23, one column of that being for the caret; a
    // total of 60 allows 0.
    s.scroll = std::max(0, std::min(s.scroll, std::max(0, total - width + 1)));
}

void draw_border(HWND hwnd) {
    Window* w = find(hwnd);
    if (!w || !(w->style & WS_BORDER)) return;
    // The border lies outside the client area, so it needs a device context for the whole window
    // and the window's own size.
    HDC dc = look::open_frame_dc(hwnd);
    if (!dc) return;
    look::frame(dc, {0, 0, w->rect.width(), w->rect.height()}, look::kWindowFrame);
    ReleaseDC(hwnd, dc);
}

void draw_run(HDC dc, const EditState& s, std::string_view run, int x, int y, COLORREF ink) {
    if (run.empty()) return;
    HGDIOBJ old = s.font ? SelectObject(dc, s.font) : 0;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    TextOut(dc, static_cast<int16_t>(x), static_cast<int16_t>(y), run.data(),
            static_cast<int16_t>(run.size()));
    if (old) SelectObject(dc, old);
}

} // namespace

int shown_width(const EditState& s, std::string_view bytes) {
    if (!s.password) return look::text_width(s.font, bytes);
    const char mark[1] = {s.password};
    // Counts bytes, so a double-byte character takes two marks: 8 bytes with a mark 6 wide give
    // 48.
    return static_cast<int>(bytes.size()) * look::text_width(s.font, std::string_view(mark, 1));
}

// The caret takes the pixel column after the last character.
bool fits_field(HWND hwnd, int width) { return width <= field_width(hwnd) - 1; }

void paint_edit(HWND hwnd, HDC dc, EditState& s) {
    draw_border(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    look::fill(dc, {0, 0, rc.right, rc.bottom}, look::kWindow);
    std::string shown = s.shown();
    // Must run before x0 is worked out, since it updates s.scroll. A scroll of 23 makes x0 = 1 -
    // 23 = -22.
    follow_caret(hwnd, s, shown);
    int lh = look::line_height(s.font);
    int x0 = kMargin - s.scroll, y = std::max(0, (rc.bottom - lh) / 2);
    bool enabled = IsWindowEnabled(hwnd);
    std::string_view view(shown);
    // The whole text is drawn in the normal colour first; with the focus, the selected part is
    // then painted over it. Without the focus neither selection nor caret is shown.
    draw_run(dc, s, view, x0, y, enabled ? look::kWindowText : look::kGrayText);
    if (!s.focused) return;
    auto x_at = [&](size_t i) { return x0 + look::text_width(s.font, view.substr(0, i)); };
    if (s.caret != s.anchor) {
        size_t b = s.sel_begin(), e = s.sel_end();
        look::fill(dc, {x_at(b), y, x_at(e), y + lh}, look::kHighlight);
        draw_run(dc, s, view.substr(b, e - b), x_at(b), y, look::kHighlightText);
        return;
    }
    int cx = x_at(s.caret);
    look::fill(dc, {cx, y, cx + 1, y + lh}, look::kWindowText);
}

size_t edit_hit(const EditState& s, int x) {
    std::string shown = s.shown();
    // Undoes the shift that paint_edit applies through x0, turning a client position into a
    // position within the text.
    int pos = x - kMargin + s.scroll;
    size_t i = 0;
    while (i < s.text.size()) {
        // Steps by the characters of the real text, as the marks of a password do not tell where
        // pairs lie.
        size_t n = look::char_length(s.text, i);
        int left = look::text_width(s.font, std::string_view(shown).substr(0, i));
        int right = look::text_width(s.font, std::string_view(shown).substr(0, i + n));
        // The middle of a character decides the side: for one from 20 to 28, position 23 falls
        // before it and 24 after it.
        if (pos < (left + right) / 2) return i;
        i += n;
    }
    return s.text.size();
}

} // namespace pelorin::user::controls
