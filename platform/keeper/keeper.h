// The keeper: on X11 a locking saver is two processes, and this small one
// (Xlib and the kernel layer's profile and instance services, no fonts, no
// drawing, no dialogs) is the only one that talks to the X server. It covers
// the screen, holds the keyboard and the pointer on the root for the whole
// run, keeps the cover on top and presents into it; the program that draws
// and asks for the password is its child, with no display connection: it
// draws into a screen image in shared memory and hears its input from the
// keeper over a private link (platform/core/link_protocol.h). A child that
// dies or stops answering leaves the screen covered and locked: the keeper
// paints the cover black and starts another, backing off, while the saver
// is password-protected. docs/lock.md walks it.
#pragma once

#include "platform/keeper_shared/entry.h"

namespace pelorin::keeper {

// Runs the keeper to its end; the exit status: 0 when the user ended the
// saver (or another instance runs), 1 when a protected saver could not
// lock or lost its lock, else the status of an unprotected child that
// failed.
int run_keeper(const Settings& settings);

} // namespace pelorin::keeper
