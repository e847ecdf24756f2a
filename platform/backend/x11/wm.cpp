/*
 * Writes the window properties that tell a window manager what a window is and how to treat it.
 * set_common_properties() gives title, class and process; set_managed_properties() adds what a
 * window under the manager's control needs, including the fixed size, which can also be renewed on
 * its own. The setters only queue requests and leave flushing to the caller. Looking up the active
 * window is different, as it waits for the server's reply.
 */
#include "platform/backend/x11/wm.h"

#include <X11/Xatom.h>

#include <vector>

#include <unistd.h>

#include "platform/backend/x11/errors.h"
#include "platform/core/colors.h"

namespace pelorin::backend::x11 {

namespace {

bool is_ascii(const std::string& s) {
    // The byte is taken as unsigned because plain char may be signed: 0xC3, the first byte of a
    // UTF-8 pair, would then be negative and pass for ASCII.
    for (unsigned char ch : s)
        if (ch >= 0x80) return false;
    return true;
}

void set_string(Context& c, Window w, Atom property, Atom type, const std::string& s) {
    XChangeProperty(c.dpy, w, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
}

} // namespace

void set_title_properties(Context& c, Window w, const std::string& utf8) {
    set_string(c, w, c.atoms.net_wm_name, c.atoms.utf8_string, utf8);
    // WM_NAME in its classic type when it can be, else as UTF-8 as most
    // window managers accept.
    set_string(c, w, XA_WM_NAME, is_ascii(utf8) ? XA_STRING : c.atoms.utf8_string, utf8);
}

void set_common_properties(Context& c, Window w, const std::string& title_utf8) {
    set_title_properties(c, w, title_utf8);
    XClassHint hint{const_cast<char*>("pelorin.scr"), const_cast<char*>("Pelorin")};
    XSetClassHint(c.dpy, w, &hint);
    // Xlib reads a whole long for each format-32 item, eight bytes on 64-bit Linux, so passing the
    // address of a pid_t would read past it.
    const long pid = getpid();
    XChangeProperty(c.dpy, w, c.atoms.net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
}

void set_fixed_size(Context& c, Window w, const Rect& r) {
    XSizeHints* h = XAllocSizeHints();
    if (!h) return;
    h->flags = PPosition | PSize | PMinSize | PMaxSize;
    h->x = r.left;
    h->y = r.top;
    // Equal minimum and maximum sizes ask the window manager not to offer resizing.
    h->width = h->min_width = h->max_width = std::max(1, r.width());
    h->height = h->min_height = h->max_height = std::max(1, r.height());
    XSetWMNormalHints(c.dpy, w, h);
    XFree(h);
}

Window active_desktop_window(Context& c) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window active = 0;
    ErrorTrap trap(c.dpy);
    // Success does not mean that the property exists: a missing one comes back with type None.
    // Type, format and count are therefore checked before the data is read, and on a mismatch the
    // result is 0.
    if (XGetWindowProperty(c.dpy, c.root, c.atoms.net_active_window, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        data && type == XA_WINDOW && format == 32 && count == 1)
        active = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return active;
}

void set_managed_properties(Context& c, Window w, const Rect& r, Window owner, bool owner_is_foreign) {
    // With this protocol announced, the window manager asks for a close by message instead of
    // cutting the client's connection.
    Atom protocols[] = {c.atoms.wm_delete_window};
    XSetWMProtocols(c.dpy, w, protocols, 1);
    set_fixed_size(c, w, r);
    XWMHints* wm = XAllocWMHints();
    if (wm) {
        wm->flags = InputHint | StateHint;
        wm->input = True;
        wm->initial_state = NormalState;
        XSetWMHints(c.dpy, w, wm);
        XFree(wm);
    }
    // An owner of our own comes first; for a foreign owner, the window active at this moment
    // stands in. If neither gives a window, no dialog type is set either.
    const Window transient_for = owner ? owner : owner_is_foreign ? active_desktop_window(c) : 0;
    if (transient_for) {
        XSetTransientForHint(c.dpy, w, transient_for);
        const Atom dialog = c.atoms.net_wm_window_type_dialog;
        XChangeProperty(c.dpy, w, c.atoms.net_wm_window_type, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&dialog), 1);
    }
}

void set_icon_property(Context& c, Window w, const Surface& icon) {
    if (!icon.valid()) return;
    // Format-32 properties travel as longs on the client side.
    std::vector<long> data;
    // The layout is width, height, then the pixels row by row: a 16 x 16 icon takes 2 + 256 = 258
    // items.
    data.reserve(2 + static_cast<size_t>(icon.width()) * icon.height());
    data.push_back(icon.width());
    data.push_back(icon.height());
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const Rgb rgb = rgb_in(icon.format(), c.display->system_palette(), icon.get(x, y));
            // Packed as ARGB with full opacity: red 0x12, green 0x34 and blue 0x56 give
            // 0xFF123456.
            data.push_back(
                static_cast<long>(0xFF000000u | (uint32_t{rgb.r} << 16) | (uint32_t{rgb.g} << 8) | rgb.b));
        }
    XChangeProperty(c.dpy, w, c.atoms.net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

} // namespace pelorin::backend::x11
