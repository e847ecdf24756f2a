/*
 * Decodes CP932 text one unit at a time through a table that iconv fills on first use. A single
 * byte indexes one array; a lead byte picks a row of 256 in the other and its trail byte the
 * column. Entries without a mapping hold kInvalid.
 */
#include "platform/text/sjis.h"

#include <array>
#include <cstdint>
#include <memory>

#include "platform/core/iconv.h"

namespace pelorin::text {
namespace {

constexpr int kLeadCount = (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1);

// Closes the gap between the two lead ranges: 0x9F gives 30 and 0xE0 gives 31. Valid for lead
// bytes only.
int lead_index(unsigned char lead) { return lead <= 0x9F ? lead - 0x81 : (0x9F - 0x81 + 1) + (lead - 0xE0); }

// Every single byte and every lead/trail pair, as iconv maps them.
struct SjisTable {
    std::array<char32_t, 256> single{};
    std::array<char32_t, kLeadCount * 256> pairs{};
};

char32_t convert_one(const IconvHandle& cd, const unsigned char* bytes, size_t count) {
    // Clears any state that an earlier, failed conversion left in the shared descriptor.
    cd.reset();
    char in[2] = {static_cast<char>(bytes[0]), count > 1 ? static_cast<char>(bytes[1]) : '\0'};
    unsigned char out[8] = {};
    char* in_ptr = in;
    size_t in_left = count;
    char* out_ptr = reinterpret_cast<char*>(out);
    size_t out_left = sizeof out;
    // Success means no error, all input used and exactly one 4-byte code; the 8-byte buffer lets a
    // two-code result show itself and be refused.
    if (iconv(cd.get(), &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1) || in_left != 0 ||
        sizeof out - out_left != 4)
        return SjisUnit::kInvalid;
    // Built byte by byte, so the host's byte order does not matter: 42 30 00 00 is U+3042.
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24);
}

std::unique_ptr<SjisTable> build_table() {
    auto table = std::make_unique<SjisTable>();
    table->single.fill(SjisUnit::kInvalid);
    table->pairs.fill(SjisUnit::kInvalid);
    IconvHandle cd("UTF-32LE", "CP932");
    if (!cd.ok()) {
        // No CP932 converter on this system: ASCII still reads as ASCII.
        for (char32_t b = 0; b < 0x80; ++b) table->single[b] = b;
        return table;
    }
    for (int b = 0; b < 256; ++b) {
        if (is_sjis_lead_byte(static_cast<unsigned char>(b))) continue;
        const unsigned char byte = static_cast<unsigned char>(b);
        table->single[b] = convert_one(cd, &byte, 1);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!is_sjis_lead_byte(static_cast<unsigned char>(lead))) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (!is_sjis_trail_byte(static_cast<unsigned char>(trail))) continue;
            const unsigned char pair[2] = {static_cast<unsigned char>(lead),
                                           static_cast<unsigned char>(trail)};
            table->pairs[lead_index(pair[0]) * 256 + trail] = convert_one(cd, pair, 2);
        }
    }
    return table;
}

const SjisTable& table() {
    static const std::unique_ptr<SjisTable> instance = build_table();
    return *instance;
}

} // namespace

SjisUnit decode_sjis_unit(std::string_view text, size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (!is_sjis_lead_byte(lead)) return {table().single[lead], 1};
    if (pos + 1 >= text.size()) return {SjisUnit::kInvalid, 1};
    const auto trail = static_cast<unsigned char>(text[pos + 1]);
    // Only the lead byte is used up, so a caller that advances by bytes reads the next byte
    // afresh: 82 20 is an invalid unit, then a space.
    if (!is_sjis_trail_byte(trail)) return {SjisUnit::kInvalid, 1};
    // For 82 A0 the index is 1 * 256 + 160 = 416.
    return {table().pairs[lead_index(lead) * 256 + trail], 2};
}

} // namespace pelorin::text
