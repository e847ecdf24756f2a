/*
 * Makes, attaches and releases one block of shared pixels, which is either a System V segment or a
 * memory file. file_ tells the two apart: with a descriptor in it the pixels were mapped, without
 * one they were attached, and detach picks the matching call. data_ and layout_ are set together,
 * and only once the memory has been obtained.
 */
#include "platform/core/shared_image.h"

#include <utility>

#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/stat.h>

namespace pelorin {

namespace {

// stride counts bytes and may exceed what a row needs: an image 100 pixels wide needs at least
// 400.
bool layout_ok(const link::ImageLayout& l) { return l.width > 0 && l.height > 0 && l.stride >= l.width * 4; }

} // namespace

SharedImage::~SharedImage() { detach(); }

SharedImage::SharedImage(SharedImage&& o) noexcept
    : data_(std::exchange(o.data_, nullptr)), layout_(std::exchange(o.layout_, {})),
      file_(std::move(o.file_)) {}

SharedImage& SharedImage::operator=(SharedImage&& o) noexcept {
    if (this != &o) {
        // The old memory goes first, while layout_ still gives the size to unmap.
        detach();
        data_ = std::exchange(o.data_, nullptr);
        layout_ = std::exchange(o.layout_, {});
        file_ = std::move(o.file_);
    }
    return *this;
}

bool SharedImage::create(int width, int height, Memory memory) {
    detach();
    // The limit keeps stride within 131068 bytes, but the whole image can pass what an int holds,
    // so size is worked out in size_t.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return false;
    const int stride = width * 4;
    const link::ImageLayout layout{memory == Memory::File ? link::kPassedFd : -1, width, height, stride};
    const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
    if (memory == Memory::File) {
        UniqueFd file(memfd_create("pelorin-image", MFD_CLOEXEC | MFD_ALLOW_SEALING));
        if (!file.valid() || ftruncate(file.get(), static_cast<off_t>(size)) != 0) return false;
        // The program and the compositor map it too: neither may shrink it
        // under the keeper's reads.
        fcntl(file.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
        // map reads the descriptor from file_, so it is stored first and dropped again if mapping
        // fails.
        file_ = std::move(file);
        if (map(layout, false)) return true;
        file_.reset();
        return false;
    }
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* p = shmat(id, nullptr, 0);
    // shmat reports failure as -1, not null. A segment would outlast the process, so one that
    // cannot be attached is removed here.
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
    if (layout.id < 0 || !layout_ok(layout)) return false;
    shmid_ds info{};
    // The segment's real size is compared before attaching: a layout that claims more rows than it
    // holds would send reads past its end.
    if (shmctl(layout.id, IPC_STAT, &info) != 0 ||
        info.shm_segsz < static_cast<size_t>(layout.stride) * static_cast<size_t>(layout.height))
        return false;
    void* p = shmat(layout.id, nullptr, read_only ? SHM_RDONLY : 0);
    if (p == reinterpret_cast<void*>(-1)) return false;
    data_ = static_cast<uint8_t*>(p);
    layout_ = layout;
    return true;
}

bool SharedImage::attach(const link::ImageLayout& layout, UniqueFd file, bool read_only) {
    // A layout that names a segment must come without a file. If a file comes with it, the call
    // fails before any detach, and the image already held stays.
    if (layout.id != link::kPassedFd) return !file.valid() && attach(layout, read_only);
    detach();
    if (!layout_ok(layout) || !file.valid()) return false;
    struct stat info {};
    // A file that could still shrink would fault the reader that maps it.
    const int seals = fcntl(file.get(), F_GET_SEALS);
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || seals < 0 || !(seals & F_SEAL_SHRINK) ||
        static_cast<size_t>(info.st_size) <
            static_cast<size_t>(layout.stride) * static_cast<size_t>(layout.height))
        return false;
    file_ = std::move(file);
    if (map(layout, read_only)) return true;
    file_.reset();
    return false;
}

// As for a segment, pages are made where they are written: the program maps
// the rows it takes in runs.
bool SharedImage::map(const link::ImageLayout& layout, bool read_only) {
    const size_t size = static_cast<size_t>(layout.stride) * static_cast<size_t>(layout.height);
    const int protection = read_only ? PROT_READ : PROT_READ | PROT_WRITE;
    // MAP_SHARED makes what is written here visible to the other processes that map the file.
    void* p = mmap(nullptr, size, protection, MAP_SHARED, file_.get(), 0);
    if (p == MAP_FAILED) return false;
    data_ = static_cast<uint8_t*>(p);
    layout_ = layout;
    return true;
}

void SharedImage::mark_removed() {
    if (layout_.id >= 0) shmctl(layout_.id, IPC_RMID, nullptr);
}

void SharedImage::detach() {
    // bytes() is computed from layout_, so the layout is cleared only after the unmapping.
    if (data_ && file_.valid())
        munmap(data_, bytes());
    else if (data_)
        shmdt(data_);
    file_.reset();
    data_ = nullptr;
    layout_ = {};
}

} // namespace pelorin
