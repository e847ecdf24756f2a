// One 16-bit handle space for every window and graphics object, and a pool
// that reuses freed objects so steady-state work does not allocate.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace pelorin {

enum class ObjectKind : uint8_t {
    Free = 0,
    Window,
    DC,
    Bitmap,
    Pen,
    Brush,
    Palette,
    Font,
    Icon,
    Cursor,
    Menu,
};

class HandleTable {
public:
    // 0 when the table is full.
    uint16_t add(ObjectKind kind, void* object);
    void remove(uint16_t handle);
    ObjectKind kind(uint16_t handle) const;
    void* get(uint16_t handle, ObjectKind kind) const;
    template <class T>
    T* get_as(uint16_t handle, ObjectKind k) const {
        return static_cast<T*>(get(handle, k));
    }

private:
    struct Entry {
        ObjectKind kind = ObjectKind::Free;
        void* object = nullptr;
    };
    // Grows (to 65536 at most) only when every handle it has is in use, so
    // the table stays as small as what lives at once.
    static constexpr size_t kFirstSize = 1024;
    static constexpr size_t kMaxSize = 65536;
    std::vector<Entry> entries_ = std::vector<Entry>(kFirstSize);
    uint16_t next_ = 1;
};

HandleTable& handles();

// Objects live in stable storage; a released object is handed out again.
template <class T>
class Pool {
public:
    T* acquire() {
        if (!free_.empty()) {
            T* t = free_.back();
            free_.pop_back();
            *t = T{};
            return t;
        }
        items_.push_back(std::make_unique<T>());
        free_.reserve(items_.size());
        return items_.back().get();
    }
    void release(T* t) {
        if (t) free_.push_back(t);
    }

private:
    std::vector<std::unique_ptr<T>> items_;
    std::vector<T*> free_;
};

} // namespace pelorin
