#include "platform/keeper_wayland/buffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace pelorin::keeper_wayland {

bool ShmBuffer::create(wl_shm* shm, int fd, int width, int height, int stride, uint32_t format) {
    buffer_.reset();
    if (!shm || fd < 0 || width <= 0 || height <= 0 || stride < width * 4) return false;
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, stride * height);
    if (!pool) return false;
    buffer_.reset(wl_shm_pool_create_buffer(pool, 0, width, height, stride, format));
    // The buffer keeps the pool's memory.
    wl_shm_pool_destroy(pool);
    width_ = width, height_ = height;
    return buffer_ != nullptr;
}

bool ShmBuffer::create_black(wl_shm* shm, int width, int height) {
    UniqueFd fd(memfd_create("pelorin-black", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd.valid() || ftruncate(fd.get(), static_cast<off_t>(width) * height * 4) != 0) return false;
    // Zeros, nobody else's to write. Not sealed against writing: the
    // compositor maps shm pools writable, and refuses one it cannot.
    fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
    return create(shm, fd.get(), width, height, width * 4);
}

} // namespace pelorin::keeper_wayland
