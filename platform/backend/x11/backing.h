// The pixels of one top-level window and the way they reach its X window.
// In direct colour on a matching visual the surface sits on a shared image
// (no copy of the window exists besides the server's) or, without shared
// memory, is put straight from its own memory; in 16 and 256 colours, or on
// another pixel layout, only the presented rectangles are converted.
#pragma once

#include <memory>

#include "platform/backend/x11/context.h"
#include "platform/backend/x11/shm_image.h"
#include "platform/core/surface.h"

namespace pelorin::backend::x11 {

class Backing {
public:
    Backing(Context& ctx, Size size);
    ~Backing();
    Backing(const Backing&) = delete;
    Backing& operator=(const Backing&) = delete;

    Surface& surface() { return surface_; }
    // Fills the surface with what d (of size d_size) shows from src on.
    void read_from(Drawable d, Size d_size, Point src);
    // Puts one rectangle (clipped to the surface) on d; the bytes sent.
    size_t present(Drawable d, GC gc, const Rect& r);
    // Returns once the server is done with the surface's memory.
    // Waits until the server has read what was presented, so the program may
    // draw into the shared memory again.
    void settle();
    bool busy() const { return shm_ && shm_->busy(); }
    // A new size; what fits of the old pixels stays.
    void resize(Size size);
    bool on_completion(ShmSeg segment);

private:
    void allocate(Size size);
    void release();

    Context& ctx_;
    std::unique_ptr<ShmImage> shm_; // the surface's memory, when shared
    XImage* client_ = nullptr;      // a header over the surface's own memory
    Surface surface_;
};

} // namespace pelorin::backend::x11
