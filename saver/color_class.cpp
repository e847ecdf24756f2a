// The display's colour class, from its planes and bits per pixel.
#include "win16.h"
#include "saver/saver.h"

UINT ColorClassOf(int16_t planes, int16_t bitsPerPixel)
{
    if (planes != 1)
        return COLORCLASS_16;
    if (bitsPerPixel == 4)
        return COLORCLASS_16;
    if (bitsPerPixel == 8)
        return COLORCLASS_256;
    return COLORCLASS_DIRECT;
}

// With no window the screen's context is measured.
UINT QueryColorClass(HWND hwnd)
{
    HDC hdc = GetDC(hwnd);
    int16_t planes = GetDeviceCaps(hdc, PLANES);
    int16_t bits = GetDeviceCaps(hdc, BITSPIXEL);
    ReleaseDC(hwnd, hdc);
    return ColorClassOf(planes, bits);
}
