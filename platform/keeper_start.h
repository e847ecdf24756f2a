// How a saver run becomes its keeper, for the launcher (bin/pelorin.scr)
// and for the program when it runs without the launcher's decision (an
// xscreensaver window that named the root).
#pragma once

#include <string>

#include "platform/core/options.h"

namespace pelorin {

// The keeper that a run takes (its file name, in the program's directory),
// or none: a saver run outside a daemon's window, on X11 or on Wayland.
// o.video is the run's (video_for).
const char* keeper_for(const Options& o, bool runs);

// Execs keeper for program, which it starts with argv (argv[0] included),
// giving it the program's password protection; returns only when the exec
// failed, with errno set.
void exec_keeper(const std::string& keeper, const std::string& program, int argc, char** argv);

// Settings that another user could change are no settings: a protected
// saver that started on them would be a lock that another user opens.
// Returns the exit status after saying why, or -1 when they may be used.
int refuse_untrusted_windows_dir(bool locks);

} // namespace pelorin
