#include "platform/core/shared_image.h"

#include <utility>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

namespace pelorin {

SharedImage::~SharedImage() { detach(); }

SharedImage::SharedImage(SharedImage&& o) noexcept
    : data_(std::exchange(o.data_, nullptr)), layout_(std::exchange(o.layout_, {})) {}

SharedImage& SharedImage::operator=(SharedImage&& o) noexcept {
    if (this != &o) {
        detach();
        data_ = std::exchange(o.data_, nullptr);
        layout_ = std::exchange(o.layout_, {});
    }
    return *this;
}

bool SharedImage::create(int width, int height) {
    detach();
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return false;
    const int stride = width * 4;
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* p = shmat(id, nullptr, 0);
    if (p == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    data_ = static_cast<uint8_t*>(p);
    layout_ = {id, width, height, stride};
    return true;
}

bool SharedImage::attach(const link::ImageLayout& layout, bool read_only) {
    detach();
    if (layout.id < 0 || layout.width <= 0 || layout.height <= 0 || layout.stride < layout.width * 4)
        return false;
    shmid_ds info{};
    if (shmctl(layout.id, IPC_STAT, &info) != 0 ||
        info.shm_segsz < static_cast<size_t>(layout.stride) * static_cast<size_t>(layout.height))
        return false;
    void* p = shmat(layout.id, nullptr, read_only ? SHM_RDONLY : 0);
    if (p == reinterpret_cast<void*>(-1)) return false;
    // The program draws the whole screen at once: one call maps every page,
    // far cheaper than a fault for each. The snapshot is read only where a
    // window shows the desktop (perhaps never): its pages map as read.
    if (!read_only)
        madvise(p, static_cast<size_t>(layout.stride) * static_cast<size_t>(layout.height),
                MADV_POPULATE_WRITE);
    data_ = static_cast<uint8_t*>(p);
    layout_ = layout;
    return true;
}

void SharedImage::mark_removed() {
    if (layout_.id >= 0) shmctl(layout_.id, IPC_RMID, nullptr);
}

void SharedImage::detach() {
    if (data_) shmdt(data_);
    data_ = nullptr;
    layout_ = {};
}

} // namespace pelorin
