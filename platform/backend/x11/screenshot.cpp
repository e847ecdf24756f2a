/*
 * Copies a pixmap named by a window property into a surface, scaled by picking the nearest source
 * pixel at or before each position. The property gives the pixmap's id, its geometry is checked
 * next, and then the pixels are fetched in horizontal bands and passed row by row to a
 * NearestConverter. The pixmap belongs to another client and can vanish between any two requests,
 * so each step runs under an ErrorTrap and a failure ends in false.
 */
#include "platform/backend/x11/screenshot.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/backend/x11/errors.h"
#include "platform/backend/x11/transfer.h"

namespace pelorin::backend::x11 {

namespace {

Pixmap screenshot_pixmap(Context& c, Window window) {
    // True asks for an existing atom only: if no client has made it, no window can carry the
    // property.
    const Atom property = XInternAtom(c.dpy, "_SCREENSAVER_SCREENSHOT", True);
    if (property == None) return None;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Pixmap pixmap = None;
    ErrorTrap trap(c.dpy);
    // Xlib returns an item of format 32 as an unsigned long, even where that type has 64 bits,
    // hence the cast.
    if (XGetWindowProperty(c.dpy, window, property, 0, 1, False, XA_PIXMAP, &type, &format, &count, &after,
                           &data) == Success &&
        data && type == XA_PIXMAP && format == 32 && count == 1)
        pixmap = static_cast<Pixmap>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return trap.failed() ? None : pixmap;
}

// The pixmap's size, when it still exists and holds pixels of our layout.
bool readable_size(Context& c, Pixmap pixmap, Size& size) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    ErrorTrap trap(c.dpy);
    const bool ok = XGetGeometry(c.dpy, pixmap, &root, &x, &y, &w, &h, &border, &depth) != 0;
    if (trap.failed() || !ok || w == 0 || h == 0) return false;
    // Depths 24 and 32 share the 32-bit pixels and colour masks of our visual.
    if (depth != 24 && depth != 32) return false;
    size = {static_cast<int>(w), static_cast<int>(h)};
    return true;
}

// Source rows in bands that fit the transfer buffer's budget.
int band_rows(int width) { return std::max(1, static_cast<int>(kTransferBytes / 4) / std::max(1, width)); }

} // namespace

bool read_screenshot(Context& c, Window window, Surface& out) {
    const Pixmap pixmap = screenshot_pixmap(c, window);
    Size src;
    if (pixmap == None || !out.valid() || !readable_size(c, pixmap, src)) return false;
    const int dw = out.width(), dh = out.height();
    // Kept across the bands so that its memo of colours carries over; on the heap, as its tables
    // take some 24 KB.
    auto conv = std::make_unique<NearestConverter>(c.layout, *c.display);
    std::vector<uint32_t> row(static_cast<size_t>(dw));
    // Destination rows in order; each takes the source row that falls on it.
    int y = 0;
    const int rows = band_rows(src.width);
    // y runs on across the bands. With 1000 source rows, 500 destination rows and bands of 400,
    // the first band serves y 0 to 199; y 200 needs source row 400, which breaks out to the next
    // band.
    for (int band = 0; band < src.height && y < dh; band += rows) {
        const int n = std::min(rows, src.height - band);
        ErrorTrap trap(c.dpy);
        XImage* img = XGetImage(c.dpy, pixmap, 0, band, static_cast<unsigned>(src.width),
                                static_cast<unsigned>(n), AllPlanes, ZPixmap);
        const bool ok = img && !trap.failed() && img->bits_per_pixel == 32;
        for (; ok && y < dh; ++y) {
            // Widened so that the product cannot overflow; as y < dh, sy stays below src.height.
            const int sy = static_cast<int>(static_cast<long long>(y) * src.height / dh);
            if (sy >= band + n) break;
            const auto* line = reinterpret_cast<const uint8_t*>(img->data) +
                               static_cast<size_t>(sy - band) * img->bytes_per_line;
            for (int x = 0; x < dw; ++x) {
                const int sx = static_cast<int>(static_cast<long long>(x) * src.width / dw);
                std::memcpy(&row[static_cast<size_t>(x)], line + static_cast<size_t>(sx) * 4, 4);
            }
            conv->convert_row(reinterpret_cast<const uint8_t*>(row.data()), dw, out, 0, y);
        }
        // Freed before a failure returns. Rows from earlier bands stay in out, so after false its
        // contents may be partly replaced.
        if (img) XDestroyImage(img);
        if (!ok) return false;
    }
    return true;
}

} // namespace pelorin::backend::x11
