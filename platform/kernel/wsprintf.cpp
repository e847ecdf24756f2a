// wsprintf: the formatting of a Win16 program, where int is 16 bits wide and
// long is 32. Arguments arrive promoted to C++ int, so the plain conversions
// take the low 16 bits and the l-forms take 32.
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/core/api_guard.h"
#include "win16.h"

namespace {

// Windows never wrote more than this, terminator included.
constexpr size_t kMaxOutput = 1024;

// Collects the output in the caller's buffer and silently drops what goes past the limit. It knows
// only that fixed limit, not the buffer's size, so the caller must provide enough room. No
// terminator is written until finish, which therefore comes last.
class Output {
public:
    explicit Output(char* buffer) : buffer_(buffer) {}
    void put(char c) {
        // The last place stays free, so finish writes at index 1023 at the most.
        if (length_ < kMaxOutput - 1) buffer_[length_++] = c;
    }
    void put(std::string_view s) {
        for (char c : s) put(c);
    }
    void repeat(char c, size_t n) {
        for (size_t i = 0; i < n; ++i) put(c);
    }
    size_t finish() {
        buffer_[length_] = '\0';
        return length_;
    }

private:
    char* buffer_;
    size_t length_ = 0;
};

// One conversion of the format: its flags, width, size and type letter.
struct Conversion {
    bool left = false;
    bool zero = false;
    bool alternate = false;
    // A minimum: longer text is never cut to it.
    size_t width = 0;
    bool is_long = false;
    char type = 0;
};

// Parses the part of a conversion after '%'; returns where it ends.
const char* parse_conversion(const char* f, Conversion& conversion) {
    // Flags come in any order and are read before the width, so in "%08lX" the 0 is a flag and the
    // 8 is the width.
    for (;; ++f) {
        if (*f == '-')
            conversion.left = true;
        else if (*f == '0')
            conversion.zero = true;
        else if (*f == '#')
            conversion.alternate = true;
        else
            break;
    }
    while (*f >= '0' && *f <= '9') {
        // Further digits are skipped once the width reaches 1024, so it cannot overflow: "99999"
        // stops at 9999.
        if (conversion.width < kMaxOutput)
            conversion.width = conversion.width * 10 + static_cast<size_t>(*f - '0');
        ++f;
    }
    if (*f == 'l' || *f == 'L') {
        conversion.is_long = true;
        ++f;
    }
    conversion.type = *f;
    // At the end of the format the pointer stays on the terminator, so the caller's loop ends
    // there instead of running past it.
    return *f ? f + 1 : f;
}

// Writes body (with an optional sign or prefix in front) padded to width.
void emit(Output& out, const Conversion& conversion, std::string_view prefix, std::string_view body) {
    const size_t length = prefix.size() + body.size();
    // The comparison comes first because an unsigned subtraction would wrap to a huge pad when the
    // text is longer than the width.
    const size_t pad = conversion.width > length ? conversion.width - length : 0;
    // Tested before the zero flag, so left alignment wins when both are given.
    if (conversion.left) {
        out.put(prefix);
        out.put(body);
        out.repeat(' ', pad);
    } else if (conversion.zero) {
        // The sign goes before the zeros: -42 under "%05d" gives "-0042".
        out.put(prefix);
        out.repeat('0', pad);
        out.put(body);
    } else {
        out.repeat(' ', pad);
        out.put(prefix);
        out.put(body);
    }
}

// Digits come out lowest first, so room is filled from its end backwards. The result points into
// room and must be used before that array is gone or refilled. Twelve places are enough for base
// 10 or 16, as a 32-bit value has at most ten decimal digits.
std::string_view digits_of(uint32_t value, unsigned base, bool upper, char (&room)[12]) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char* end = room + sizeof room;
    char* p = end;
    // The body runs once even for zero, which gives "0" rather than empty text.
    do {
        *--p = digits[value % base];
        value /= base;
    } while (value != 0);
    return std::string_view(p, static_cast<size_t>(end - p));
}

// args is a reference, so an argument taken here is also used up for the caller, and the next
// conversion gets the one after it.
void format_integer(Output& out, const Conversion& conversion, va_list& args) {
    char room[12];
    if (conversion.type == 'd' || conversion.type == 'i') {
        // Without the l only the low 16 bits count, with their sign: 40000 prints as -25536.
        const int32_t v = conversion.is_long ? static_cast<int32_t>(va_arg(args, int))
                                             : static_cast<int16_t>(va_arg(args, int));
        // Negated as unsigned because the lowest value, -2147483648, has no positive counterpart
        // in int32_t.
        const uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
        emit(out, conversion, v < 0 ? "-" : "", digits_of(magnitude, 10, false, room));
        return;
    }
    const unsigned raw = va_arg(args, unsigned);
    // The same narrowing without a sign: -1 prints as 65535 under "%u" and as ffffffff under
    // "%lx".
    const uint32_t v = conversion.is_long ? static_cast<uint32_t>(raw) : static_cast<uint16_t>(raw);
    if (conversion.type == 'u') {
        emit(out, conversion, "", digits_of(v, 10, false, room));
        return;
    }
    const bool upper = conversion.type == 'X';
    // Zero gets no prefix. Otherwise the prefix counts towards the width, so 255 under "%#06x"
    // gives "0x00ff".
    const std::string_view prefix = (conversion.alternate && v != 0) ? (upper ? "0X" : "0x") : "";
    emit(out, conversion, prefix, digits_of(v, 16, upper, room));
}

} // namespace

int16_t wsprintf(LPSTR buffer, LPCSTR format, ...) try {
    if (!buffer) return 0;
    Output out(buffer);
    if (!format) return static_cast<int16_t>(out.finish());

    va_list args;
    va_start(args, format);
    for (const char* f = format; *f;) {
        if (*f != '%') {
            out.put(*f++);
            continue;
        }
        Conversion conversion;
        f = parse_conversion(f + 1, conversion);
        switch (conversion.type) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X': format_integer(out, conversion, args); break;
        case 's': {
            const char* s = va_arg(args, const char*);
            emit(out, conversion, "", s ? std::string_view(s) : std::string_view("(null)"));
            break;
        }
        case 'c': {
            // A zero character is stored and counted like any other, so the returned length can go
            // beyond the first terminator.
            const char c = static_cast<char>(va_arg(args, int));
            emit(out, conversion, "", std::string_view(&c, 1));
            break;
        }
        // The format ended inside a conversion, as in "50%": nothing is printed for it and no
        // argument is taken.
        case '\0': break;
        default:
            out.put(conversion.type); // "%%" and unknown conversions print the character
            break;
        }
    }
    va_end(args);
    return static_cast<int16_t>(out.finish());
}
PELORIN_API_CATCH(0)
