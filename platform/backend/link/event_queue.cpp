/*
 * Stores each event count_ places past head_ and takes from head_, modulo the capacity: with head_
 * 62 and three events waiting, the next goes into slot 1.
 */
#include "platform/backend/link/event_queue.h"

namespace pelorin::backend::linked {

void EventQueue::push(const RawEvent& e) {
    if (full()) {
        size_t i = 0;
        while (i < count_ && at(i).kind != RawEvent::Kind::Motion) ++i;
        if (i == count_) return;
        // Later events move down one place each, so their order survives.
        for (; i + 1 < count_; ++i) at(i) = at(i + 1);
        --count_;
    }
    at(count_) = e;
    ++count_;
}

bool EventQueue::pop(RawEvent& out) {
    if (empty()) return false;
    out = queue_[head_];
    head_ = (head_ + 1) % queue_.size();
    --count_;
    return true;
}

} // namespace pelorin::backend::linked
