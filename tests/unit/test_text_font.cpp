// Fonts: face choice, metrics, and drawing Shift_JIS text into surfaces.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "platform/core/surface.h"
#include "platform/text/face_match.h"
#include "platform/text/font.h"
#include "tests/support/param_names.h"

namespace pelorin::text {
namespace {

// Checks which font file a face name leads to, what metrics an opened font reports, and what
// drawing Shift_JIS text leaves on a surface. The name and metric tests call choose_face,
// open_font and metrics directly. The drawing tests share a fixture that draws onto a freshly
// filled surface and reads the pixels back, and they run once for each pixel format listed at the
// end. Most of them compare two drawings or check bounds, so no reference images are needed.
const char kGothic[] = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e"; // ＭＳ ゴシック
const char kKanji[] = "\x93\xae\x8d\xec\x92\x86";                           // 動作中
const char kPassword[] = "\x83\x70\x83\x58\x83\x8f\x81\x5b\x83\x68";        // パスワード

// Reads the family name from the font file itself, through a FreeType library of its own. A file
// that can't be opened gives an empty string, so the comparison with an expected family then fails
// instead of crashing.
std::string family_of(const std::string& path) {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    std::string family;
    if (FT_Init_FreeType(&lib) == 0) {
        if (FT_New_Face(lib, path.c_str(), 0, &face) == 0) {
            // FreeType may leave family_name null, and a std::string can't be built from null. The
            // name is copied here because it belongs to the face, which is freed next.
            family = face->family_name ? face->family_name : "";
            FT_Done_Face(face);
        }
        FT_Done_FreeType(lib);
    }
    return family;
}

TEST(PointsToPixels, RoundsLikeMulDiv) {
    // The pairs fit points times 4/3 rounded to the nearest: 11 gives 14.67, so 15, and 10 gives
    // 13.33, so 13. The negative pair shows that rounding mirrors around zero; adding a half and
    // cutting off would turn -14.67 into -14.
    const std::pair<int, int> cases[] = {{11, 15}, {12, 16}, {10, 13}, {8, 11},
                                         {9, 12},  {0, 0},   {7, 9},   {-11, -15}};
    for (auto [points, pixels] : cases) EXPECT_EQ(points_to_pixels(points), pixels) << points;
}

TEST(FaceChoice, WindowsGothicAndSystemFontMapToIpaGothic) {
    const FaceChoice gothic = choose_face("ＭＳ ゴシック", false);
    EXPECT_EQ(family_of(gothic.path), "IPAGothic");
    EXPECT_EQ(choose_face("", false), gothic);
    EXPECT_EQ(choose_face("MS Gothic", false), gothic);
    // An unknown face falls back to the Japanese gothic too.
    EXPECT_EQ(choose_face("No Such Face 1995", false), gothic);
}

TEST(FaceChoice, OtherNamesAreLookedUpAsGiven) {
    const FaceChoice pgothic = choose_face("IPAPGothic", false);
    EXPECT_EQ(family_of(pgothic.path), "IPAPGothic");
}

TEST(FontMetrics, GothicAtDialogSizesIsAHalfWidthCell) {
    for (int points : {11, 12}) {
        const int px = points_to_pixels(points);
        auto font = open_font(kGothic, px);
        // Stops the test here on a null font, since it is dereferenced next.
        ASSERT_TRUE(font);
        const Metrics m = metrics(*font);
        SCOPED_TRACE(px);
        EXPECT_EQ(m.height, px);
        EXPECT_EQ(m.ascent + m.descent, m.height);
        EXPECT_GT(m.ascent, 3 * m.descent);
        EXPECT_GT(m.descent, 0);
        // An odd height has no exact half: at 15 pixels an average width of 7 or 8 doubles to 14
        // or 16, and both are within the one pixel allowed.
        EXPECT_LE(std::abs(2 * m.avg_char_width - px), 1);
        EXPECT_GE(m.max_char_width, 2 * m.avg_char_width - 1);
        EXPECT_LE(m.max_char_width, px + 1);
        // Fixed pitch: every Latin character is one average width wide.
        EXPECT_EQ(text_width(*font, "OKil"), 4 * m.avg_char_width);
    }
    const Metrics m16 = metrics(*open_font(kGothic, 16));
    EXPECT_EQ(m16.ascent, 14);
    EXPECT_EQ(m16.avg_char_width, 8);
    EXPECT_EQ(m16.max_char_width, 16);
}

TEST(FontMetrics, SameRequestGivesSameFont) {
    auto a = open_font(kGothic, 16);
    // Adds a NUL that counts in the string's length, so a name passed with its terminator must
    // still find the same font. The comparisons are of pointers: the same request has to return
    // the same object.
    auto b = open_font(std::string(kGothic) + '\0', 16);
    EXPECT_EQ(a, b);
    EXPECT_EQ(open_font("", 16), a); // the system font is the same face and size
    EXPECT_NE(open_font(kGothic, 15), a);
    EXPECT_NE(open_font(kGothic, 16, true), a);
}

TEST(FontMetrics, SimulatedBoldIsOnePixelWider) {
    const Metrics regular = metrics(*open_font(kGothic, 16));
    const Metrics bold = metrics(*open_font(kGothic, 16, true));
    EXPECT_EQ(bold.height, regular.height);
    // The regular face is 8 wide at this size, so the bold one must report 9 while the height
    // stays put.
    EXPECT_EQ(bold.avg_char_width, regular.avg_char_width + 1);
}

// A surface of each format, filled with a background value, and what a
// drawing left on it.
struct FormatCase {
    Format format;
    uint32_t background;
    // Must differ from background, because ink_box tells drawn pixels from untouched ones by
    // value. Both are raw pixel values of the format.
    uint32_t ink;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in FormatCase's namespace.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << (c.format == Format::Planar16     ? "Planar16"
            : c.format == Format::Indexed256 ? "Indexed256"
                                             : "Direct");
}

class DrawText : public testing::TestWithParam<FormatCase> {
protected:
    static constexpr int kWidth = 80;
    static constexpr int kHeight = 24;

