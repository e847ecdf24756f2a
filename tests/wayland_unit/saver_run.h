// The real pelorin.scr /s on the test compositor: a protected saver with
// the password "abc", in a Windows directory of its own, in a process group
// of its own so that the programs its keeper starts go with it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace pelorin::test::wl {

class LockServer;

class SaverRun {
public:
    explicit SaverRun(const LockServer& server);
    ~SaverRun();
    SaverRun(const SaverRun&) = delete;
    SaverRun& operator=(const SaverRun&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // The exit status once it ends within timeout; 128 + n for signal n.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout);
    bool running();
    // The processes the keeper started (its programs, one per output).
    std::vector<pid_t> children() const;
    std::string stderr_text() const;

private:
    std::string dir_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

} // namespace pelorin::test::wl
