/*
 * Opens window DCs for the window manager, creates and deletes memory DCs, and serves the calls
 * that query the device or change a DC's colours and background mode. Both kinds come from new_dc
 * and end in free_dc, and the kind stored at creation decides which closing call may free them.
 * The setters write straight into the DC record and hand back the previous value.
 */
#include "platform/gdi/dc.h"

#include "platform/core/api_guard.h"
#include "platform/gdi/display.h"
#include "platform/gdi/objects.h"

namespace pelorin::gdi {

HDC open_window_dc(Surface* surface, Point origin, Rect clip) {
    Dc* dc = new_dc(DcKind::Window);
    if (!dc) return 0;
    dc->window_surface = surface;
    dc->origin = origin;
    dc->clip = clip;
    return dc->handle;
}

void close_window_dc(HDC hdc) {
    if (Dc* dc = dc_from(hdc); dc && dc->kind == DcKind::Window) free_dc(dc);
}

bool is_window_dc(HDC hdc) {
    const Dc* dc = dc_from(hdc);
    return dc && dc->kind == DcKind::Window;
}

// Walks the list of live DCs and clears matching surface pointers. The DCs stay open and their
// handles valid, but target_of then gives no surface, so drawing through them does nothing.
void detach_surface(Surface* surface) {
    if (!surface) return;
    for (Dc* dc = first_dc(); dc; dc = dc->next)
        if (dc->window_surface == surface) dc->window_surface = nullptr;
}

} // namespace pelorin::gdi

using namespace pelorin;
using namespace pelorin::gdi;

namespace {

constexpr int16_t kRasterCapsBase = 0x0001 /* bit blocks */ | 0x0800 /* stretching */;

} // namespace

HDC CreateCompatibleDC(HDC hdc) try {
    // Zero means no reference DC and is accepted; any other value must name a live DC.
    if (hdc != 0 && !dc_from(hdc)) return 0;
    Dc* dc = new_dc(DcKind::Memory);
    return dc ? dc->handle : 0;
}
PELORIN_API_CATCH(0)

BOOL DeleteDC(HDC hdc) try {
    Dc* dc = dc_from(hdc);
    // Window DCs belong to the window manager (ReleaseDC, EndPaint).
    if (!dc || dc->kind != DcKind::Memory) return FALSE;
    free_dc(dc);
    return TRUE;
}
PELORIN_API_CATCH(0)

int16_t GetDeviceCaps(HDC hdc, int16_t index) try {
    if (!dc_from(hdc)) return 0;
    const Display& d = display();
    const Format f = d.format();
    switch (index) {
    case PLANES: return static_cast<int16_t>(device_planes(f));
    case BITSPIXEL: return static_cast<int16_t>(device_bits_per_pixel(f));
    // Logical size: at scale 2, a 1280 x 960 device still reports 640 x 480.
    case HORZRES: return static_cast<int16_t>(d.size().width);
    case VERTRES: return static_cast<int16_t>(d.size().height);
    case NUMCOLORS: return f == Format::Planar16 ? 16 : f == Format::Indexed256 ? 20 : -1;
    case RASTERCAPS:
        return static_cast<int16_t>(kRasterCapsBase | (f == Format::Indexed256 ? RC_PALETTE : 0));
    case SIZEPALETTE: return f == Format::Indexed256 ? 256 : 0;
    default: return 0;
    }
}
PELORIN_API_CATCH(0)

COLORREF SetTextColor(HDC hdc, COLORREF color) try {
    Dc* dc = dc_from(hdc);
    if (!dc) return 0;
    COLORREF old = dc->text_color;
    dc->text_color = color;
    return old;
}
PELORIN_API_CATCH(0)

COLORREF SetBkColor(HDC hdc, COLORREF color) try {
    Dc* dc = dc_from(hdc);
    if (!dc) return 0;
    COLORREF old = dc->bk_color;
    dc->bk_color = color;
    return old;
}
PELORIN_API_CATCH(0)

int16_t SetBkMode(HDC hdc, int16_t mode) try {
    Dc* dc = dc_from(hdc);
    // A bad mode leaves the DC unchanged.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int16_t old = dc->bk_mode;
    dc->bk_mode = mode;
    return old;
}
PELORIN_API_CATCH(0)
