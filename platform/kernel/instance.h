// Detection of another running instance of the program: every instance holds
// a shared lock on one lock file per display (or Windows directory) for its
// whole life. The kernel drops the lock of a process that dies, so a crashed
// instance never blocks later ones.
#pragma once

#include <string>

#include "platform/kernel/unique_fd.h"

namespace pelorin::kernel {

class InstanceLock {
public:
    InstanceLock() = default;
    InstanceLock(InstanceLock&&) = default;
    InstanceLock& operator=(InstanceLock&&) = default;

    // Whether ANOTHER instance holds the key right now. Afterwards this
    // process holds it too, until the lock is destroyed or released. A key
    // that is an absolute path names a directory, whose ".pelorin.lock" is
    // used; any other key (a display name) gets a file in $XDG_RUNTIME_DIR,
    // or else in a directory of the user's own, $TMPDIR/pelorin-UID (made
    // with mode 0700 when missing). A lock file or directory that another
    // user owns or others can write could be held by anyone: it is not
    // trusted, standard error says why, and the answer is "none".
    bool acquire(const std::string& key);
    void release() { fd_.reset(); }
    bool held() const { return fd_.valid(); }

    // The lock file used for key.
    static std::string lock_path(const std::string& key);

private:
    UniqueFd fd_;
};

} // namespace pelorin::kernel
