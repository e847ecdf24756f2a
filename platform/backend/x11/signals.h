// SIGTERM, SIGINT and SIGHUP ask the program to end: the event loop catches
// them through a SignalPipe and turns each into a Terminate event saying
// which it was (the platform's lock policy decides what each does).
#pragma once

#include <csignal>

#include "platform/core/backend.h"
#include "platform/core/signal_pipe.h"

namespace pelorin::backend::x11 {

inline Ending ending_of(int signal) {
    switch (signal) {
    case SIGINT: return Ending::Interrupt;
    case SIGHUP: return Ending::Hangup;
    default: return Ending::Close;
    }
}

} // namespace pelorin::backend::x11
