// What the backend and its windows share: the connection, the screen's pixel
// layout, the transfer buffer, the grabs, the live windows. Windows hold it
// by shared pointer, so the connection outlives every one of them.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/x11/pixels.h"
#include "platform/backend/x11/stats.h"
#include "platform/backend/x11/transfer.h"
#include "platform/backend/x11/xlib.h"
#include "platform/core/backend.h"
#include "platform/core/geometry.h"
#include "platform/core/options.h"
#include "platform/x11_shared/display_key.h"
#include "platform/x11_shared/grab.h"
#include "platform/x11_shared/guard.h"

namespace pelorin::backend::x11 {

using x11_shared::InputGrab;
using x11_shared::StackGuard;

class X11TopLevel;

struct Atoms {
    Atom wm_protocols = 0, wm_delete_window = 0, wm_transient_for = 0;
    Atom net_wm_name = 0, net_wm_icon = 0, net_wm_pid = 0, net_active_window = 0;
    Atom net_wm_window_type = 0, net_wm_window_type_dialog = 0, utf8_string = 0;
};

class Context {
public:
    // Null, with the reason, when the display cannot be opened or used.
    static std::shared_ptr<Context> open(const ColorTable& display, const Options& o, std::string& error);
    Context() = default;
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    ::Display* dpy = nullptr;
    int screen = 0;
    Window root = 0;
    // XSCREENSAVER_WINDOW: the window the saver draws into; 0 when none.
    Window embed = 0;
    bool embed_gone = false; // its owner destroyed it
    PixelLayout layout;
    Colormap colormap = 0; // for windows of the layout's visual
    bool use_shm = false;
    int completion_type = -1;
    int randr_event_base = -1;
    Atoms atoms;
    // The emulated display's colours, as GDI keeps them; and the server
    // pixels made from them.
    const ColorTable* display = nullptr;
    ColorTables colors;
    std::unique_ptr<Transfer> transfer;
    Stats stats;
    InputGrab grab;
    // What the pointer shows over our windows, and the server's cursors for
    // the shapes, made when first shown.
    PointerShape cursor_shape = PointerShape::Arrow;
    std::array<Cursor, 4> shape_cursors{};
    // Keeps the saver's windows up while the grabs are held.
    StackGuard guard;
    // The screen as the program sees it: the root, or the embedding window.
    Size screen_size;
    // XSS_SLEEP_LOCK_FD: held open until the saver shows and holds the input.
    int sleep_lock_fd = -1;
    // Where the pointer is, known from the events that the pointer grab
    // brings (every move comes to us then) and from our own warps.
    struct Pointer {
        bool known = false;
        Point pos;
        unsigned long warp_serial = 0; // events the server made before the warp are older
    } pointer;

    std::vector<X11TopLevel*> windows;
    X11TopLevel* saver = nullptr;

    X11TopLevel* find(Window w) const;
    // Routes a put completion to the buffer it frees.
    void completed(ShmSeg segment);
    // Waits up to timeout_ms for an event that matches, leaving the others
    // queued. False when none came.
    bool wait_for(Bool (*match)(::Display*, XEvent*, XPointer), XPointer arg, int timeout_ms, XEvent& out);
    void close_sleep_lock();
    // The cursor that our windows (and the pointer grab) show now.
    Cursor cursor();
};

} // namespace pelorin::backend::x11
