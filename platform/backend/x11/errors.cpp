#include "platform/backend/x11/errors.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "platform/core/runtime.h"

namespace pelorin::backend::x11 {

namespace {

ErrorTrap* g_trap = nullptr;
bool g_lost = false;
XID g_host_window = 0;

// (request, error) pairs already reported; past the table, nothing more is.
struct Seen {
    unsigned char request = 0;
    unsigned char minor = 0;
    unsigned char error = 0;
};
std::array<Seen, 32> g_seen{};
size_t g_seen_count = 0;

// Serials of the latest failed requests, for waits on answers that a
// failed request never sends.
std::array<unsigned long, 64> g_failed{};
size_t g_failed_next = 0;

bool first_time(const XErrorEvent& e) {
    for (size_t i = 0; i < g_seen_count; ++i) {
        const Seen& s = g_seen[i];
        if (s.request == e.request_code && s.minor == e.minor_code && s.error == e.error_code) return false;
    }
    if (g_seen_count == g_seen.size()) return false;
    g_seen[g_seen_count++] = {e.request_code, e.minor_code, e.error_code};
    return true;
}

int on_io_error(::Display*) {
    g_lost = true;
    std::fprintf(stderr, "pelorin.scr: the connection to the X server is gone; ending\n");
    const int status = display_lost_status();
    std::fflush(nullptr);
    // Xlib cannot go on after this handler; the exit handlers skip X calls.
    std::exit(status);
}

} // namespace

int on_x_error(::Display* dpy, XErrorEvent* e) {
    g_failed[g_failed_next++ % g_failed.size()] = e->serial;
    if (g_trap) {
        if (!g_trap->code_) g_trap->code_ = e->error_code;
        return 0;
    }
    // The daemon that hosts a display mode takes its window away when it
    // stops it, whatever this program is doing with the window just then.
    if (g_host_window && e->resourceid == g_host_window) return 0;
    if (!first_time(*e)) return 0;
    char text[160] = {};
    XGetErrorText(dpy, e->error_code, text, sizeof text - 1);
    std::fprintf(stderr, "pelorin.scr: X error ignored: %s (request %d.%d, resource 0x%lx)\n", text,
                 e->request_code, e->minor_code, e->resourceid);
    return 0;
}

void install_error_handlers() {
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_io_error);
}

bool connection_lost() { return g_lost; }

void set_host_window(XID window) { g_host_window = window; }

bool request_failed(unsigned long serial) {
    for (unsigned long s : g_failed)
        if (s == serial && serial != 0) return true;
    return false;
}

ErrorTrap::ErrorTrap(::Display* dpy) : dpy_(dpy), outer_(g_trap) {
    // Errors of earlier requests belong to whoever made them.
    XSync(dpy_, False);
    g_trap = this;
}

ErrorTrap::~ErrorTrap() {
    XSync(dpy_, False);
    g_trap = outer_;
}

bool ErrorTrap::failed() {
    XSync(dpy_, False);
    return code_ != 0;
}

} // namespace pelorin::backend::x11
