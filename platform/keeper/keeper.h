// The keeper: on X11 a locking saver is two processes. This small one
// (Xlib and the kernel layer's profile and instance services, no fonts, no
// drawing, no dialogs) covers the screen, holds the keyboard and the pointer
// on the root for the whole run and keeps the cover on top; the program
// that draws and asks for the password is its child, which gets its input
// from the keeper over a private link. A child that dies leaves the screen
// covered and locked: the keeper paints the cover black and starts another,
// backing off, while the saver is password-protected. docs/lock.md walks it.
#pragma once

#include <string>
#include <vector>

namespace pelorin::keeper {

struct Settings {
    std::string program;            // the program to start as the child
    std::vector<std::string> argv;  // its arguments, argv[0] included
    std::string section, key, file; // where its password protection is kept
};

// Runs the keeper to its end; the exit status: 0 when the user ended the
// saver (or another instance runs), 1 when a protected saver could not
// lock or lost its lock, else the status of an unprotected child that
// failed.
int run_keeper(const Settings& settings);

} // namespace pelorin::keeper
