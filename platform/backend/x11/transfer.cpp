/*
 * Moves rectangles of pixels between a Surface and an X drawable in bounded chunks. Both
 * directions call ready(), which settles on a buffer at first use, then walk the rectangle in
 * column strips and, inside a strip, in groups of rows. Drawing converts a chunk into the buffer
 * and puts it. Reading fetches a chunk and converts it row by row; without shared memory, each
 * chunk arrives in a new image from Xlib.
 */
#include "platform/backend/x11/transfer.h"

#include <algorithm>

#include "platform/backend/x11/errors.h"

namespace pelorin::backend::x11 {

namespace {
constexpr int kCapacityPixels = static_cast<int>(kTransferBytes / 4);
} // namespace

Transfer::~Transfer() {
    if (client_image_) {
        // The pixels belong to client_, and XDestroyImage would otherwise free memory that the
        // vector owns.
        client_image_->data = nullptr;
        XDestroyImage(client_image_);
    }
}

bool Transfer::ready() {
    if (shm_ || client_image_) return true;
    if (use_shm_) {
        shm_ = ShmImage::create(dpy_, layout_, kCapacityPixels, 1);
        if (shm_) return true;
        // A failed attempt is remembered, so later calls go straight to client memory.
        use_shm_ = false;
    }
    client_.assign(kCapacityPixels, 0);
    client_image_ = XCreateImage(dpy_, layout_.visual, static_cast<unsigned>(layout_.depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(client_.data()), kCapacityPixels, 1, 32, 0);
    return client_image_ != nullptr;
}

// At width 1920 a chunk has 262144 / 1920 = 136 rows. The inner max avoids a division by zero; the
// outer one keeps the callers' loops advancing.
int Transfer::rows_per_chunk(int width) const { return std::max(1, kCapacityPixels / std::max(1, width)); }

size_t Transfer::put_converted(Drawable d, GC gc, const Surface& s, const Rect& r,
                               const ColorTables& colors) {
    if (r.empty() || !ready()) return 0;
    const int w = std::min(r.width(), kCapacityPixels);
    const int rows = rows_per_chunk(w);
    size_t sent = 0;
    for (int x = r.left; x < r.right; x += w) {
        const int cw = std::min(w, r.right - x);
        for (int y = r.top; y < r.bottom; y += rows) {
            const Rect chunk{x, y, x + cw, std::min(r.bottom, y + rows)};
            if (shm_) {
                // The buffer is ours again only once the server has read it.
                shm_->wait_idle();
                colors.convert(s, chunk, shm_->data(), cw * 4);
                shm_->put_packed(d, gc, chunk.left, chunk.top, cw, chunk.height());
            } else {
                colors.convert(s, chunk, reinterpret_cast<uint8_t*>(client_.data()), cw * 4);
                // The header is reshaped for each chunk, so that Xlib finds the next row cw * 4
                // bytes further on, just where convert() put it.
                client_image_->width = cw;
                client_image_->height = chunk.height();
                client_image_->bytes_per_line = cw * 4;
                XPutImage(dpy_, d, gc, client_image_, 0, 0, chunk.left, chunk.top, static_cast<unsigned>(cw),
                          static_cast<unsigned>(chunk.height()));
            }
            sent += static_cast<size_t>(cw) * chunk.height() * 4;
        }
    }
    return sent;
}

bool Transfer::read_chunk(Drawable d, int x, int y, int w, int h, Surface& s, Point at,
                          NearestConverter& conv) {
    if (shm_) {
        if (!shm_->get_packed(d, x, y, w, h)) return false;
        for (int row = 0; row < h; ++row)
            conv.convert_row(shm_->data() + static_cast<size_t>(row) * w * 4, w, s, at.x, at.y + row);
        return true;
    }
    // An area outside d makes the server answer XGetImage with an error, which Xlib's default
    // handler meets by ending the program.
    ErrorTrap trap(dpy_);
    XImage* img =
        XGetImage(dpy_, d, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    const bool ok = img && !trap.failed() && img->bits_per_pixel == 32;
    if (ok)
        for (int row = 0; row < h; ++row)
            conv.convert_row(reinterpret_cast<const uint8_t*>(img->data) +
                                 static_cast<size_t>(row) * img->bytes_per_line,
                             w, s, at.x, at.y + row);
    if (img) XDestroyImage(img);
    return ok;
}

bool Transfer::read(Drawable d, Point src, Surface& s, const Rect& r) {
    const Rect in = r.intersect(s.bounds());
    if (in.empty() || !ready()) return false;
    auto conv = std::make_unique<NearestConverter>(layout_, display_);
    const int w = std::min(in.width(), kCapacityPixels);
    const int rows = rows_per_chunk(w);
    // The offset is taken from r, not from the clipped rectangle, so clipping shifts nothing: with
    // r.left = -10 and src.x = 100, surface column 0 still reads column 110 of d.
    const int dx = src.x - r.left, dy = src.y - r.top;
    for (int x = in.left; x < in.right; x += w) {
        const int cw = std::min(w, in.right - x);
        for (int y = in.top; y < in.bottom; y += rows) {
            const int ch = std::min(rows, in.bottom - y);
            // Chunks read before a failure stay in s, so on false the surface may be partly
            // overwritten.
            if (!read_chunk(d, x + dx, y + dy, cw, ch, s, {x, y}, *conv)) return false;
        }
    }
    return true;
}

} // namespace pelorin::backend::x11