    Surface fresh() const {
        Surface s(GetParam().format, kWidth, kHeight);
        s.fill(s.bounds(), GetParam().background);
        return s;
    }
    // The default origin (3, 2) is the one that the bounds in the tests below are written against;
    // change them together.
    Surface drawn(std::string_view text, const Rect& clip, int x = 3, int y = 2) const {
        Surface s = fresh();
        draw_text(*font_, text, s, clip, x, y, GetParam().ink);
        return s;
    }
    // Every pixel is background or ink; the ink pixels, as a bounding box.
    Rect ink_box(const Surface& s, int* count = nullptr) const {
        Rect box;
        int n = 0;
        for (int y = 0; y < s.height(); ++y) {
            for (int x = 0; x < s.width(); ++x) {
                const uint32_t v = s.get(x, y);
                if (v == GetParam().background) continue;
                // A third value, such as a blended edge, is reported as a failure but still
                // counted and boxed.
                EXPECT_EQ(v, GetParam().ink) << x << "," << y;
                // Right and bottom lie one past the last ink pixel: ink at (5, 7) alone gives {5,
                // 7, 6, 8}.
                box = box.unite({x, y, x + 1, y + 1});
                ++n;
            }
        }
        if (count) *count = n;
        return box;
    }
    // Loops over a's size, so b must be at least as large; the tests pass surfaces of one size.
    static bool same_pixels(const Surface& a, const Surface& b) {
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.get(x, y) != b.get(x, y)) return false;
        return true;
    }

    std::shared_ptr<Font> font_ = open_font(kGothic, 16);
    const Rect all_{0, 0, kWidth, kHeight};
};

TEST_P(DrawText, InkStaysInsideTheTextCellAndRepeatsExactly) {
    for (const char* text : {"OK", kKanji, kPassword}) {
        SCOPED_TRACE(text);
        const int width = text_width(*font_, text);
        int count = 0;
        const Rect box = ink_box(drawn(text, all_), &count);
        EXPECT_GT(count, 10);
        // Drawn extent: within [x, x + width) and the cell, reaching near its end.
        EXPECT_GE(box.left, 3);
        EXPECT_LE(box.right, 3 + width);
        // For "OK", 16 pixels wide, the ink's right edge has to fall between 16 and 19.
        EXPECT_GE(box.right, 3 + width - 3);
        EXPECT_GE(box.top, 2);
        EXPECT_LE(box.bottom, 2 + metrics(*font_).height);
        // From the glyph cache the second time: the very same pixels.
        int again = 0;
        ink_box(drawn(text, all_), &again);
        EXPECT_EQ(again, count);
        EXPECT_TRUE(same_pixels(drawn(text, all_), drawn(text, all_)));
    }
}

