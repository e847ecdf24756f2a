// SIGTERM, SIGINT and SIGHUP end the program the way a close does: their
// handler only writes to a pipe that the event loop polls beside the X
// connection, and the loop turns it into a Terminate event.
#pragma once

namespace pelorin::backend::x11 {

class SignalPipe {
public:
    SignalPipe();
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    bool ok() const { return read_fd_ >= 0; }
    int fd() const { return read_fd_; }
    // True once for each batch of signals that came in.
    bool take();

private:
    int read_fd_ = -1;
};

} // namespace pelorin::backend::x11
