/*
 * Draws simple shapes and marked labels through GDI, and measures text with the font engine. A
 * label is parsed before it is used: parse_label takes out the marks and keeps the mnemonic letter
 * with its byte offset, from which draw_label_text places the underline and is_mnemonic judges a
 * typed key. Text is Shift_JIS, so the parser steps through it by char_length to keep double-byte
 * pairs whole.
 */
#include "platform/user/look.h"

#include <memory>

#include "platform/gdi/dc.h"
#include "platform/gdi/fonts.h"
#include "platform/text/font.h"
#include "platform/user/window.h"

namespace pelorin::user::look {

namespace {

RECT to_api(const Rect& r) {
    // The API's RECT has 16-bit fields, so coordinates must lie within -32768..32767 to survive
    // the cast.
    return RECT{static_cast<int16_t>(r.left), static_cast<int16_t>(r.top), static_cast<int16_t>(r.right),
                static_cast<int16_t>(r.bottom)};
}

const text::Font& system_font() {
    // Opened on first use and held by the static pointer, so the reference handed out stays valid
    // between calls.
    static std::shared_ptr<text::Font> f = text::open_font("", 16);
    return *f;
}

} // namespace

void fill(HDC dc, const Rect& r, COLORREF color) {
    if (r.empty()) return;
    HBRUSH b = CreateSolidBrush(color);
    RECT rr = to_api(r);
    FillRect(dc, &rr, b);
    DeleteObject(b);
}

void frame(HDC dc, const Rect& r, COLORREF color) {
    if (r.empty()) return;
    HBRUSH b = CreateSolidBrush(color);
    RECT rr = to_api(r);
    FrameRect(dc, &rr, b);
    DeleteObject(b);
}

void dotted_frame(HDC dc, const Rect& r, COLORREF color) {
    if (r.empty()) return;
    // right and bottom are exclusive, hence the -1: for {0, 0, 5, 4} this dots x = 0, 2, 4 in rows
    // 0 and 3.
    for (int x = r.left; x < r.right; x += 2) {
        SetPixel(dc, static_cast<int16_t>(x), static_cast<int16_t>(r.top), color);
        SetPixel(dc, static_cast<int16_t>(x), static_cast<int16_t>(r.bottom - 1), color);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        SetPixel(dc, static_cast<int16_t>(r.left), static_cast<int16_t>(y), color);
        SetPixel(dc, static_cast<int16_t>(r.right - 1), static_cast<int16_t>(y), color);
    }
}

const text::Font& font_of(HFONT font) {
    const text::Font* f = font ? gdi::engine_font(font) : nullptr;
    return f ? *f : system_font();
}

int text_width(HFONT font, std::string_view sjis) { return text::text_width(font_of(font), sjis); }
int line_height(HFONT font) { return text::metrics(font_of(font)).height; }
int ascent(HFONT font) { return text::metrics(font_of(font)).ascent; }
int average_width(HFONT font) { return text::metrics(font_of(font)).avg_char_width; }

size_t char_length(std::string_view s, size_t i) {
    if (i >= s.size()) return 0;
    // A lead byte that ends the string counts as one byte, so a caller stepping by this length
    // does not run past the end.
    if (IsDBCSLeadByte(static_cast<BYTE>(s[i])) && i + 1 < s.size()) return 2;
    return 1;
}

char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

Label parse_label(std::string_view text) {
    Label label;
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '\x1e') {
            ++i;
            if (i < text.size() && label.mnemonic == 0 && char_length(text, i) == 1) {
                label.underline = static_cast<int>(label.shown.size());
                label.mnemonic = upper_ascii(text[i]);
            }
            // The letter is not consumed here; the next pass appends it, at the offset just noted.
            // "A", 0x1E, "b" gives shown "Ab", underline 1, mnemonic 'B'.
            continue;
        }
        if (c == '\x1f') {
            ++i;
            if (i < text.size() && label.kana == 0 && is_half_width_kana(text[i])) label.kana = text[i];
            // Whatever character follows the mark is dropped, kana or not; after a trailing mark
            // the length is 0 and the loop ends.
            i += char_length(text, i);
            continue;
        }
        size_t n = char_length(text, i);
        label.shown.append(text.substr(i, n));
        i += n;
    }
    return label;
}

char mnemonic_of(std::string_view text) { return parse_label(text).mnemonic; }

bool is_half_width_kana(char c) {
    // char may be signed, which would make these bytes negative and fail both comparisons.
    const auto b = static_cast<uint8_t>(c);
    return b >= 0xA6 && b <= 0xDF;
}

bool is_mnemonic(const Label& label, char typed) {
    if (is_half_width_kana(typed)) return label.kana == typed;
    return label.mnemonic != 0 && label.mnemonic == upper_ascii(typed);
}

void draw_label_text(HDC dc, HFONT font, const Label& label, size_t begin, size_t end, int x, int y,
                     COLORREF ink) {
    // begin and end are byte offsets and must not split a double-byte pair.
    end = std::min(end, label.shown.size());
    if (begin >= end) return;
    HGDIOBJ old = font ? SelectObject(dc, font) : 0;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    std::string_view s(label.shown);
    TextOut(dc, static_cast<int16_t>(x), static_cast<int16_t>(y), s.data() + begin,
            static_cast<int16_t>(end - begin));
    // The underline starts after the width of the bytes from begin up to the letter, so a label
    // drawn in pieces still has it in the right place.
    if (label.underline >= 0 && static_cast<size_t>(label.underline) >= begin &&
        static_cast<size_t>(label.underline) < end) {
        size_t u = static_cast<size_t>(label.underline);
        int ux = x + text_width(font, s.substr(begin, u - begin));
        int uw = text_width(font, s.substr(u, char_length(s, u)));
        int uy = y + ascent(font) + 1;
        fill(dc, {ux, uy, ux + uw, uy + 1}, ink);
    }
    if (old) SelectObject(dc, old);
}

HDC open_frame_dc(HWND hwnd) {
    Window* w = find(hwnd);
    if (!w) return 0;
    if (!w->is_child()) return GetWindowDC(hwnd);
    Window* parent = find(w->parent);
    Window* root = root_of(w);
    if (!parent || !root || !root->toplevel) return 0;
    Point po = client_origin_in_surface(parent);
    // A child's rect is relative to its parent's client area: client origin (10, 30) and a child
    // at (5, 7) give (15, 37).
    Point o{po.x + w->rect.left, po.y + w->rect.top};
    Rect clip = Rect{o.x, o.y, o.x + w->rect.width(), o.y + w->rect.height()}.intersect(
        client_clip_in_surface(parent));
    return gdi::open_window_dc(&root->toplevel->surface(), o, clip);
}

} // namespace pelorin::user::look
