#include "platform/user/controls/wrap.h"

#include <algorithm>
#include <array>
#include <limits>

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

// What a break costs: nothing between words, more inside one; forced only
// where nothing else fits the width.
constexpr int kFree = 0;
constexpr int kNewKind = 2;      // 戻るには、|この, セーバーの|パスワード
constexpr int kIntoHiragana = 6; // 入力|して: the endings and particles of a word
constexpr int kSameKind = 8;     // スクリー|ン, パス|ワード
constexpr int kForced = 1000;    // kinsoku, or inside a Latin word
constexpr int kNever = -1;       // before a blank: the blank ends the line instead
// A line left short costs this much at the most (an empty line).
constexpr double kSlack = 8;

enum class Kind : uint8_t { Blank, Latin, Hiragana, Katakana, Kanji, HalfKana, FullAlnum, Other };

uint16_t code_at(std::string_view s, size_t i) {
    if (char_length(s, i) == 2)
        return static_cast<uint16_t>((static_cast<uint8_t>(s[i]) << 8) | static_cast<uint8_t>(s[i + 1]));
    return static_cast<uint8_t>(s[i]);
}

bool is_blank(uint16_t c) { return c == ' ' || c == '\t'; }

Kind kind_of(uint16_t c) {
    if (is_blank(c)) return Kind::Blank;
    if (c < 0x80) return Kind::Latin;
    if (c >= 0xA6 && c <= 0xDF) return Kind::HalfKana;
    if (c < 0x100) return Kind::Other;
    if (c == 0x815B || c == 0x8152 || c == 0x8153) return Kind::Katakana; // ー ヽ ヾ
    if (c == 0x8154 || c == 0x8155) return Kind::Hiragana;                // ゝ ゞ
    if (c == 0x8158 || c >= 0x889F) return Kind::Kanji;                   // 々 and the kanji rows
    if (c >= 0x824F && c <= 0x829A) return Kind::FullAlnum;
    if (c >= 0x829F && c <= 0x82F1) return Kind::Hiragana;
    if (c >= 0x8340 && c <= 0x8396) return Kind::Katakana;
    return Kind::Other;
}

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

// Punctuation that closes a phrase (not a small kana or ー, which belong to
// their word): a break after it is free, as one before an opening bracket.
bool ends_phrase(uint16_t c) {
    const Kind k = kind_of(c);
    return no_line_start(c) && (k == Kind::Latin || k == Kind::Other);
}

int break_cost(uint16_t p, uint16_t c) {
    if (is_blank(c)) return kNever;
    const Kind kp = kind_of(p), kc = kind_of(c);
    // Latin words and numbers break at blanks only: not in "CONTROL.INI" or "1.0".
    if (no_line_start(c) || no_line_end(p) || (kp == Kind::Latin && kc == Kind::Latin)) return kForced;
    if (is_blank(p) || ends_phrase(p) || no_line_end(c)) return kFree;
    if (kp == kc) return kSameKind;
    if (kc == Kind::Hiragana && kp != Kind::Latin && kp != Kind::Other) return kIntoHiragana;
    return kNewKind;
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

// The layout with the least cost: f[k][i] is the cheapest way to lay out the
// characters before i in k lines (with no limit, in any number: row 0).
class Breaker {
public:
    Breaker(std::string_view text, const std::vector<Char>& chars, int width, int max_lines)
        : text_(text), c_(chars), width_(std::max(1, width)), limit_(max_lines),
          rows_(max_lines > 0 ? max_lines + 1 : 1), cells_(rows_ * (chars.size() + 1)) {}

    std::vector<Line> run() {
        const size_t n = c_.size();
        cell(0, 0).cost = 0;
        for (size_t s = 0; s < n; ++s)
            for (int k = 0; k < rows_; ++k)
                if (cell(k, s).cost < kInfinity) extend(k, s);
        int best_k = -1;
        for (int k = 0; k < rows_; ++k)
            if (cell(k, n).cost < kInfinity && (best_k < 0 || cell(k, n).cost < cell(best_k, n).cost))
                best_k = k;
        if (best_k < 0) return {};
        return trace(best_k);
    }

private:
    static constexpr double kInfinity = std::numeric_limits<double>::infinity();
    struct Cell {
        double cost = kInfinity;
        int from_k = -1;
        size_t from = 0;
        Line line;
    };

    Cell& cell(int k, size_t i) { return cells_[static_cast<size_t>(k) * (c_.size() + 1) + i]; }

    // The end of a line that breaks before char j: trailing blanks (and a
    // CR before a line feed) are not part of it.
    size_t trimmed_end(size_t s, size_t j) const {
        while (j > s && (is_blank(c_[j - 1].code) || c_[j - 1].code == '\r')) --j;
        return j == s ? c_[s].begin : c_[j - 1].end;
    }

    void offer(int k, size_t s, size_t next, size_t end_char, double cost) {
        const int nk = limit_ > 0 ? k + 1 : 0;
        if (limit_ > 0 && nk > limit_) return;
        const double total = cell(k, s).cost + cost;
        Cell& to = cell(nk, next);
        if (total >= to.cost) return;
        const size_t begin = s < c_.size() ? c_[s].begin : text_.size();
        to = {total, k, s, {begin, trimmed_end(s, end_char)}};
        if (to.line.end < to.line.begin) to.line.end = to.line.begin;
    }

    double slack_cost(int used) const {
        const double slack = static_cast<double>(width_ - used) / width_;
        return kSlack * slack * slack;
    }

    void extend(int k, size_t s) {
        const size_t n = c_.size();
        int all = 0, used = 0;
        for (size_t e = s; e < n; ++e) {
            if (c_[e].code == '\n') {
                offer(k, s, e + 1, e, 0); // a paragraph's last line is short freely
                return;
            }
            all += c_[e].width;
            if (!is_blank(c_[e].code) && c_[e].code != '\r') used = all;
            // A character wider than the width alone still takes a line.
            if (used > width_ && e > s) return;
            const size_t j = e + 1;
            if (j == n) {
                offer(k, s, n, n, 0);
                return;
            }
            if (c_[j].code == '\n') continue;
            const int cost = break_cost(c_[e].code, c_[j].code);
            if (cost != kNever) offer(k, s, j, j, cost + slack_cost(used));
        }
    }

    std::vector<Line> trace(int k) {
        std::vector<Line> lines;
        for (size_t i = c_.size(); cell(k, i).from_k >= 0;) {
            const Cell& c = cell(k, i);
            lines.push_back(c.line);
            i = c.from;
            k = c.from_k;
        }
        std::reverse(lines.begin(), lines.end());
        return lines;
    }

    std::string_view text_;
    const std::vector<Char>& c_;
    int width_;
    int limit_;
    int rows_;
    std::vector<Cell> cells_;
};

} // namespace

std::vector<Line> wrap_text(std::string_view s, int width,
                            const std::function<int(std::string_view)>& measure, int max_lines) {
    const std::vector<Char> chars = chars_of(s, measure);
    if (chars.empty()) return {};
    // Every line takes at least one character: a tall control's limit need
    // not be kept row by row past that.
    max_lines = std::min(max_lines, static_cast<int>(std::min<size_t>(chars.size(), 0x7FFF)));
    if (max_lines > 0) {
        std::vector<Line> lines = Breaker(s, chars, width, max_lines).run();
        if (!lines.empty()) return lines;
    }
    return Breaker(s, chars, width, 0).run();
}

} // namespace pelorin::user::controls
