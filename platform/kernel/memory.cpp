// Local memory and the module services that have nothing to do here.
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "platform/core/api_guard.h"
#include "win16.h"

namespace {

// Blocks by address, so that freeing a stray pointer fails instead of
// corrupting the heap.
struct LocalHeap {
    std::mutex mutex;
    std::map<const void*, std::unique_ptr<std::byte[]>> blocks;
};

LocalHeap& local_heap() {
    static LocalHeap heap;
    return heap;
}

} // namespace

HLOCAL LocalAlloc(UINT flags, UINT bytes) try {
    if (bytes == 0) return nullptr;
    try {
        auto block = (flags & LMEM_ZEROINIT) ? std::make_unique<std::byte[]>(bytes)
                                             : std::make_unique_for_overwrite<std::byte[]>(bytes);
        void* address = block.get();
        LocalHeap& heap = local_heap();
        std::lock_guard lock(heap.mutex);
        heap.blocks.emplace(address, std::move(block));
        return address;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
PELORIN_API_CATCH(0)

HLOCAL LocalFree(HLOCAL mem) try {
    if (!mem) return nullptr;
    LocalHeap& heap = local_heap();
    std::lock_guard lock(heap.mutex);
    return heap.blocks.erase(mem) ? nullptr : mem;
}
PELORIN_API_CATCH(0)

// No modules are loaded here: no pen extension, no other library.
FARPROC GetProcAddress(HMODULE module, LPCSTR name) try { return nullptr; }
PELORIN_API_CATCH(0)

// Procedures need no thunk to reach their data on this machine.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance) try { return proc; }
PELORIN_API_CATCH(0)

void FreeProcInstance(FARPROC proc) try {}
PELORIN_API_CATCH()
