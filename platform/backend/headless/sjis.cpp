/*
 * Measures the UTF-8 character at the front of a text and converts one such character to code page
 * 932 through iconv; failure shows as length 0 or an empty string.
 */
#include "platform/backend/headless/sjis.h"

#include "platform/core/iconv.h"

namespace pelorin::backend::headless {
namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

} // namespace

size_t utf8_char_length(std::string_view text) {
    if (text.empty()) return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    // The first byte sets the length: 0xE3 asks for three bytes. Bytes 0x80 to 0xC1 and those
    // above 0xF4 start no character.
    size_t n = 0;
    if (lead < 0x80)
        n = 1;
    else if (lead >= 0xC2 && lead <= 0xDF)
        n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        n = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        n = 4;
    else
        return 0;
    if (text.size() < n) return 0;
    for (size_t i = 1; i < n; ++i)
        if (!is_continuation(static_cast<unsigned char>(text[i]))) return 0;
    return n;
}

std::string sjis_of_char(std::string_view utf8_char) {
    IconvHandle conv("CP932", "UTF-8");
    if (!conv.ok()) return {};
    std::string in(utf8_char);
    char out[8] = {};
    char* inp = in.data();
    size_t in_left = in.size();
    char* outp = out;
    size_t out_left = sizeof out;
    if (iconv(conv.get(), &inp, &in_left, &outp, &out_left) == static_cast<size_t>(-1) || in_left != 0)
        return {};
    // iconv has moved outp past what it wrote, so the difference is the byte count.
    return std::string(out, static_cast<size_t>(outp - out));
}

} // namespace pelorin::backend::headless
