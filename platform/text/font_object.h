// The font object behind the handle that open_font gives out: one sized
// FreeType face (or none) and the glyphs rendered from it so far.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/text/face_match.h"
#include "platform/text/font.h"
#include "platform/text/freetype.h"
#include "platform/text/glyph.h"
#include "platform/text/sjis.h"

namespace pelorin::text {

class Font {
public:
    // At a scale above 1 the font is the face drawn for a display scale
    // times a logical font whose upright strokes are base_stroke wide: every
    // stroke is scale times that, and simulated bold overstrikes by scale.
    Font(const FaceChoice& choice, int pixel_height, bool bold, int scale = 1, int base_stroke = 0);
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const Metrics& metrics() const { return metrics_; }
    bool has_face() const { return face_ != nullptr; }
    // The glyph of one character; rendered on first use, then cached.
    // Control characters are blank and take no room; a character that the
    // face lacks comes from the first installed face that has it, on the
    // same cell and baseline; one that no installed font has (or without a
    // Unicode mapping) is a box one or two cells wide.
    const Glyph& glyph(const SjisUnit& unit) const;
    // The width of the face's upright strokes at this size (those of 口, else
    // of H), before any bold; 1 when the face has neither.
    int upright_stroke() const;

private:
    // Another face, opened on first need, sized to this font's cell.
    struct Fallback {
        FaceChoice choice;
        Face face;
        Weight weight;
    };

    Weight weight_for(bool embolden) const;
    void measure_widths(int pixel_height);
    const Glyph* rendered(char32_t code) const;
    const Glyph* from_fallback(char32_t code) const;
    const Glyph& box(int bytes) const { return bytes > 1 ? wide_box_ : narrow_box_; }

    FaceChoice choice_;
    bool bold_ = false;
    int pixel_height_ = 0;
    Face face_;
    int scale_ = 1;
    int base_stroke_ = 0;
    bool embolden_ = false;
    Weight weight_;
    mutable std::vector<Fallback> fallbacks_;
    Metrics metrics_;
    Glyph narrow_box_;
    Glyph wide_box_;
    Glyph blank_;
    mutable std::unordered_map<char32_t, Glyph> glyphs_;
};

} // namespace pelorin::text
