// Ending the program: what the window manager undoes before exit.
#pragma once

namespace pelorin::user {

// Destroys every window still there (each hears WM_DESTROY) and drops every
// message and timer left.
void destroy_all_windows();

} // namespace pelorin::user