TEST_P(DrawText, OnlyPixelsInsideTheClipChange) {
    // The text cell starts at (3, 2) and is 16 high, so this clip cuts it on the left, at the top
    // and at the bottom.
    const Rect clip{6, 5, 21, 12};
    for (const char* text : {"OK", kKanji}) {
        SCOPED_TRACE(text);
        const Surface full = drawn(text, all_);
        const Surface clipped = drawn(text, clip);
        int inside = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t expect = clip.contains({x, y}) ? full.get(x, y) : GetParam().background;
                ASSERT_EQ(clipped.get(x, y), expect) << x << "," << y;
                inside += clip.contains({x, y}) && expect == GetParam().ink;
            }
        }
        // Without this the test would also pass if the clip happened to hold no ink at all.
        EXPECT_GT(inside, 0);
    }
}

TEST_P(DrawText, WidthIsThePenAdvance) {
    // Drawing in two pieces, the second at the first one's width, is the same
    // as drawing the whole text.
    const std::string left = "O";
    const std::string right = std::string(kKanji) + "K";
    Surface pieces = fresh();
    draw_text(*font_, left, pieces, all_, 3, 2, GetParam().ink);
    // "O" is 8 wide, so the second piece starts at 3 + 8 = 11.
    draw_text(*font_, right, pieces, all_, 3 + text_width(*font_, left), 2, GetParam().ink);
    EXPECT_TRUE(same_pixels(pieces, drawn(left + right, all_)));
    EXPECT_EQ(text_width(*font_, left + right), text_width(*font_, left) + text_width(*font_, right));
}

TEST_P(DrawText, ControlBytesTakeNoRoom) {
    // A hex escape takes in all hex digits that follow it. S and the closing bracket aren't hex
    // digits, so the escapes end where they should; a letter from A to F there would be swallowed.
    const char marked[] = "(\x1eS\x1f\xbe)";
    const char plain[] = "(S\xbe)";
    EXPECT_EQ(text_width(*font_, marked), text_width(*font_, plain));
    EXPECT_TRUE(same_pixels(drawn(marked, all_), drawn(plain, all_)));
}

TEST_P(DrawText, BytesWithoutMappingDrawBoxes) {
    // The last text needs its length given, or the NUL would end it after one byte. Its two bytes
    // together take the room of one box.
    const Metrics m = metrics(*font_);
    // An unmapped byte, and a lead byte whose trail is missing.
    for (std::string_view text :
         {std::string_view("\x80"), std::string_view("\x83"), std::string_view("\x83\x00", 2)}) {
        EXPECT_EQ(text_width(*font_, text), m.avg_char_width);
        int count = 0;
        const Rect box = ink_box(drawn(text, all_), &count);
        EXPECT_GT(count, 2 * box.height()); // at least its two sides
        EXPECT_LE(box.right, 3 + m.avg_char_width);
    }
    EXPECT_TRUE(same_pixels(drawn("\x80", all_), drawn("\xfd", all_)));
}

// The password text is five full-width characters, 80 pixels. At x = -20 the first lies wholly off
// the surface and the second is cut; at the far corner 10 columns and 8 rows are left. An empty
// clip must draw nothing.
TEST_P(DrawText, TextPartlyOffTheSurfaceIsClipped) {
    int count = 0;
    ink_box(drawn(kPassword, {-100, -100, 200, 200}, -20, -6), &count);
    EXPECT_GT(count, 0);
    ink_box(drawn(kPassword, all_, kWidth - 10, kHeight - 8), &count);
    EXPECT_GT(count, 0);
    ink_box(drawn(kPassword, {}, 3, 2), &count);
    EXPECT_EQ(count, 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, DrawText,
                         testing::Values(FormatCase{Format::Planar16, 7, 15},
                                         FormatCase{Format::Indexed256, 0, 255},
                                         FormatCase{Format::Direct, 0xFFFFFF, 0x000080}),
                         pelorin::test::NameFromPrint());

} // namespace
} // namespace pelorin::text
