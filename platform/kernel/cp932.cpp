#include "platform/kernel/cp932.h"

namespace pelorin::kernel {

int compare_nocase(std::string_view a, std::string_view b) {
    size_t i = 0;
    while (i < a.size() && i < b.size()) {
        const size_t len = char_length(a, i);
        if (len == 2) {
            // Both sides agree up to here, so a double-byte character on one
            // side meets either the same lead byte or a different byte.
            const int d = a.compare(i, 2, b.substr(i, 2));
            if (d != 0) return d;
            i += 2;
            continue;
        }
        const int ca = ascii_lower(static_cast<uint8_t>(a[i]));
        const int cb = ascii_lower(static_cast<uint8_t>(b[i]));
        if (ca != cb) return ca - cb;
        ++i;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

size_t find_single_byte(std::string_view text, char c) {
    for (size_t i = 0; i < text.size(); i += char_length(text, i)) {
        if (text[i] == c) return i;
    }
    return std::string_view::npos;
}

size_t cut_whole_chars(std::string_view text, size_t max) {
    size_t i = 0;
    while (i < text.size()) {
        const bool lead = is_lead_byte(static_cast<uint8_t>(text[i]));
        if (lead && i + 1 >= text.size()) break; // a lead byte with no trail
        const size_t len = lead ? 2 : 1;
        if (i + len > max) break;
        i += len;
    }
    return i;
}

} // namespace pelorin::kernel
