// The compositor's objects, owned and touched by its thread alone. Each
// protocol object's state lives in a struct that its wl_resource points to
// and that goes when the resource goes.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wayland-server-core.h>
#include <xkbcommon/xkbcommon.h>

#include "tests/wayland_unit/server/lock_server.h"
#include "tests/wayland_unit/server/record.h"

namespace pelorin::test::wl {

struct Server;
struct LockSurface;

struct Output {
    Server& server;
    int index;
    OutputSpec spec;
    int x; // logical, the outputs side by side
    wl_global* global = nullptr;
    wl_global* removed_global = nullptr; // until its timer destroys it
    wl_event_source* removal_timer = nullptr;
    std::vector<wl_resource*> resources;
    std::vector<wl_resource*> xdg_resources;
    bool removed = false;

    Output(Server& s, int i, OutputSpec sp, int left) : server(s), index(i), spec(sp), x(left) {}
    int logical_width() const { return spec.width / spec.scale; }
    int logical_height() const { return spec.height / spec.scale; }
};

struct Damage {
    int x, y, width, height;
    bool in_buffer; // damage_buffer's, else the surface's coordinates
};

// wl_surface's double-buffered state.
struct SurfaceState {
    bool attached = false; // a wl_surface.attach since the last commit
    wl_resource* buffer = nullptr;
    int scale = 1;
    std::vector<Damage> damage;
};

enum class Role { None, LockSurface, Cursor };

// Nulls *slot when the buffer it watches is destroyed.
struct BufferWatch {
    wl_listener listener{}; // first: the notify casts back from it
    wl_resource** slot = nullptr;
};

struct Surface {
    Server& server;
    wl_resource* resource;
    SurfaceState pending;
    wl_resource* buffer = nullptr; // committed, until the client destroys it
    int buffer_width = 0;
    int buffer_height = 0;
    int scale = 1;
    int64_t damaged_pixels = 0; // of the buffer, by the last commit
    bool ever_attached = false;
    bool ever_committed = false;
    Role role = Role::None;
    LockSurface* lock_surface = nullptr;
    BufferWatch pending_watch;
    BufferWatch committed_watch;

    Surface(Server& s, wl_resource* r) : server(s), resource(r) {}
};

struct FrameCallback {
    wl_resource* resource;
    Surface* surface; // null once the surface went
    bool committed;
};

struct SessionLock {
    Server& server;
    wl_resource* resource;
    bool locked_sent = false;
    bool finished_sent = false;
    bool destroyed_by_request = false;
    std::vector<LockSurface*> surfaces;

    SessionLock(Server& s, wl_resource* r) : server(s), resource(r) {}
};

struct LockSurface {
    Server& server;
    wl_resource* resource;
    SessionLock* lock; // null once the lock object went
    Surface* surface;  // null once the wl_surface went
    Output* output;
    struct Configure {
        uint32_t serial;
        int width, height;
    };
    std::vector<Configure> configures; // sent, neither acked nor older than one acked
    uint32_t acked_serial = 0;
    int acked_width = 0;
    int acked_height = 0;
    // The first configure held back, and its timer, removed with the surface.
    bool first_configure_held = false;
    wl_event_source* configure_timer = nullptr;
    bool drawn = false;
    // Its lock got `finished` and the client answered it: from then on no
    // request of this surface can have been on its way before.
    bool finished_answered = false;

    LockSurface(Server& s, wl_resource* r, SessionLock* l, Surface* surf, Output* o)
        : server(s), resource(r), lock(l), surface(surf), output(o) {}
};

struct Seat {
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    int keymap_fd = -1;
    uint32_t keymap_size = 0;
    std::vector<wl_resource*> keyboards;
    std::vector<wl_resource*> pointers;
    wl_resource* keyboard_focus = nullptr; // a wl_surface
    wl_resource* pointer_focus = nullptr;
    std::vector<uint32_t> pressed;
    uint32_t mods[4] = {};
};

struct Server {
    ServerOptions options;
    wl_display* display = nullptr;
    wl_event_loop* loop = nullptr;
    std::mutex& mutex;
    Record& record;
    std::vector<std::unique_ptr<Output>> outputs;
    std::vector<Surface*> surfaces;
    std::vector<FrameCallback> frames;
    Seat seat;
    SessionLock* active_lock = nullptr;
    uint32_t serial = 0;

    Server(ServerOptions opts, std::mutex& m, Record& r) : options(std::move(opts)), mutex(m), record(r) {}

    uint32_t next_serial() { return ++serial; }
    uint32_t now_ms() const;
    void note(std::string line);
    void violation(std::string what);
    template <class F>
    void update(F&& f) {
        std::lock_guard guard(mutex);
        f(record);
    }
};

// Each global's setup, called once on the compositor's thread.
bool add_compositor_global(Server& server);
void add_output_global(Server& server, OutputSpec spec);
void remove_output_global(Server& server, int index);
void resize_output_global(Server& server, int index, int width, int height);
// A configure of the output's new size to its lock surface.
void reconfigure_lock_surfaces(Server& server, const Output& output);
// The removal timers still pending, before the event loop goes.
void release_outputs(Server& server);
bool add_xdg_output_global(Server& server);
bool add_seat_global(Server& server, std::string& error);
void release_seat(Server& server);
bool add_session_lock_global(Server& server);

// Frame callbacks due: done, every 16 ms.
void send_frame_callbacks(Server& server);
// A new lock surface of the lock on the output (null: an output gone),
// configured at once or after the configure delay.
void make_lock_surface(wl_client* client, uint32_t id, SessionLock& lock, Surface& s, Output* o);
std::string on_output(const LockSurface& ls); // "output=N" for the log
// The commit of a surface whose role is a lock surface.
void commit_lock_surface(LockSurface& lock_surface);
void lock_surface_gone(Surface& surface);
// Sends `locked` if the lock waits for what it now has.
void check_locked(Server& server);
void finish_active_lock(Server& server);
void surface_gone_from_seat(Server& server, wl_resource* surface);

void focus_keyboard(Server& server, wl_resource* surface);
void send_key(Server& server, uint32_t code, bool pressed);
void move_pointer(Server& server, int output, double x, double y);
void send_button(Server& server, uint32_t button, bool pressed);

Surface* surface_from(wl_resource* resource);
Output* output_from(wl_resource* resource);
LockSurface* lock_surface_on(Server& server, int output);

} // namespace pelorin::test::wl
