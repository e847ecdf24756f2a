#include "platform/text/font.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include "platform/text/face_match.h"
#include "platform/text/font_object.h"
#include "platform/text/sjis.h"

namespace pelorin::text {
namespace {

constexpr int kDefaultPixelHeight = 16;
constexpr int kMaxPixelHeight = 512;

int usable_height(int pixel_height) {
    if (pixel_height == 0) return kDefaultPixelHeight;
    // Windows reads a negative height as the character height; the cell of
    // the gothic faces is the same.
    return std::clamp(std::abs(pixel_height), 1, kMaxPixelHeight);
}

// Fonts live for the whole run: dialogs create and delete their fonts again
// and again, and should not reopen and re-render the face each time.
std::shared_ptr<Font> cached_font(const FaceChoice& choice, int height, bool bold, int scale = 1,
                                  int base_stroke = 0) {
    using Key = std::tuple<std::string, int, int, bool, int, int>;
    static std::map<Key, std::shared_ptr<Font>> fonts;
    Key key{choice.path, choice.index, height, bold, scale, base_stroke};
    auto it = fonts.find(key);
    if (it == fonts.end())
        it = fonts.emplace(key, std::make_shared<Font>(choice, height, bold, scale, base_stroke)).first;
    return it->second;
}

// Sets the glyph's ink inside area; returns the part of area it covered.
Rect blit(const Glyph& g, int x, int y, const Rect& area, Surface& surface, uint32_t pixel) {
    const Rect box = Rect{x, y, x + g.width, y + g.height}.intersect(area);
    for (int py = box.top; py < box.bottom; ++py)
        for (int px = box.left; px < box.right; ++px)
            if (g.at(px - x, py - y)) surface.set(px, py, pixel);
    return box;
}

} // namespace

std::shared_ptr<Font> open_font(std::string_view face_sjis, int pixel_height, bool bold, int scale) {
    // A face name from a template may carry its terminator.
    face_sjis = face_sjis.substr(0, face_sjis.find('\0'));
    const FaceChoice choice = choose_face(sjis_to_utf8(face_sjis), bold);
    const int height = usable_height(pixel_height);
    if (scale <= 1) return cached_font(choice, height, bold);
    // Strokes at the scale are as many times as wide as the logical font's.
    const int base_stroke = cached_font(choice, height, false)->upright_stroke();
    return cached_font(choice, height * scale, bold, scale, base_stroke);
}

int points_to_pixels(int points) {
    // MulDiv(points, 96, 72): rounded to nearest, halves away from zero.
    const long long n = static_cast<long long>(points) * 96;
    const long long r = (std::llabs(n) + 36) / 72;
    return static_cast<int>(n < 0 ? -r : r);
}

Metrics metrics(const Font& font) { return font.metrics(); }

int text_width(const Font& font, std::string_view sjis) {
    int width = 0;
    for (size_t pos = 0; pos < sjis.size();) {
        const SjisUnit unit = decode_sjis_unit(sjis, pos);
        width += font.glyph(unit).advance;
        pos += static_cast<size_t>(unit.bytes);
    }
    return width;
}

void draw_text(const Font& font, std::string_view sjis, Surface& surface, const Rect& clip, int x, int y,
               uint32_t pixel) {
    draw_text_scaled(font, font, 1, sjis, surface, clip, x, y, pixel);
}

void draw_text_scaled(const Font& font, const Font& large, int scale, std::string_view sjis, Surface& surface,
                      const Rect& clip, int x, int y, uint32_t pixel) {
    if (!surface.valid()) return;
    const Rect area = clip.intersect(surface.bounds());
    if (area.empty()) return;
    int pen = 0;
    Rect touched;
    for (size_t pos = 0; pos < sjis.size();) {
        const SjisUnit unit = decode_sjis_unit(sjis, pos);
        const Glyph& g = large.glyph(unit);
        touched = touched.unite(blit(g, x + pen * scale + g.left, y + g.top, area, surface, pixel));
        pen += &large == &font ? g.advance : font.glyph(unit).advance;
        pos += static_cast<size_t>(unit.bytes);
    }
    if (!touched.empty()) surface.mark_dirty(touched);
}

} // namespace pelorin::text
