// A wl_buffer over memory shared with the compositor: the program's own
// screen image (its memfd, no copy), or a black one of the keeper's.
#pragma once

#include <cstdint>

#include "platform/core/unique_fd.h"
#include "platform/keeper_wayland/protocols.h"
#include "platform/keeper_wayland/wl_ptr.h"

namespace pelorin::keeper_wayland {

class ShmBuffer {
public:
    // A buffer of 0x00RRGGBB pixels (XRGB8888, or the format given) over
    // fd; false on failure.
    bool create(wl_shm* shm, int fd, int width, int height, int stride,
                uint32_t format = WL_SHM_FORMAT_XRGB8888);
    // A black buffer of its own memory.
    bool create_black(wl_shm* shm, int width, int height);
    void reset() { buffer_.reset(); }

    wl_buffer* get() const { return buffer_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    WlPtr<wl_buffer> buffer_;
    int width_ = 0, height_ = 0;
};

} // namespace pelorin::keeper_wayland
