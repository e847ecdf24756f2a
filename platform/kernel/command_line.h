// The one argument text that the program's entry reads, made from the
// arguments the program was started with.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin::kernel {

// The arguments after the program's name, joined with single blanks. Started
// by xscreensaver (embedded), the options that xscreensaver gives every
// display mode about its window (-root, --root, -window, -window-id ID and
// --window-id ID) are left out, so that "/s --window-id 0x600E22" runs, and
// an argument text left empty runs the saver: in a window that a daemon
// gives it, the program is a display mode.
// Embedded, the settings that xscreensaver's dialog puts on the command line
// (-falling, -billiard, -desktop, -black) are left out too, and handed back
// in settings when it is given.
std::string argument_text(std::span<const char* const> args, bool embedded,
                          std::vector<std::string>* settings = nullptr);

// Whether the argument text runs the saver ("/s", "-s" or "s", in any case),
// as the program's entry reads it: on X11 the platform covers the screen
// before the program starts, so it has to know first.
bool asks_to_run(std::string_view text);

} // namespace pelorin::kernel
