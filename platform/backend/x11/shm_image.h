// An image in a System V shared-memory segment that the X server has
// attached, so that presenting copies nothing through the socket.
#pragma once

#include <memory>

#include "platform/backend/x11/pixels.h"
#include "platform/backend/x11/xlib.h"

namespace pelorin::backend::x11 {

class ShmImage {
public:
    // Null when the segment cannot be made or the server cannot attach it.
    static std::unique_ptr<ShmImage> create(::Display* dpy, const PixelLayout& layout, int width, int height);
    explicit ShmImage(::Display* dpy) : dpy_(dpy) {}
    ~ShmImage();
    ShmImage(const ShmImage&) = delete;
    ShmImage& operator=(const ShmImage&) = delete;

    uint8_t* data() { return reinterpret_cast<uint8_t*>(image_->data); }
    int stride() const { return image_->bytes_per_line; }
    int width() const { return image_->width; }
    int height() const { return image_->height; }
    size_t capacity() const { return bytes_; }
    ShmSeg segment() const { return info_.shmseg; }

    // Puts w x h pixels of the image, starting at (sx, sy), at (dx, dy) of d.
    // The server reads the memory later; wait_idle() waits for it.
    void put(Drawable d, GC gc, int sx, int sy, int dx, int dy, int w, int h);
    // Puts w x h pixels stored from the start of the memory with stride w.
    void put_packed(Drawable d, GC gc, int dx, int dy, int w, int h);
    // Reads w x h pixels of d at (x, y) into the start of the memory, with
    // stride w. False when the server refused (area outside d, unviewable).
    bool get_packed(Drawable d, int x, int y, int w, int h);
    // Reads the whole image from (x, y) of d.
    bool get(Drawable d, int x, int y);

    bool busy() const { return pending_count_ > 0; }
    // Blocks until the server has finished reading every put so far (or
    // refused it: a failed put sends no completion).
    void wait_idle();
    // A completion event for this segment arrived.
    void completed();

    // The event type of put completions on this display.
    static int completion_type(::Display* dpy);

private:
    XImage* packed_header(int w, int h);
    void note_put();
    void drop_failed();

    ::Display* dpy_ = nullptr;
    XImage* image_ = nullptr;
    XImage header_{}; // a copy of image_ reshaped for packed transfers
    XShmSegmentInfo info_{};
    size_t bytes_ = 0;
    bool attached_ = false;
    // Serials of the puts the server has not answered for, oldest first.
    static constexpr int kMaxPending = 16;
    unsigned long pending_[kMaxPending] = {};
    int pending_count_ = 0;
};

// Whether the server offers MIT-SHM and really shares our memory (a server on
// another machine or in another IPC namespace does not).
bool shm_usable(::Display* dpy, const PixelLayout& layout);

} // namespace pelorin::backend::x11
