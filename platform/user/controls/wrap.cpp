#include "platform/user/controls/wrap.h"

#include <algorithm>
#include <array>

#include "platform/user/look.h"

namespace pelorin::user::controls {

namespace {

using look::char_length;

// Characters that may not begin a line (Shift_JIS pairs as lead << 8 | trail).
constexpr std::array<uint16_t, 40> kNoLineStart = {
    0x8141, 0x8142, 0x8143, 0x8144, 0x8145, 0x8146, 0x8147, 0x8148, 0x8149, 0x814A,
    0x814B, 0x815B, 0x816A, 0x816C, 0x816E, 0x8170, 0x8172, 0x8174, 0x8176, 0x8178,
    0x817A, 0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82C1, 0x82E1, 0x82E3, 0x82E5,
    0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8362, 0x8383, 0x8385, 0x8387, 0x838E,
};
// Characters that may not end a line.
constexpr std::array<uint16_t, 9> kNoLineEnd = {0x8169, 0x816B, 0x816D, 0x816F, 0x8171,
                                                0x8173, 0x8175, 0x8177, 0x8179};

uint16_t code_at(std::string_view s, size_t i) {
    if (char_length(s, i) == 2)
        return static_cast<uint16_t>((static_cast<uint8_t>(s[i]) << 8) | static_cast<uint8_t>(s[i + 1]));
    return static_cast<uint8_t>(s[i]);
}

bool is_blank(uint16_t c) { return c == ' ' || c == '\t'; }
bool half_width_kana(uint16_t c) { return c >= 0xA1 && c <= 0xDF; }
bool breaks_anywhere(uint16_t c) { return c > 0xFF || half_width_kana(c); }

bool no_line_start(uint16_t c) {
    if (c < 0x80) return std::string_view(")]},.;:!?").find(static_cast<char>(c)) != std::string_view::npos;
    if (c == 0xA1 || c == 0xA3 || c == 0xA4 || c == 0xA5 || c == 0xB0 || c == 0xDE || c == 0xDF) return true;
    if (c >= 0xA7 && c <= 0xAF) return true;
    return std::find(kNoLineStart.begin(), kNoLineStart.end(), c) != kNoLineStart.end();
}

bool no_line_end(uint16_t c) {
    if (c == '(' || c == '[' || c == '{' || c == 0xA2) return true;
    return std::find(kNoLineEnd.begin(), kNoLineEnd.end(), c) != kNoLineEnd.end();
}

// Whether a line may break between the characters at prev and at cur.
bool may_break(std::string_view s, size_t prev, size_t cur) {
    uint16_t p = code_at(s, prev), c = code_at(s, cur);
    if (is_blank(c)) return false;
    if (no_line_start(c) || no_line_end(p)) return false;
    if (is_blank(p)) return true;
    return breaks_anywhere(p) || breaks_anywhere(c);
}

size_t trim_end(std::string_view s, size_t begin, size_t end) {
    while (end > begin && is_blank(static_cast<uint8_t>(s[end - 1]))) --end;
    return end;
}

size_t skip_blanks(std::string_view s, size_t i) {
    while (i < s.size() && is_blank(static_cast<uint8_t>(s[i]))) ++i;
    return i;
}

} // namespace

std::vector<Line> wrap_text(std::string_view s, int width,
                            const std::function<int(std::string_view)>& measure) {
    std::vector<Line> lines;
    size_t start = 0, i = 0, prev = std::string_view::npos, cut_at = std::string_view::npos;
    while (i < s.size()) {
        if (s[i] == '\n') {
            size_t end = (i > start && s[i - 1] == '\r') ? i - 1 : i;
            lines.push_back({start, trim_end(s, start, end)});
            start = i = i + 1;
            prev = cut_at = std::string_view::npos;
            continue;
        }
        size_t n = char_length(s, i);
        if (prev != std::string_view::npos && may_break(s, prev, i)) cut_at = i;
        if (i > start && measure(s.substr(start, i + n - start)) > width) {
            size_t cut = cut_at != std::string_view::npos ? cut_at : i;
            lines.push_back({start, trim_end(s, start, cut)});
            start = i = skip_blanks(s, cut);
            prev = cut_at = std::string_view::npos;
            continue;
        }
        prev = i;
        i += n;
    }
    if (start < s.size()) lines.push_back({start, trim_end(s, start, s.size())});
    return lines;
}

} // namespace pelorin::user::controls
