/* A toplevel window of one colour that logs, one line each, every keyboard
 * enter and leave and every key it gets, so that a test can show which
 * client the keys reached.
 *
 *   key_logger [--overlay] LOG [RRGGBB]
 *
 * With --overlay the window is a surface on the overlay layer over a whole
 * output that asks for the keyboard, as an attacker's over a lock would be.
 *
 * The log's lines: "mapped W H" once the first buffer is up, "enter",
 * "leave", "key down NAME" and "key up NAME" (NAME is the key's symbol in
 * the keymap the compositor gave); and for the pointer "pointer enter X Y",
 * "pointer leave", "motion X Y" and "button down|up CODE". */
#define _GNU_SOURCE
#include <errno.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "client.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

/* Holds the state of one Wayland client, which its callbacks receive as their data pointer. main
   opens the log, binds the globals, creates the window and then dispatches events until the window
   is closed or the connection fails. Configure events record a size and lead to show, which
   attaches a buffer of one colour; the seat's events create the keyboard and pointer, whose
   listeners write the log lines. The keymap must have arrived before keys can be named. */
struct logger {
    FILE* log;
    uint32_t colour;
    struct wl_compositor* compositor;
    struct wl_shm* shm;
    struct xdg_wm_base* wm_base;
    struct zwlr_layer_shell_v1* layer_shell;
    struct zwlr_layer_surface_v1* layer_surface;
    int overlay;
    struct wl_seat* seat;
    struct wl_keyboard* keyboard;
    struct wl_pointer* pointer;
    struct wl_surface* surface;
    struct xdg_surface* xdg_surface;
    struct xdg_toplevel* toplevel;
    struct wl_buffer* buffer;
    int32_t width, height;           /* of the buffer shown */
    /* Zero, as at the start, leaves the choice of size to show. */
    int32_t want_width, want_height; /* of the last configure */
    /* Set at the first buffer and not cleared again, so "mapped" is logged once. */
    int mapped;
    int closed;
    struct xkb_context* xkb;
    struct xkb_keymap* keymap;
    /* Built from keymap and replaced together with it; both are null until the compositor has sent
       a usable keymap. */
    struct xkb_state* state;
};

/* The attribute lets the compiler check the arguments against the format, as it does for printf. */
static void log_line(struct logger* l, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
static void log_line(struct logger* l, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vfprintf(l->log, fmt, ap);
    va_end(ap);
    fputc('\n', l->log);
    /* A test reads the log while the logger runs. */
    fflush(l->log);
}

/* The compositor has finished reading the buffer. Buffers aren't reused, a new size gets a new
   one, so it can be destroyed here. */
static void buffer_release(void* data, struct wl_buffer* buffer) {
    (void)data;
    wl_buffer_destroy(buffer);
}
static const struct wl_buffer_listener buffer_listener = {.release = buffer_release};

/* A buffer of one colour, or NULL. The compositor owns it once released. */
static struct wl_buffer* solid_buffer(struct logger* l, int32_t w, int32_t h) {
    /* Four bytes a pixel: 320 x 240 has a stride of 1280 and a size of 307200 bytes. */
    int32_t stride = w * 4;
    size_t size = (size_t)stride * (size_t)h;
    int fd = memfd_create("key_logger", MFD_CLOEXEC);
    /* A new memory file is empty, so it must be given its length before the mapping is written to. */
    if (fd < 0 || ftruncate(fd, (off_t)size) < 0) {
        if (fd >= 0) close(fd);
        return NULL;
    }
    uint32_t* pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return NULL;
    }
    /* Fills the unused top byte with ones: 3366cc is stored as ff3366cc. */
    for (size_t i = 0; i < size / 4; ++i) pixels[i] = 0xff000000u | l->colour;
    munmap(pixels, size);
    struct wl_shm_pool* pool = wl_shm_create_pool(l->shm, fd, (int32_t)size);
    struct wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, w, h, stride, WL_SHM_FORMAT_XRGB8888);
    /* The buffer keeps the pool's memory alive, and libwayland has duplicated the descriptor for
       sending, so the pool and fd can both go now. */
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(buffer, &buffer_listener, l);
    return buffer;
}

/* Brings the window to the size last asked for. A size of zero means the client may choose, so 0 x
   0 becomes 320 x 240; each side is decided by itself. */
