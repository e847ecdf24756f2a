// Whole-string conversions between Shift_JIS and Unicode.
#include <algorithm>
#include <cerrno>

#include "platform/core/iconv.h"
#include "platform/text/font.h"
#include "platform/text/sjis.h"

namespace pelorin::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Picks the shortest form that holds the code point and packs six bits into each trailing byte:
// U+3042 takes the three-byte branch and gives E3 81 82.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Length of the UTF-8 sequence that a byte starts (1 for a stray byte), so a
// character iconv rejects is skipped whole.
size_t utf8_sequence_length(unsigned char b) {
    if (b >= 0xF0 && b <= 0xF7) return 4;
    if (b >= 0xE0) return b <= 0xEF ? 3 : 1;
    // C0 and C1 could only start an overlong form and 80 to BF are trailing bytes, so they fall
    // through to 1.
    if (b >= 0xC2) return 2;
    return 1;
}

} // namespace

std::u32string sjis_to_unicode(std::string_view sjis) {
    std::u32string out;
    out.reserve(sjis.size());
    for (size_t pos = 0; pos < sjis.size();) {
        const SjisUnit unit = decode_sjis_unit(sjis, pos);
        out += unit.valid() ? unit.code : kReplacement;
        pos += static_cast<size_t>(unit.bytes);
    }
    return out;
}

std::string sjis_to_utf8(std::string_view sjis) {
    std::string out;
    // Only a first guess: a two-byte kanji becomes three bytes, but so does a one-byte half-width
    // katakana, so the string may still grow.
    out.reserve(sjis.size() * 3 / 2);
    for (char32_t c : sjis_to_unicode(sjis)) append_utf8(out, c);
    return out;
}

std::string utf8_to_sjis(std::string_view utf8) {
    static const IconvHandle cd("CP932", "UTF-8");
    std::string out;
    if (!cd.ok()) {
        for (char c : utf8) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
        return out;
    }
    cd.reset();
    char buffer[256];
    char* in = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size();
    while (in_left > 0) {
        char* out_ptr = buffer;
        size_t out_left = sizeof buffer;
        const size_t result = iconv(cd.get(), &in, &in_left, &out_ptr, &out_left);
        out.append(buffer, static_cast<size_t>(out_ptr - buffer));
        // E2BIG means that the buffer filled up, not that the text is bad: iconv has moved in and
        // in_left past what it converted, so the next round goes on from there.
        if (result != static_cast<size_t>(-1) || errno == E2BIG) continue;
        // EILSEQ or a cut-off sequence at the end: no Shift_JIS for it.
        out += '?';
        // The minimum keeps in_left from wrapping below zero: with E3 81 left at the end the
        // sequence length is 3, but only 2 bytes are skipped, for a single '?'.
        const size_t skip = std::min(in_left, utf8_sequence_length(static_cast<unsigned char>(*in)));
        in += skip;
        in_left -= skip;
        cd.reset();
    }
    return out;
}

} // namespace pelorin::text
