// Active grabs of the keyboard and the pointer, so that every key and mouse
// event comes to the saver and none to the windows behind it. Taken on the
// root window, they hold for as long as the connection lives: unmapping,
// moving or covering any window cannot drop them. Xlib only.
#pragma once

#include <string>

#include <X11/Xlib.h>

namespace pelorin::x11_shared {

class InputGrab {
public:
    // Takes both grabs on `on`, retrying for up to a second while another
    // client holds one. False, with why, when both cannot be held (then
    // neither is).
    bool take(::Display* dpy, Window on, Cursor cursor, std::string& why);
    void set_cursor(::Display* dpy, Cursor cursor);
    void release(::Display* dpy);
    bool held() const { return keyboard_ && pointer_; }

private:
    bool keyboard_ = false;
    bool pointer_ = false;
};

} // namespace pelorin::x11_shared
