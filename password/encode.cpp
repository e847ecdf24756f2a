// The stored form of a password: upper-cased, then scrambled in place.
#include "password/password.h"
#include "res/scr.h"
#include "win16.h"

// Mixed into the first position of each pass. With the high bit set and bits
// 5 and 6 clear, it takes every printable ASCII byte into 0xA1..0xFE, all of
// them allowed, so that position always changes for an ASCII password.
#define SCRAMBLE_EDGE 0x96

// Bytes a stored form may hold: printable and safe in a profile value.
static BOOL IsAllowedByte(BYTE b)
{
    if (b <= 0x20)
        return FALSE;
    if (b <= 0x7E)
        return b != 0x3D && b != 0x5B && b != 0x5D;
    if (b == 0x91 || b == 0x92)
        return TRUE;
    return b >= 0xA0;
}

BOOL ScrambleByte(BYTE* byte, int16_t value)
{
    BYTE r = (BYTE)(*byte ^ (BYTE)(value & 0xFF));
    if (!IsAllowedByte(r))
        return FALSE;
    *byte = r;
    return TRUE;
}

// One position of a pass: the length, then the edge constant at the pass's
// first position, or the position and the byte this pass just wrote beside it.
static void ScramblePosition(LPSTR text, int16_t n, int16_t p, BOOL first, int16_t neighbour)
{
    BYTE c = (BYTE)text[p];
    ScrambleByte(&c, n);
    if (first) {
        ScrambleByte(&c, SCRAMBLE_EDGE);
    } else {
        ScrambleByte(&c, p);
        ScrambleByte(&c, (BYTE)text[neighbour]);
    }
    text[p] = (char)c;
}

BOOL ScramblePassword(LPSTR text)
{
    int16_t n = lstrlen(text);
    if (n <= 0)
        return FALSE;
    for (int16_t p = 0; p < n; p++)
        ScramblePosition(text, n, p, p == 0, (int16_t)(p - 1));
    if (n >= 2) {
        for (int16_t p = (int16_t)(n - 1); p >= 0; p--)
            ScramblePosition(text, n, p, p == n - 1, (int16_t)(p + 1));
    }
    return TRUE;
}

void EncodeSaverPassword(LPSTR text)
{
    AnsiUpper(text);
    ScramblePassword(text);
}

// Through a volatile pointer, so the compiler cannot drop the stores as dead.
void WipePassword(LPSTR buffer, UINT size)
{
    volatile char* p = buffer;
    for (UINT i = 0; i < size; i++)
        p[i] = 0;
}
