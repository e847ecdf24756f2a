// Detection of other running instances of the program: every instance holds
// a shared lock on one lock file per display (or Windows directory) for its
// whole life, and a running saver holds a second byte of the same file, so
// that a saver can tell another saver from a configuration dialog. The
// kernel drops the locks of a process that dies, so a crashed instance never
// blocks later ones. The last instance to go removes the file.
#pragma once

#include <string>

#include "platform/core/unique_fd.h"

namespace pelorin::kernel {

// What this process is to the others.
enum class InstanceKind {
    Saver, // runs the saver and holds the screen
    Other, // a configuration dialog, or a saver that only asks
};

// Who else held the key when this process took it.
struct OtherInstances {
    bool any = false;   // any instance: a saver or a dialog
    bool saver = false; // a running saver

    // Whether a saver that starts now must not run: a saver already holds
    // the screen; any other instance stops only a saver that does not lock,
    // for a protected one that ended at once would be a lock that did not
    // happen.
    bool stop_saver(bool locks) const { return saver || (any && !locks); }
};

class InstanceLock {
public:
    InstanceLock() = default;
    InstanceLock(InstanceLock&& other) noexcept = default;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    ~InstanceLock() { release(); }

    // Who else holds the key right now. Afterwards this process holds it
    // too, as a saver or not, until the lock is destroyed or released. A key
    // that is an absolute path names a directory, whose ".pelorin.lock" is
    // used; any other key (a display name) gets a file in $XDG_RUNTIME_DIR,
    // or else in a directory of the user's own, $TMPDIR/pelorin-UID (made
    // with mode 0700 when missing). A lock file or directory that another
    // user owns or others can write could be held by anyone: it is not
    // trusted, standard error says why, and the answer is "none".
    [[nodiscard]] OtherInstances acquire(const std::string& key, InstanceKind kind = InstanceKind::Other);
    // Lets the lock go; the file goes with it when no other instance holds it.
    void release();
    bool held() const { return fd_.valid(); }

    // The lock file used for key.
    static std::string lock_path(const std::string& key);

private:
    UniqueFd fd_;
    UniqueFd dir_fd_;  // the private directory that holds the file, if any
    std::string name_; // the file's name in it, or its whole path
};

} // namespace pelorin::kernel
