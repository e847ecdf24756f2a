// ext_session_lock_v1: the compositor's own lock. Once locked, the session
// stays locked until the keeper unlocks it, even if the keeper dies; the
// keeper unlocks only after a program released its saver.
#pragma once

#include <functional>

#include "platform/keeper_wayland/protocols.h"
#include "platform/keeper_wayland/wl_ptr.h"

namespace pelorin::keeper_wayland {

class SessionLock {
public:
    enum class State { None, Asked, Locked, Finished, Unlocked };

    SessionLock() = default;
    ~SessionLock();
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;

    // finished: told at once, in the event, so that nothing more is
    // committed on a lock the compositor ended.
    void lock(ext_session_lock_manager_v1* manager, std::function<void()> finished);
    // Only after the right password: the session opens.
    void unlock();
    ext_session_lock_v1* get() const { return lock_; }
    State state() const { return state_; }

private:
    static const ext_session_lock_v1_listener kListener;
    ext_session_lock_v1* lock_ = nullptr;
    State state_ = State::None;
    std::function<void()> finished_;
};

} // namespace pelorin::keeper_wayland