static void show(struct logger* l) {
    int32_t w = l->want_width > 0 ? l->want_width : 320;
    int32_t h = l->want_height > 0 ? l->want_height : 240;
    /* Nothing to redraw at the same size, but the acknowledged configure still takes effect only
       with a commit. */
    if (l->mapped && w == l->width && h == l->height) {
        wl_surface_commit(l->surface);
        return;
    }
    struct wl_buffer* buffer = solid_buffer(l, w, h);
    if (!buffer) {
        /* The old picture and size stay as they were, and a later configure tries again. */
        log_line(l, "error no buffer %dx%d", w, h);
        return;
    }
    wl_surface_attach(l->surface, buffer, 0, 0);
    wl_surface_damage_buffer(l->surface, 0, 0, w, h);
    wl_surface_commit(l->surface);
    l->width = w;
    l->height = h;
    if (!l->mapped) log_line(l, "mapped %d %d", w, h);
    l->mapped = 1;
}

/* Ends a configure sequence: toplevel_configure has already stored the size by now. The
   acknowledgement has to come before the commit that show makes. */
static void xdg_surface_configure(void* data, struct xdg_surface* surface, uint32_t serial) {
    struct logger* l = data;
    xdg_surface_ack_configure(surface, serial);
    show(l);
}
static const struct xdg_surface_listener xdg_surface_listener = {.configure = xdg_surface_configure};

/* Just notes the size; drawing waits for the xdg_surface configure that follows. */
static void toplevel_configure(void* data, struct xdg_toplevel* toplevel, int32_t w, int32_t h,
                               struct wl_array* states) {
    struct logger* l = data;
    (void)toplevel;
    (void)states;
    l->want_width = w;
    l->want_height = h;
}
static void toplevel_close(void* data, struct xdg_toplevel* toplevel) {
    struct logger* l = data;
    (void)toplevel;
    l->closed = 1;
}
static const struct xdg_toplevel_listener toplevel_listener = {
    .configure = toplevel_configure,
    .close = toplevel_close,
};

/* A layer surface gets its size and serial in one event, so storing, acknowledging and showing all
   happen here. */
static void layer_configure(void* data, struct zwlr_layer_surface_v1* surface, uint32_t serial, uint32_t w,
                            uint32_t h) {
    struct logger* l = data;
    l->want_width = (int32_t)w;
    l->want_height = (int32_t)h;
    zwlr_layer_surface_v1_ack_configure(surface, serial);
    show(l);
}
static void layer_closed(void* data, struct zwlr_layer_surface_v1* surface) {
    struct logger* l = data;
    (void)surface;
    l->closed = 1;
}
static const struct zwlr_layer_surface_v1_listener layer_listener = {
    .configure = layer_configure,
    .closed = layer_closed,
};

/* A client that doesn't answer pings may be treated as hung. */
static void wm_base_ping(void* data, struct xdg_wm_base* wm_base, uint32_t serial) {
    (void)data;
    xdg_wm_base_pong(wm_base, serial);
}
static const struct xdg_wm_base_listener wm_base_listener = {.ping = wm_base_ping};

/* Replaces the keymap and its state. The descriptor belongs to this client, so it is closed on
   each way out; the mapping stays valid after that. */
