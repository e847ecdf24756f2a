// Shift_JIS (code page 932) decoding for drawing. The mapping comes from
// iconv, read once into a table, so decoding text never calls iconv again
// and never allocates.
#pragma once

#include <cstddef>
#include <string_view>

namespace pelorin::text {

// One character of Shift_JIS text: one byte, or a lead byte and its trail.
struct SjisUnit {
    static constexpr char32_t kInvalid = 0xFFFFFFFF;
    char32_t code = kInvalid; // Unicode, or kInvalid when iconv has no mapping
    int bytes = 1;            // 1 or 2
    bool valid() const { return code != kInvalid; }
};

// True for the bytes that start a double-byte character.
constexpr bool is_sjis_lead_byte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool is_sjis_trail_byte(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The unit that starts at text[pos] (pos < text.size()). A lead byte without
// a proper trail byte is a unit of its own, and invalid.
SjisUnit decode_sjis_unit(std::string_view text, size_t pos);

} // namespace pelorin::text
