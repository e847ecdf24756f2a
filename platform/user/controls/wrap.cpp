#include "platform/user/controls/wrap.h"

#include <algorithm>
#include <array>

#include "platform/user/look.h"

namespace pelorin::user::controls {

namespace {

using look::char_length;

// Characters that may not begin a line (Shift_JIS pairs as lead << 8 | trail):
// 、。，．・：；？！゛゜ー, the closing brackets and quotes, the small kana.
constexpr std::array<uint16_t, 43> kNoLineStart = {
    0x8141, 0x8142, 0x8143, 0x8144, 0x8145, 0x8146, 0x8147, 0x8148, 0x8149, 0x814A, 0x814B,
    0x815B, 0x8166, 0x8168, 0x816A, 0x816C, 0x816E, 0x8170, 0x8172, 0x8174, 0x8176, 0x8178,
    0x817A, 0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82C1, 0x82E1, 0x82E3, 0x82E5, 0x82EC,
    0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8362, 0x8383, 0x8385, 0x8387, 0x838E,
};
// Characters that may not end a line: the opening brackets and quotes.
constexpr std::array<uint16_t, 11> kNoLineEnd = {0x8165, 0x8167, 0x8169, 0x816B, 0x816D, 0x816F,
                                                 0x8171, 0x8173, 0x8175, 0x8177, 0x8179};

uint16_t code_at(std::string_view s, size_t i) {
    if (char_length(s, i) == 2)
        return static_cast<uint16_t>((static_cast<uint8_t>(s[i]) << 8) | static_cast<uint8_t>(s[i + 1]));
    return static_cast<uint8_t>(s[i]);
}

bool is_blank(uint16_t c) { return c == ' ' || c == '\t'; }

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

struct Char {
    size_t begin = 0, end = 0;
    uint16_t code = 0;
    int width = 0;
};

std::vector<Char> chars_of(std::string_view s, const std::function<int(std::string_view)>& measure) {
    std::vector<Char> out;
    for (size_t i = 0; i < s.size();) {
        const size_t n = char_length(s, i);
        out.push_back({i, i + n, code_at(s, i), measure(s.substr(i, n))});
        i += n;
    }
    return out;
}

bool is_double(const Char& c) { return c.end - c.begin == 2; }

// Whether a line may end before chars[j] (and after chars[j - 1]): at a
// blank, or next to a double-byte character, and never against kinsoku.
bool may_break_before(const std::vector<Char>& c, size_t j) {
    const Char& p = c[j - 1];
    const Char& n = c[j];
    if (is_blank(n.code)) return false; // the blank ends the line instead
    if (no_line_start(n.code)) return false;
    if (is_blank(p.code)) {
        size_t k = j - 1;
        while (k > 0 && is_blank(c[k].code)) --k;
        return is_blank(c[k].code) || !no_line_end(c[k].code);
    }
    if (no_line_end(p.code)) return false;
    return is_double(p) || is_double(n);
}

// Trailing blanks (and a CR before a line feed) are not part of a line.
Line line_of(const std::vector<Char>& c, size_t s, size_t j) {
    size_t e = j;
    while (e > s && (is_blank(c[e - 1].code) || c[e - 1].code == '\r')) --e;
    return e == s ? Line{c[s].begin, c[s].begin} : Line{c[s].begin, c[e - 1].end};
}

} // namespace

std::vector<Line> wrap_text(std::string_view s, int width,
                            const std::function<int(std::string_view)>& measure) {
    const std::vector<Char> c = chars_of(s, measure);
    std::vector<Line> lines;
    const size_t n = c.size();
    size_t start = 0;
    while (start < n) {
        int all = 0, used = 0;
        size_t e = start;
        for (; e < n && c[e].code != '\n'; ++e) {
            all += c[e].width;
            if (!is_blank(c[e].code) && c[e].code != '\r') used = all;
            if (used > width && e > start) break;
        }
        if (e == n || c[e].code == '\n') {
            lines.push_back(line_of(c, start, e));
            start = e + 1;
            continue;
        }
        // c[e] overflows: the latest break at or before it, else a cut there.
        size_t j = e;
        while (j > start && !may_break_before(c, j)) --j;
        if (j == start) j = e;
        lines.push_back(line_of(c, start, j));
        start = j;
    }
    return lines;
}

} // namespace pelorin::user::controls
