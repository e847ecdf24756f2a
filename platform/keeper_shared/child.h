// The keeper's child: the program that draws, started with its end of the
// link in its environment and no display to open, and the back-off between
// restarts.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <csignal>

#include <sys/types.h>

#include "platform/core/unique_fd.h"

namespace pelorin::keeper {

class Child {
public:
    Child() = default;
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Starts program with argv (argv[0] included) and its end of a new link
    // in its environment: PELORIN_KEEPER names it, and neither DISPLAY nor
    // WAYLAND_DISPLAY nor XSS_SLEEP_LOCK_FD (the keeper closed it) is there.
    // Its only inherited descriptor besides the standard ones is the link.
    // False, with why, when it cannot be started.
    bool start(const std::string& program, const std::vector<std::string>& argv, std::string& why);
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // The keeper's end of the link; -1 without a child.
    int link_fd() const { return link_.get(); }

    // Collects the child when it has ended: true with its wait status.
    bool reap(int& wait_status);
    void signal(int signal);
    // How long the child that just ended ran.
    std::chrono::steady_clock::duration ran_for() const { return ended_ - started_; }

private:
    void close_link();
    [[noreturn]] static void exec_in_child(const char* program, char* const* args, char* const* env,
                                           int link_end, const sigset_t& mask);

    pid_t pid_ = -1;
    UniqueFd link_;
    std::chrono::steady_clock::time_point started_, ended_;
};

// The wait between restarts: 1 s after the first quick death, doubling to at
// most 30 s; a child that ran for longer than that starts the count again.
class Backoff {
public:
    std::chrono::seconds after_death(std::chrono::steady_clock::duration ran_for);

private:
    int quick_deaths_ = 0;
};

// "status 3", "signal SIGSEGV": how a child ended, for standard error.
std::string describe_end(int wait_status);
// The keeper's own status for a child that ended so: its status, or 128
// and the signal, as a shell gives it.
int status_of_end(int wait_status);

} // namespace pelorin::keeper
