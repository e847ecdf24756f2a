// Font objects and text output through the text engine.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/core/api_guard.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/paint.h"

using namespace pelorin;
using namespace pelorin::gdi;

namespace {

constexpr int16_t kBoldWeight = 600;

const text::Font* open_engine_font(FontObject* f) {
    if (!f) return nullptr;
    // The object keeps the opened font, so later calls reuse it; the returned pointer is borrowed
    // from that shared_ptr.
    if (!f->font) f->font = text::open_font(std::string_view(f->face.data()), f->height, f->bold);
    return f->font.get();
}

// The face at the display scale times the logical font's cell height.
const text::Font* open_device_font(FontObject* f, int scale) {
    const text::Font* logical = open_engine_font(f);
    // At scale 1 the logical font serves for drawing too, and no second one is opened.
    if (!logical || scale == 1) return logical;
    // Only one device font is kept per object: going from scale 2 to 3 replaces it, so a pointer
    // obtained for the earlier scale must not be kept.
    if (!f->device_font || f->device_scale != scale) {
        f->device_font = text::open_font(std::string_view(f->face.data()), f->height, f->bold, scale);
        f->device_scale = scale;
    }
    return f->device_font.get();
}

std::string_view text_of(LPCSTR text, int16_t count) {
    // The count alone sets the length, in bytes, and no terminator is looked for; a null text or a
    // count of zero or less gives an empty view.
    if (!text || count <= 0) return {};
    return {text, static_cast<size_t>(count)};
}

} // namespace

namespace pelorin::gdi {

const text::Font* engine_font(HFONT font) { return open_engine_font(font_from(font)); }

const text::Font* dc_font(HDC hdc) {
    const Dc* dc = dc_from(hdc);
    return dc ? open_engine_font(font_from(dc->font)) : nullptr;
}

} // namespace pelorin::gdi

HFONT CreateFont(int16_t height, int16_t width, int16_t escapement, int16_t orientation, int16_t weight,
                 BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR faceName) try {
    FontObject* f = new_font();
    if (!f) return 0;
    // Negative: character height, positive: cell height, 0: the default; the
    // engine reads all three that way.
    f->height = height;
    // Weight is reduced to two states: 500 opens the regular face, 700 the bold one.
    f->bold = weight >= kBoldWeight;
    if (faceName) {
        // At most 31 bytes are taken, so the terminator written below always fits in the 32-byte
        // array.
        const size_t n = strnlen(faceName, kFaceNameSize - 1);
        std::memcpy(f->face.data(), faceName, n);
        f->face[n] = '\0';
    }
    return f->handle;
}
PELORIN_API_CATCH(0)

BOOL TextOut(HDC hdc, int16_t x, int16_t y, LPCSTR text, int16_t count) try {
    const Dc* dc = dc_from(hdc);
    if (!dc) return FALSE;
    const std::string_view s = text_of(text, count);
    const Target t = target_of(*dc);
    // Having nowhere to draw or nothing to draw counts as success, and no font is opened for it.
    if (!t.surface || s.empty()) return TRUE;
    FontObject* object = font_from(dc->font);
    const text::Font* font = open_engine_font(object);
    const text::Font* large = open_device_font(object, t.scale);
    if (!font || !large) return FALSE;
    const Format f = t.surface->format();
    const Point at = to_surface(t, Point{x, y});
    if (dc->bk_mode == OPAQUE) {
        // The cell is measured with the logical font and then scaled, so the background agrees
        // with GetTextExtent at any scale. It is filled before the glyphs, which it would
        // otherwise cover.
        const Rect cell =
            to_surface(t, Rect{x, y, x + text::text_width(*font, s), y + text::metrics(*font).height});
        box(t, cell, pixel_for(*dc, f, dc->bk_color));
        mark_changed(t, cell);
    }
    text::draw_text_scaled(*font, *large, t.scale, s, *t.surface, t.clip, at.x, at.y,
                           pixel_for(*dc, f, dc->text_color));
    return TRUE;
}
PELORIN_API_CATCH(0)

DWORD GetTextExtent(HDC hdc, LPCSTR text, int16_t count) try {
    const text::Font* font = dc_font(hdc);
    if (!font) return 0;
    const int w = text::text_width(*font, text_of(text, count));
    const int h = text::metrics(*font).height;
    // Width goes in the low word and height in the high word. Each is capped at 32767 to stay
    // positive when read as a signed 16-bit value: a width of 40000 is returned as 32767.
    return static_cast<DWORD>(MAKELONG(std::min(w, 0x7FFF), std::min(h, 0x7FFF)));
}
PELORIN_API_CATCH(0)