static void keyboard_keymap(void* data, struct wl_keyboard* keyboard, uint32_t format, int32_t fd,
                            uint32_t size) {
    struct logger* l = data;
    (void)keyboard;
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    char* text = mmap(NULL, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) return;
    struct xkb_keymap* keymap =
        xkb_keymap_new_from_string(l->xkb, text, XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    /* A keymap that doesn't compile leaves the earlier one in use. */
    if (!keymap) return;
    /* Both calls accept null, which is what they get the first time. The new state starts with no
       modifiers until the next modifiers event. */
    xkb_state_unref(l->state);
    xkb_keymap_unref(l->keymap);
    l->keymap = keymap;
    l->state = xkb_state_new(keymap);
}

/* Keys already held when the focus arrives come in the array and aren't logged, so a "key up" can
   appear without its "key down". */
static void keyboard_enter(void* data, struct wl_keyboard* keyboard, uint32_t serial,
                           struct wl_surface* surface, struct wl_array* keys) {
    (void)keyboard;
    (void)serial;
    (void)surface;
    (void)keys;
    log_line(data, "enter");
}

static void keyboard_leave(void* data, struct wl_keyboard* keyboard, uint32_t serial,
                           struct wl_surface* surface) {
    (void)keyboard;
    (void)serial;
    (void)surface;
    log_line(data, "leave");
}

static void keyboard_key(void* data, struct wl_keyboard* keyboard, uint32_t serial, uint32_t time,
                         uint32_t key, uint32_t state) {
    struct logger* l = data;
    (void)keyboard;
    (void)serial;
    (void)time;
    /* Stays "?" for a key that comes before a keymap. Otherwise the name follows the modifiers in
       force: key code 30 is looked up as 38, which on a US layout gives "a", or "A" with Shift. */
    char name[64] = "?";
    if (l->state) {
        /* Wayland's key codes are evdev's; xkb's are 8 more. */
        xkb_keysym_t sym = xkb_state_key_get_one_sym(l->state, key + 8);
        xkb_keysym_get_name(sym, name, sizeof name);
    }
    log_line(l, "key %s %s", state == WL_KEYBOARD_KEY_STATE_PRESSED ? "down" : "up", name);
}

static void keyboard_modifiers(void* data, struct wl_keyboard* keyboard, uint32_t serial, uint32_t depressed,
                               uint32_t latched, uint32_t locked, uint32_t group) {
    struct logger* l = data;
    (void)keyboard;
    (void)serial;
    /* The compositor sends the resulting layout as one number, which goes in as the locked layout;
       the depressed and latched layouts stay 0. Without this update Shift and layout changes
       wouldn't alter the names logged. */
    if (l->state) xkb_state_update_mask(l->state, depressed, latched, locked, 0, 0, group);
}

/* Repeating a held key is the client's own work in Wayland. This one does none, so a held key logs
   a single "key down". */
static void keyboard_repeat_info(void* data, struct wl_keyboard* keyboard, int32_t rate, int32_t delay) {
    (void)data;
    (void)keyboard;
    (void)rate;
    (void)delay;
}

static const struct wl_keyboard_listener keyboard_listener = {
    .keymap = keyboard_keymap,
    .enter = keyboard_enter,
    .leave = keyboard_leave,
    .key = keyboard_key,
    .modifiers = keyboard_modifiers,
    .repeat_info = keyboard_repeat_info,
};

static void pointer_enter(void* data, struct wl_pointer* pointer, uint32_t serial, struct wl_surface* surface,
                          wl_fixed_t x, wl_fixed_t y) {
    (void)pointer;
    (void)serial;
    (void)surface;
    /* Coordinates are relative to the surface, in 1/256ths; the fraction is dropped, so 12.75 is
       logged as 12. */
    log_line(data, "pointer enter %d %d", wl_fixed_to_int(x), wl_fixed_to_int(y));
}
static void pointer_leave(void* data, struct wl_pointer* pointer, uint32_t serial,
                          struct wl_surface* surface) {
    (void)pointer;
    (void)serial;
    (void)surface;
    log_line(data, "pointer leave");
}
static void pointer_motion(void* data, struct wl_pointer* pointer, uint32_t time, wl_fixed_t x,
                           wl_fixed_t y) {
    (void)pointer;
    (void)time;
    log_line(data, "motion %d %d", wl_fixed_to_int(x), wl_fixed_to_int(y));
}
static void pointer_button(void* data, struct wl_pointer* pointer, uint32_t serial, uint32_t time,
                           uint32_t button, uint32_t state) {
    (void)pointer;
    (void)serial;
    (void)time;
    /* The code is evdev's, so the left button is logged as 272. */
    log_line(data, "button %s %u", state == WL_POINTER_BUTTON_STATE_PRESSED ? "down" : "up", button);
}
/* Does nothing but has to exist: libwayland aborts when an event arrives for a null listener
   entry. */
static void pointer_axis(void* data, struct wl_pointer* pointer, uint32_t time, uint32_t axis,
                         wl_fixed_t value) {
    (void)data;
    (void)pointer;
    (void)time;
    (void)axis;
    (void)value;
}
static const struct wl_pointer_listener pointer_listener = {
    .enter = pointer_enter,
    .leave = pointer_leave,
    .motion = pointer_motion,
    .button = pointer_button,
    .axis = pointer_axis,
};

/* The seat's keyboard and pointer come and go with its devices. */
static void seat_capabilities(void* data, struct wl_seat* seat, uint32_t caps) {
    /* Called again whenever the devices change, so it acts on differences: the null checks keep a
       second event with the same capabilities from creating a second keyboard or pointer. */
    struct logger* l = data;
    int has = (caps & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (has && !l->keyboard) {
        l->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(l->keyboard, &keyboard_listener, l);
    } else if (!has && l->keyboard) {
        wl_keyboard_release(l->keyboard);
        /* Null lets a keyboard that returns later be created afresh. */
        l->keyboard = NULL;
    }
    has = (caps & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (has && !l->pointer) {
        l->pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(l->pointer, &pointer_listener, l);
    } else if (!has && l->pointer) {
        wl_pointer_release(l->pointer);
        l->pointer = NULL;
    }
}
static void seat_name(void* data, struct wl_seat* seat, const char* name) {
    (void)data;
    (void)seat;
    (void)name;
}
static const struct wl_seat_listener seat_listener = {.capabilities = seat_capabilities, .name = seat_name};

/* Binds the interfaces it knows by name; one that isn't offered leaves its field null, which main
   checks. A second seat is ignored. */
static void registry_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                            uint32_t version) {
    struct logger* l = data;
    if (strcmp(interface, wl_compositor_interface.name) == 0) {
        /* Version 4 brings wl_surface_damage_buffer, which show uses. */
        l->compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 4);
    } else if (strcmp(interface, wl_shm_interface.name) == 0) {
        l->shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    } else if (strcmp(interface, xdg_wm_base_interface.name) == 0) {
        /* Version 1 sends a toplevel no events beyond configure and close, the two that
           toplevel_listener handles. */
        l->wm_base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
        xdg_wm_base_add_listener(l->wm_base, &wm_base_listener, l);
    } else if (strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        l->layer_shell = wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1);
    } else if (strcmp(interface, wl_seat_interface.name) == 0 && !l->seat) {
        /* Version 4: pointer frames and axis sources, which it ignores, come with 5. */
        l->seat = wl_registry_bind(registry, name, &wl_seat_interface, version < 4 ? version : 4);
        wl_seat_add_listener(l->seat, &seat_listener, l);
    }
}
static const struct wl_registry_listener registry_listener = {
    .global = registry_global,
    .global_remove = client_global_gone,
};

