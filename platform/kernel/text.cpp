// String functions of code page 932. A null pointer reads as the empty text,
// so a careless caller gets an answer instead of a crash.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/core/api_guard.h"
#include "platform/kernel/cp932.h"
#include "win16.h"

namespace {

std::string_view view_of(LPCSTR text) { return text ? std::string_view(text) : std::string_view(); }

int16_t sign_of(int d) { return static_cast<int16_t>((d > 0) - (d < 0)); }

} // namespace

using pelorin::kernel::is_lead_byte;

int16_t lstrlen(LPCSTR text) try {
    const size_t len = view_of(text).size();
    return static_cast<int16_t>(len > INT16_MAX ? INT16_MAX : len);
}
PELORIN_API_CATCH(0)

int16_t lstrcmp(LPCSTR a, LPCSTR b) try {
    // Byte order equals character order: a difference inside a double-byte
    // character is met at the same offset on both sides.
    return sign_of(view_of(a).compare(view_of(b)));
}
PELORIN_API_CATCH(0)

int16_t lstrcmpi(LPCSTR a, LPCSTR b) try {
    return sign_of(pelorin::kernel::compare_nocase(view_of(a), view_of(b)));
}
PELORIN_API_CATCH(0)

LPSTR lstrcpy(LPSTR dest, LPCSTR src) try {
    if (!dest) return nullptr;
    const std::string_view s = view_of(src);
    if (!s.empty()) std::memmove(dest, s.data(), s.size());
    dest[s.size()] = '\0';
    return dest;
}
PELORIN_API_CATCH(0)

LPSTR lstrcat(LPSTR dest, LPCSTR src) try {
    if (!dest) return nullptr;
    lstrcpy(dest + std::strlen(dest), src);
    return dest;
}
PELORIN_API_CATCH(0)

LPSTR AnsiUpper(LPSTR text) try {
    // A "pointer" that fits in 16 bits is one character passed by value.
    if (IS_INTRESOURCE(text)) {
        const auto c = static_cast<uint8_t>(reinterpret_cast<uintptr_t>(text));
        return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(pelorin::kernel::ascii_upper(c)));
    }
    for (char* p = text; *p; ++p) {
        const auto b = static_cast<uint8_t>(*p);
        if (is_lead_byte(b)) {
            if (p[1] == '\0') break;
            ++p; // the trail byte is never a letter of its own
            continue;
        }
        *p = static_cast<char>(pelorin::kernel::ascii_upper(b));
    }
    return text;
}
PELORIN_API_CATCH(0)

LPSTR AnsiNext(LPCSTR text) try {
    if (!text) return nullptr;
    LPSTR p = const_cast<LPSTR>(text);
    if (*p == '\0') return p;
    if (is_lead_byte(static_cast<uint8_t>(*p)) && p[1] != '\0') return p + 2;
    return p + 1;
}
PELORIN_API_CATCH(0)

BOOL IsDBCSLeadByte(BYTE b) try { return is_lead_byte(b) ? TRUE : FALSE; }
PELORIN_API_CATCH(0)
