/*
 * Uses one 1x1 bitmap as both shape and mask, and frees it once the cursor is made.
 */
#include "platform/x11_shared/hidden_cursor.h"

namespace pelorin::x11_shared {

Cursor make_hidden_cursor(::Display* dpy, Window root) {
    static const char empty[1] = {0};
    Pixmap bits = XCreateBitmapFromData(dpy, root, empty, 1, 1);
    XColor black{};
    Cursor c = XCreatePixmapCursor(dpy, bits, bits, &black, &black, 0, 0);
    XFreePixmap(dpy, bits);
    return c;
}

} // namespace pelorin::x11_shared
