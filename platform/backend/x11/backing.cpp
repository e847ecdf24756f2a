/*
 * Holds a window's pixels and sends them to the X server in one of three ways: from a shared
 * image, through an XImage laid over the surface's own memory, or by converting each presented
 * rectangle. allocate() makes the choice, present() follows whichever of shm_ and client_ is set,
 * and release() undoes it before a resize chooses anew. With a shared image, settle() has to come
 * between a present and the next drawing.
 */
#include "platform/backend/x11/backing.h"

#include <algorithm>
#include <cstring>

#include "platform/backend/x11/errors.h"

namespace pelorin::backend::x11 {

namespace {

bool direct_native(const Context& ctx) {
    return ctx.display->format() == Format::Direct && ctx.layout.native;
}

// The X server leaves the byte above the colour undefined; the Direct format
// keeps it zero.
void clear_top_bytes(Surface& s) {
    for (int y = 0; y < s.height(); ++y) {
        // Rows of a shared image are word-aligned.
        auto* row = reinterpret_cast<uint32_t*>(s.row(y));
        for (int x = 0; x < s.width(); ++x) row[x] &= 0x00FFFFFFu;
    }
}

void copy_overlap(const Surface& from, Surface& to) {
    if (!from.valid() || !to.valid() || from.format() != to.format()) return;
    const int w = std::min(from.width(), to.width());
    const int h = std::min(from.height(), to.height());
    const size_t bytes = static_cast<size_t>(w) * bytes_per_pixel(from.format());
    for (int y = 0; y < h; ++y) std::memcpy(to.row(y), from.row(y), bytes);
}

} // namespace

Backing::Backing(Context& ctx, Size size) : ctx_(ctx) { allocate(size); }

Backing::~Backing() { release(); }

void Backing::release() {
    if (client_) {
        // XDestroyImage also frees the data it points to. These pixels belong to surface_, so the
        // pointer is cleared first.
        client_->data = nullptr;
        XDestroyImage(client_);
        client_ = nullptr;
    }
    // From here until allocate() runs, surface_ may still point into the memory just given up.
    shm_.reset();
}

void Backing::allocate(Size size) {
    const Format format = ctx_.display->format();
    // Sizes below 1 become 1: a 0 by 20 window gets a 1 by 20 surface.
    const int w = std::max(1, size.width), h = std::max(1, size.height);
    const bool tracked = surface_.tracks_dirty();
    // When create() gives null, the surface falls back to its own memory below.
    if (direct_native(ctx_) && ctx_.use_shm) shm_ = ShmImage::create(ctx_.dpy, ctx_.layout, w, h);
    if (shm_) {
        surface_ = Surface(format, w, h, shm_->data(), shm_->stride());
    } else {
        surface_ = Surface(format, w, h);
        if (direct_native(ctx_))
            client_ = XCreateImage(ctx_.dpy, ctx_.layout.visual, static_cast<unsigned>(ctx_.layout.depth),
                                   ZPixmap, 0, reinterpret_cast<char*>(surface_.row(0)),
                                   static_cast<unsigned>(w), static_cast<unsigned>(h), 32, surface_.stride());
    }
    surface_.set_track_dirty(tracked);
}

void Backing::read_from(Drawable d, Size d_size, Point src) {
    // In d's coordinates. With src (-10, 0), a surface 100 wide and d 80 wide, whole spans -10 to
    // 90 and inside 0 to 80, which fills columns 10 to 90 of the surface.
    const Rect whole{src.x, src.y, src.x + surface_.width(), src.y + surface_.height()};
    const Rect inside = whole.intersect({0, 0, d_size.width, d_size.height});
    // The server refuses to read an area that reaches outside the drawable, so the shared path
    // needs all of it inside.
    if (shm_ && inside == whole && shm_->get(d, src.x, src.y)) {
        clear_top_bytes(surface_);
        return;
    }
    if (inside.empty()) return;
    ctx_.transfer->read(d, {inside.left, inside.top}, surface_, inside.offset(-src.x, -src.y));
}

size_t Backing::present(Drawable d, GC gc, const Rect& rect) {
    const Rect r = rect.intersect(surface_.bounds());
    if (r.empty()) return 0;
    if (shm_) {
        shm_->put(d, gc, r.left, r.top, r.left, r.top, r.width(), r.height());
    } else if (client_) {
        XPutImage(ctx_.dpy, d, gc, client_, r.left, r.top, r.left, r.top, static_cast<unsigned>(r.width()),
                  static_cast<unsigned>(r.height()));
    } else {
        ctx_.colors.refresh(ctx_.layout, *ctx_.display);
        return ctx_.transfer->put_converted(d, gc, surface_, r, ctx_.colors);
    }
    return static_cast<size_t>(r.width()) * r.height() * 4;
}

void Backing::settle() {
    if (shm_) shm_->wait_idle();
}

void Backing::resize(Size size) {
    if (size.width == surface_.width() && size.height == surface_.height()) return;
    // The server may still be reading the shared image that release() drops.
    settle();
    Surface kept = surface_; // an owned copy: the old memory goes away
    release();
    allocate(size);
    copy_overlap(kept, surface_);
}

// A completion carries only its segment; false lets the caller try the next window.
bool Backing::on_completion(ShmSeg segment) {
    if (!shm_ || shm_->segment() != segment) return false;
    shm_->completed();
    return true;
}

} // namespace pelorin::backend::x11
