#include "platform/text/font_object.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pelorin::text {
namespace {

int round_div(long long num, long long den) { return static_cast<int>((2 * num + den) / (2 * den)); }

constexpr int kMaxEvenedStroke = 2;

bool is_control(char32_t c) { return c < 0x20 || c == 0x7F; }

// The cell is exactly pixel_height tall: the face's ascender and descender
// are scaled to fill it, and split between ascent and descent as the face
// splits them. For the gothic faces this puts the em square on the cell, as
// the Windows Japanese faces have no internal leading. False when the face
// cannot be sized; else ascent is set.
bool size_to_cell(FT_Face f, int pixel_height, int& ascent) {
    if (FT_IS_SCALABLE(f)) {
        const long asc = f->ascender;
        const long desc = -static_cast<long>(f->descender);
        if (asc <= 0 || asc + desc <= 0 || f->units_per_EM == 0) return false;
        const int em =
            std::max(1, round_div(static_cast<long long>(pixel_height) * f->units_per_EM, asc + desc));
        if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(em)) != 0) return false;
        ascent =
            std::clamp(round_div(static_cast<long long>(pixel_height) * asc, asc + desc), 0, pixel_height);
        return true;
    }
    if (f->num_fixed_sizes <= 0) return false;
    int best = 0;
    for (int i = 1; i < f->num_fixed_sizes; ++i)
        if (std::abs(f->available_sizes[i].height - pixel_height) <
            std::abs(f->available_sizes[best].height - pixel_height))
            best = i;
    if (FT_Select_Size(f, best) != 0) return false;
    ascent = std::clamp(static_cast<int>((f->size->metrics.ascender + 63) >> 6), 0, pixel_height);
    return true;
}

// Said once per run: a character that no installed font has shows as a box.
void warn_missing_glyph(char32_t c) {
    static bool warned = false;
    if (warned) return;
    warned = true;
    std::fprintf(stderr,
                 "pelorin: no installed font has the character U+%04X; it shows as a box "
                 "(and so does any other that no font has)\n",
                 static_cast<unsigned>(c));
}

} // namespace

Font::Font(const FaceChoice& choice, int pixel_height, bool bold, int scale, int base_stroke)
    : choice_(choice), bold_(bold), pixel_height_(pixel_height), face_(open_face(choice.path, choice.index)),
      scale_(std::max(1, scale)), base_stroke_(base_stroke), embolden_(bold && !choice.bold_face),
      weight_(weight_for(embolden_)) {
    if (face_ && !size_to_cell(face_.get(), pixel_height, metrics_.ascent)) face_.reset();
    metrics_.height = pixel_height;
    if (face_) metrics_.descent = pixel_height - metrics_.ascent;
    if (!face_) {
        metrics_.descent = pixel_height / 8;
        metrics_.ascent = pixel_height - metrics_.descent;
    }
    measure_widths(pixel_height);
    narrow_box_ = box_glyph(metrics_.avg_char_width, metrics_.ascent);
    wide_box_ = box_glyph(2 * metrics_.avg_char_width, metrics_.ascent);
}

// A face whose printable ASCII all has one advance is fixed-pitch, and its
// average width is that half-width advance (8 for the 16-pixel gothic), as
// the Windows Japanese fixed-pitch faces report it. A proportional face
// averages its Latin letters. The maximum is the face's widest advance.
void Font::measure_widths(int pixel_height) {
    int first = -1;
    bool fixed = true;
    int widest = 0;
    for (char32_t c = 0x21; c < 0x7F; ++c) {
        const Glyph* g = rendered(c);
        if (!g) continue;
        if (first < 0) first = g->advance;
        fixed = fixed && g->advance == first;
        widest = std::max(widest, g->advance);
    }
    int avg = (pixel_height + 1) / 2;
    if (first > 0 && fixed) {
        avg = first;
    } else if (first > 0) {
        long long sum = 0;
        int count = 0;
        for (char32_t c : std::u32string_view(U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) {
            if (const Glyph* g = rendered(c)) {
                sum += g->advance;
                ++count;
            }
        }
        if (count > 0) avg = std::max(1, round_div(sum, count));
    }
    metrics_.avg_char_width = std::max(1, avg);
    int max_width = 2 * metrics_.avg_char_width;
    if (face_) {
        FT_Face f = face_.get();
        const long scaled = FT_IS_SCALABLE(f) ? FT_MulFix(f->max_advance_width, f->size->metrics.x_scale)
                                              : f->size->metrics.max_advance;
        max_width = static_cast<int>((scaled + 32) >> 6) + weight_.overstrike;
    }
    metrics_.max_char_width = std::max({max_width, widest, metrics_.avg_char_width});
}

Weight Font::weight_for(bool embolden) const {
    Weight w;
    // Thin text is where the rounding of the strokes at each size shows: a
    // one-pixel stroke becomes two or three at twice the size. Heavier
    // strokes keep their proportion as the face renders them.
    if (scale_ > 1 && base_stroke_ > 0 && base_stroke_ <= kMaxEvenedStroke) w.stroke = scale_ * base_stroke_;
    if (embolden) w.overstrike = scale_;
    return w;
}

int Font::upright_stroke() const {
    if (!face_) return 1;
    for (char32_t c : {U'\u53E3', U'H'}) {
        const FT_UInt index = FT_Get_Char_Index(face_.get(), c);
        if (index == 0) continue;
        if (auto g = render_glyph(face_.get(), index, metrics_.ascent, Weight{}))
            if (int w = upright_stroke_width(*g)) return w;
    }
    return 1;
}

const Glyph* Font::rendered(char32_t code) const {
    if (auto it = glyphs_.find(code); it != glyphs_.end()) return &it->second;
    if (!face_) return nullptr;
    const FT_UInt index = FT_Get_Char_Index(face_.get(), code);
    if (index == 0) return nullptr;
    auto g = render_glyph(face_.get(), index, metrics_.ascent, weight_);
    if (!g) return nullptr;
    return &glyphs_.emplace(code, std::move(*g)).first->second;
}

// The character from the first other face that has it, drawn on this
// font's cell: sized to the same height, on this face's baseline.
const Glyph* Font::from_fallback(char32_t code) const {
    const std::optional<FaceChoice> other = fallback_face(choice_, bold_, code);
    if (!other) return nullptr;
    Fallback* f = nullptr;
    for (Fallback& k : fallbacks_)
        if (k.choice == *other) f = &k;
    if (!f) {
        Fallback k{*other, open_face(other->path, other->index), weight_for(bold_ && !other->bold_face)};
        int ascent = 0;
        if (k.face && !size_to_cell(k.face.get(), pixel_height_, ascent)) k.face.reset();
        fallbacks_.push_back(std::move(k));
        f = &fallbacks_.back();
    }
    if (!f->face) return nullptr;
    const FT_UInt index = FT_Get_Char_Index(f->face.get(), code);
    if (index == 0) return nullptr;
    auto g = render_glyph(f->face.get(), index, metrics_.ascent, f->weight);
    if (!g) return nullptr;
    return &glyphs_.emplace(code, std::move(*g)).first->second;
}

const Glyph& Font::glyph(const SjisUnit& unit) const {
    if (!unit.valid()) return box(unit.bytes);
    if (is_control(unit.code)) return blank_;
    if (const Glyph* g = rendered(unit.code)) return *g;
    if (const Glyph* g = face_ ? from_fallback(unit.code) : nullptr) return *g;
    if (face_) warn_missing_glyph(unit.code);
    // Remember the miss too, so a missing glyph is looked up only once.
    return glyphs_.emplace(unit.code, box(unit.bytes)).first->second;
}

} // namespace pelorin::text
