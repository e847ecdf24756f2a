/*
 * Destroys windows from a copy of z_order(), since DestroyWindow may change that list, then clears
 * what remains.
 */
#include "platform/user/shutdown.h"

#include "platform/user/window.h"

namespace pelorin::user {

void destroy_all_windows() {
    for (HWND h : std::vector<HWND>(z_order())) DestroyWindow(h);
    clear_timers();
    clear_messages();
    reset_cursor();
}

} // namespace pelorin::user
