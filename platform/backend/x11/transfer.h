// Pixels on their way between the emulated display's surfaces and the
// server, in chunks through one bounded buffer: a shared image when the
// server shares memory with us, client memory otherwise.
#pragma once

#include <memory>
#include <vector>

#include "platform/backend/x11/pixels.h"
#include "platform/backend/x11/shm_image.h"

namespace pelorin::backend::x11 {

class Transfer {
public:
    Transfer(::Display* dpy, const PixelLayout& layout, const ColorTable& display, bool use_shm)
        : dpy_(dpy), layout_(layout), display_(display), use_shm_(use_shm) {}
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Converts r of s (surface coordinates) and puts it at the same place of d.
    // Returns the bytes of pixels handed to the server.
    size_t put_converted(Drawable d, GC gc, const Surface& s, const Rect& r, const ColorTables& colors);
    // Reads the area of d that starts at src into r of s, by nearest colour.
    // False when the server cannot read it (the area lies outside d).
    bool read(Drawable d, Point src, Surface& s, const Rect& r);

    // The shared buffer, for routing completion events; null without one.
    ShmImage* shared() { return shm_.get(); }
    // A converted put the server has not finished reading.
    bool busy() const { return shm_ && shm_->busy(); }

private:
    bool ready();
    int rows_per_chunk(int width) const;
    bool read_chunk(Drawable d, int x, int y, int w, int h, Surface& s, Point at, NearestConverter& conv);

    ::Display* dpy_;
    const PixelLayout& layout_;
    const ColorTable& display_;
    bool use_shm_;
    std::unique_ptr<ShmImage> shm_;
    std::vector<uint32_t> client_;
    XImage* client_image_ = nullptr; // a header over client_
};

// Bytes that one chunk buffer holds: big enough for a tick's block in one go,
// small next to the screen.
inline constexpr size_t kTransferBytes = 1u << 20;

} // namespace pelorin::backend::x11
