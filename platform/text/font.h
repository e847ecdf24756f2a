// Fonts for drawing Shift_JIS text: fontconfig finds the face, FreeType draws
// it without anti-aliasing, iconv (CP932) turns the bytes into Unicode.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/geometry.h"
#include "platform/gdi/surface.h"

namespace pelorin::text {

class Font;

struct Metrics {
    int ascent = 0;
    int descent = 0;
    int height = 0;          // ascent + descent (the cell height)
    int avg_char_width = 0;  // as the dialog manager's base unit wants it
    int max_char_width = 0;
};

// Opens a face by its (Shift_JIS) name at a cell height in pixels. Never
// fails: without a usable face the font draws a box for each character, and
// the first such fallback says once on standard error what to install.
std::shared_ptr<Font> open_font(std::string_view face_sjis, int pixel_height, bool bold = false);
// Height in pixels of a point size at 96 dots per inch.
int points_to_pixels(int points);

Metrics metrics(const Font& font);
int text_width(const Font& font, std::string_view sjis);
// Draws with the top of the cell at y; only pixels inside clip change.
void draw_text(const Font& font, std::string_view sjis, gdi::Surface& surface, const Rect& clip,
               int x, int y, uint32_t pixel);

std::u32string sjis_to_unicode(std::string_view sjis);
std::string sjis_to_utf8(std::string_view sjis);

} // namespace pelorin::text