/* Returns 0 and leaves the colour alone for empty text, trailing characters or a value above
   ffffff. Fewer digits are accepted: "ff" is 0000ff, blue. */
static int parse_colour(const char* text, uint32_t* colour) {
    char* end;
    errno = 0;
    unsigned long value = strtoul(text, &end, 16);
    if (errno || *end || end == text || value > 0xffffff) return 0;
    *colour = (uint32_t)value;
    return 1;
}

/* A toplevel window, or a surface over a whole output on the overlay layer
 * that takes the keyboard. */
static void make_window(struct logger* l) {
    l->surface = wl_compositor_create_surface(l->compositor);
    if (l->overlay) {
        l->layer_surface = zwlr_layer_shell_v1_get_layer_surface(
            l->layer_shell, l->surface, NULL, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "key_logger");
        zwlr_layer_surface_v1_add_listener(l->layer_surface, &layer_listener, l);
        /* Held to all four edges and with no size set, the surface is given its size by the
           compositor. A null output above leaves the choice of output to it as well. */
        zwlr_layer_surface_v1_set_anchor(
            l->layer_surface, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                  ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        /* -1 makes the surface ignore the space that panels reserve, so it reaches the output's
           edges. */
        zwlr_layer_surface_v1_set_exclusive_zone(l->layer_surface, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(l->layer_surface, 1);
    } else {
        l->xdg_surface = xdg_wm_base_get_xdg_surface(l->wm_base, l->surface);
        xdg_surface_add_listener(l->xdg_surface, &xdg_surface_listener, l);
        l->toplevel = xdg_surface_get_toplevel(l->xdg_surface);
        xdg_toplevel_add_listener(l->toplevel, &toplevel_listener, l);
        xdg_toplevel_set_title(l->toplevel, "key_logger");
        xdg_toplevel_set_app_id(l->toplevel, "key_logger");
    }
    /* This first commit carries no buffer on purpose: it asks for the first configure, and
       attaching a buffer before that is a protocol error. */
    wl_surface_commit(l->surface);
}

int main(int argc, char** argv) {
    /* Fields not named here start as zero or null, which the checks in main and the callbacks rely
       on. */
    struct logger l = {.colour = 0x3366cc};
    /* Steps past the option, so LOG is argv[1] and the colour argv[2] in either form. */
    if (argc > 1 && strcmp(argv[1], "--overlay") == 0) {
        l.overlay = 1;
        --argc;
        ++argv;
    }
    if (argc < 2 || argc > 3 || (argc == 3 && !parse_colour(argv[2], &l.colour))) {
        fprintf(stderr, "usage: key_logger [--overlay] LOG [RRGGBB]\n");
        return 2;
    }
    /* Appends, so lines from an earlier run stay in the log. */
    l.log = fopen(argv[1], "a");
    if (!l.log) {
        perror(argv[1]);
        return 1;
    }
    l.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    struct wl_display* display = client_connect("key_logger", &registry_listener, &l);
    if (!display) return 1;
    /* Waits until the globals have been announced and bound. The seat's capabilities come after
       that, in the loop below. */
    wl_display_roundtrip(display);
    /* xdg_wm_base is required with --overlay too, though that window doesn't use it. */
    if (!l.compositor || !l.shm || !l.wm_base || !l.seat || !l.xkb || (l.overlay && !l.layer_shell)) {
        fprintf(stderr, "key_logger: the compositor lacks what it needs\n");
        return 1;
    }
    make_window(&l);
    /* Dispatching also sends the requests queued so far, then waits for events and runs the
       callbacks; -1 means the connection failed. */
    while (!l.closed && wl_display_dispatch(display) != -1) {}
    /* The last line tells how the run ended; the exit status is 0 either way. */
    log_line(&l, l.closed ? "closed" : "disconnected");
    return 0;
}
