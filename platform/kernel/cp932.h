// Byte-level rules of code page 932 (Shift_JIS) shared by the kernel's text
// and profile services.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pelorin::kernel {

// First byte of a double-byte character.
constexpr bool is_lead_byte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

constexpr uint8_t ascii_lower(uint8_t b) {
    return (b >= 'A' && b <= 'Z') ? static_cast<uint8_t>(b + ('a' - 'A')) : b;
}

constexpr uint8_t ascii_upper(uint8_t b) {
    return (b >= 'a' && b <= 'z') ? static_cast<uint8_t>(b - ('a' - 'A')) : b;
}

// Length in bytes of the character starting at text[i]: 2 for a lead byte
// with a trail byte after it, else 1.
constexpr size_t char_length(std::string_view text, size_t i) {
    return (is_lead_byte(static_cast<uint8_t>(text[i])) && i + 1 < text.size()) ? 2 : 1;
}

// Compares without regard to the case of ASCII letters; the bytes of a
// double-byte character are compared as they are, never folded. Negative,
// zero or positive like strcmp.
int compare_nocase(std::string_view a, std::string_view b);

inline bool equal_nocase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && compare_nocase(a, b) == 0;
}

// Position of the first byte c that is a character of its own (not the
// trail byte of a double-byte character), or npos.
size_t find_single_byte(std::string_view text, char c);

// The longest prefix of text of at most max bytes that ends on a whole
// character: never with a lead byte whose trail byte is cut off or missing.
size_t cut_whole_chars(std::string_view text, size_t max);

} // namespace pelorin::kernel
