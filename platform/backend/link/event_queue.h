// Raw events waiting to be taken: a fixed ring, so that input never
// allocates. Full, the oldest motion makes room; without one, the newest
// event is lost.
#pragma once

#include <array>
#include <cstddef>

#include "platform/core/backend.h"

namespace pelorin::backend::linked {

class EventQueue {
public:
    static constexpr size_t kCapacity = 64;
    void push(const RawEvent& e);
    bool pop(RawEvent& out);
    bool empty() const { return count_ == 0; }
    bool full() const { return count_ == queue_.size(); }
    size_t room() const { return queue_.size() - count_; }

private:
    RawEvent& at(size_t i) { return queue_[(head_ + i) % queue_.size()]; }

    std::array<RawEvent, kCapacity> queue_{};
    size_t head_ = 0, count_ = 0;
};

} // namespace pelorin::backend::linked
