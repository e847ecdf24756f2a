#include "platform/core/handles.h"

#include <algorithm>
#include <memory>

namespace pelorin {

uint16_t HandleTable::add(ObjectKind kind, void* object) {
    if (kind == ObjectKind::Free || object == nullptr) return 0;
    for (;;) {
        // Hand out numbers round-robin so a stale handle stays invalid for as
        // long as possible instead of naming the next object made.
        const size_t n = entries_.size();
        size_t h = next_;
        for (size_t tried = 0; tried < n; ++tried, ++h) {
            if (h >= n) h = 1;
            Entry& e = entries_[h];
            if (e.kind == ObjectKind::Free) {
                e.kind = kind;
                e.object = object;
                next_ = static_cast<uint16_t>(h + 1 < n ? h + 1 : 1);
                return static_cast<uint16_t>(h);
            }
        }
        if (n >= kMaxSize) return 0;
        next_ = static_cast<uint16_t>(n);
        entries_.resize(std::min(n * 2, kMaxSize));
    }
}

void HandleTable::remove(uint16_t handle) {
    if (handle == 0 || handle >= entries_.size()) return;
    entries_[handle] = Entry{};
}

ObjectKind HandleTable::kind(uint16_t handle) const {
    return handle < entries_.size() ? entries_[handle].kind : ObjectKind::Free;
}

void* HandleTable::get(uint16_t handle, ObjectKind kind) const {
    if (handle == 0 || handle >= entries_.size()) return nullptr;
    const Entry& e = entries_[handle];
    return e.kind == kind ? e.object : nullptr;
}

HandleTable& handles() {
    // Never destroyed: windows and GDI objects may still be let go of from
    // other static destructors at exit.
    alignas(HandleTable) static unsigned char storage[sizeof(HandleTable)];
    static HandleTable* table = std::construct_at(reinterpret_cast<HandleTable*>(storage));
    return *table;
}

} // namespace pelorin
