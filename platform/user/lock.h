// The platform's lock policy, in one place: which part a new top-level
// window plays, whether a locking saver may start and how its input is held
// (through Backend::hold_input), whether a signal may end it, and the exit
// status of a saver that could not lock or lost its lock. docs/lock.md walks
// the whole lock path.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/backend.h"
#include "platform/kernel/program_strings.h"
#include "win16.h"

namespace pelorin::user {

struct Window;

namespace lock {

// The program's strings that name its protection (the kernel reads them).
using kernel::program_protection;
using kernel::program_string;
using kernel::ProgramString;

// The saver is a full-screen topmost popup; while it runs, every other new
// top-level window is over it; else a window is an ordinary popup.
backend::Role role_for(const Window& w);

// Before the saver window is made: holds the input. False when the saver
// must not start; standard error says why, and a protected saver's failure
// becomes the exit status (see exit_status).
bool begin_saver(HWND saver);
// A window goes: when it is the saver, the input is let go.
void forget(HWND hwnd);

// Whether the saver runs and locks the screen now: the platform holds the
// input for it and its protection setting (read afresh) is on.
bool saver_locks();

// Whether a request to end the program from outside is obeyed: a close
// always is; an interrupt or a hangup is not while the saver locks.
bool obeys(backend::Ending ending);

// The program's exit status, given the status its entry returned: 1 when a
// protected saver could not lock; else the program's own.
int exit_status(int program_status);

} // namespace lock
} // namespace pelorin::user
