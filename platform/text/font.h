// Fonts for drawing Shift_JIS text: fontconfig finds the face, FreeType draws
// it without anti-aliasing, iconv (CP932) turns the bytes into Unicode.
//
// Faces. "ＭＳ ゴシック" (and "MS Gothic", "System", the empty name of the
// system font) stands for IPAGothic; the other Windows Japanese faces for
// their IPA counterparts. Any other name is looked up as given. When the face
// is not there, the best Japanese gothic (then any Japanese face) that
// fontconfig offers takes its place.
//
// Metrics, as a Windows TEXTMETRIC gives them for the dialog base units:
// - height is the cell height asked for; ascent and descent split it as the
//   face splits its ascender and descender (the Japanese gothic faces have
//   no internal leading, so the cell is the em square: 14 + 2 at 16 pixels);
// - avg_char_width is the half-width advance when all printable ASCII shares
//   one advance (fixed-pitch CJK faces: 8 at 16 pixels), else the rounded
//   mean advance of the 52 Latin letters;
// - max_char_width is the widest advance of the face (the full width).
// Simulated bold (no bold file) widens every glyph and advance by one pixel.
//
// Text. Widths add up character by character (no kerning), so the width of
// a prefix is the pen position after it, and text_width always equals the
// advance that draw_text makes. Control bytes (below 0x20, among them the
// mnemonic markers 0x1E and 0x1F) draw nothing and take no room. A character
// that the face lacks (Latin letters in a face made for Japanese alone) comes
// from the first installed face that has it in fontconfig's sorted match,
// drawn on the same cell and baseline; a byte or pair without a mapping, and
// a character that no installed font has, draw a hollow box one (single
// byte) or two (double byte) average widths wide, and the first such
// character is named once on standard error.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/geometry.h"
#include "platform/core/surface.h"

namespace pelorin::text {

class Font;

struct Metrics {
    int ascent = 0;
    int descent = 0;
    int height = 0;         // ascent + descent (the cell height)
    int avg_char_width = 0; // as the dialog manager's base unit wants it
    int max_char_width = 0;
};

// Opens a face by its (Shift_JIS) name at a cell height in pixels. Never
// fails: without a usable face the font draws a box for each character, and
// the first such fallback says once on standard error what to install.
// A negative height is taken by its size, 0 as 16 pixels. The same request
// gives the same font back: fonts stay open and keep their glyphs for the run.
// Draws set the surface's dirty rectangle for the pixels they touched.
// With a scale: the same face at scale times the cell that pixel_height
// gives, for drawing at a display's device resolution.
std::shared_ptr<Font> open_font(std::string_view face_sjis, int pixel_height, bool bold = false,
                                int scale = 1);
// Height in pixels of a point size at 96 dots per inch, rounded as MulDiv
// rounds (11 points: 15 pixels, 12 points: 16).
int points_to_pixels(int points);

Metrics metrics(const Font& font);
int text_width(const Font& font, std::string_view sjis);
// Draws with the top of the cell at y; only pixels inside clip change.
void draw_text(const Font& font, std::string_view sjis, Surface& surface, const Rect& clip, int x, int y,
               uint32_t pixel);
// Draws text as `font` lays it out, `scale` times as large, with the glyphs
// of `large` (the same face at scale times the height): each character
// starts at scale times its pen position in `font`, so the text covers what
// measuring it with `font` says, scaled, and its glyphs are rendered at the
// large size rather than enlarged. x, y and clip are in the large pixels.
void draw_text_scaled(const Font& font, const Font& large, int scale, std::string_view sjis, Surface& surface,
                      const Rect& clip, int x, int y, uint32_t pixel);

// Text without a mapping becomes U+FFFD (sjis) or '?' (utf8).
std::u32string sjis_to_unicode(std::string_view sjis);
std::string sjis_to_utf8(std::string_view sjis);
std::string utf8_to_sjis(std::string_view utf8);

} // namespace pelorin::text
