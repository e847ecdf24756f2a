#include "platform/keeper_wayland/session_lock.h"

namespace pelorin::keeper_wayland {

const ext_session_lock_v1_listener SessionLock::kListener = {
    // locked: every output is covered
    [](void* data, ext_session_lock_v1*) {
        auto& l = *static_cast<SessionLock*>(data);
        if (l.state_ == State::Asked) l.state_ = State::Locked;
    },
    // finished: refused (another locker), or ended by the compositor.
    // Nothing more is asked of it but its end: destroy before locked,
    // unlock_and_destroy after (the compositor has let the lock go).
    [](void* data, ext_session_lock_v1* lock) {
        auto& l = *static_cast<SessionLock*>(data);
        if (l.state_ == State::Locked)
            ext_session_lock_v1_unlock_and_destroy(lock);
        else
            ext_session_lock_v1_destroy(lock);
        l.state_ = State::Finished;
        l.lock_ = nullptr;
        if (l.finished_) l.finished_();
    },
};

SessionLock::~SessionLock() {
    // A lock left so stays locked: only unlock_and_destroy opens it, and
    // destroy on a locked session is the compositor's to refuse. Dropped
    // unasked, the session stays locked, as when the keeper dies.
    if (lock_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(lock_));
}

void SessionLock::lock(ext_session_lock_manager_v1* manager, std::function<void()> finished) {
    finished_ = std::move(finished);
    lock_ = ext_session_lock_manager_v1_lock(manager);
    ext_session_lock_v1_add_listener(lock_, &kListener, this);
    state_ = State::Asked;
}

void SessionLock::unlock() {
    if (!lock_) return;
    // Before locked, destroy takes the request back; after, only
    // unlock_and_destroy may end it.
    if (state_ == State::Locked)
        ext_session_lock_v1_unlock_and_destroy(lock_);
    else
        ext_session_lock_v1_destroy(lock_);
    lock_ = nullptr;
    state_ = State::Unlocked;
}

} // namespace pelorin::keeper_wayland
