#include "platform/core/pixel_store.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace pelorin {

namespace {
// Sanitized builds keep every block on the heap, where the address
// sanitizer watches its bounds.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapLargeBlocks = false;
#else
constexpr bool kMapLargeBlocks = true;
#endif
} // namespace

PixelStore::PixelStore(size_t bytes) : size_(bytes) {
    if (bytes == 0) return;
    if (bytes < kMappedFrom || !kMapLargeBlocks) {
        small_ = std::make_unique<uint8_t[]>(bytes);
        return;
    }
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    // Only advice: without huge pages the memory is the same, only slower to
    // fault in, a tick at a time as the ball reaches new rows.
    madvise(p, bytes, MADV_HUGEPAGE);
    mapped_ = static_cast<uint8_t*>(p);
}

PixelStore::~PixelStore() { release(); }

PixelStore::PixelStore(PixelStore&& o) noexcept { *this = std::move(o); }

PixelStore& PixelStore::operator=(PixelStore&& o) noexcept {
    if (this == &o) return *this;
    release();
    small_ = std::move(o.small_);
    mapped_ = std::exchange(o.mapped_, nullptr);
    size_ = std::exchange(o.size_, 0);
    return *this;
}

void PixelStore::release() noexcept {
    if (mapped_) munmap(mapped_, size_);
    mapped_ = nullptr;
    small_.reset();
    size_ = 0;
}

} // namespace pelorin
