/* Gives the seat a keyboard and a pointer for as long as it runs: sway's
 * headless outputs come without input devices, and a client binds the
 * seat's keyboard only once the seat has one. With these in place the
 * keys of wtype and the motion of `swaymsg seat - cursor` reach clients
 * that were started before them.
 *
 *   seat_devices
 *
 * Prints "ready" once both devices exist, then runs until the display
 * ends or a signal ends it. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "client.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

struct devices {
    struct wl_seat* seat;
    struct zwp_virtual_keyboard_manager_v1* keyboards;
    struct zwlr_virtual_pointer_manager_v1* pointers;
};

static void registry_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                            uint32_t version) {
    struct devices* d = data;
    (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0 && !d->seat) {
        d->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    } else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        d->keyboards = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
    } else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        d->pointers = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    }
}
static const struct wl_registry_listener registry_listener = {
    .global = registry_global,
    .global_remove = client_global_gone,
};

/* A virtual keyboard takes no keys before its keymap: a US one. */
static int upload_keymap(struct zwp_virtual_keyboard_v1* keyboard) {
    struct xkb_context* xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    struct xkb_rule_names names = {.rules = "evdev", .model = "pc105", .layout = "us"};
    struct xkb_keymap* keymap =
        xkb ? xkb_keymap_new_from_names(xkb, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : NULL;
    char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : NULL;
    int ok = 0;
    if (text) {
        size_t size = strlen(text) + 1;
        int fd = memfd_create("seat_devices", MFD_CLOEXEC);
        if (fd >= 0 && write(fd, text, size) == (ssize_t)size) {
            zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
            ok = 1;
        }
        if (fd >= 0) close(fd);
    }
    free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(xkb);
    return ok;
}

int main(void) {
    struct devices d = {0};
    struct wl_display* display = client_connect("seat_devices", &registry_listener, &d);
    if (!display) return 1;
    wl_display_roundtrip(display);
    if (!d.seat || !d.keyboards || !d.pointers) {
        fprintf(stderr, "seat_devices: the compositor offers no virtual keyboard or pointer\n");
        return 1;
    }
    struct zwp_virtual_keyboard_v1* keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(d.keyboards, d.seat);
    struct zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(d.pointers, d.seat);
    if (!keyboard || !pointer || !upload_keymap(keyboard)) {
        fprintf(stderr, "seat_devices: cannot make the devices\n");
        return 1;
    }
    if (wl_display_roundtrip(display) == -1) {
        fprintf(stderr, "seat_devices: the compositor refused the devices\n");
        return 1;
    }
    printf("ready\n");
    fflush(stdout);
    while (wl_display_dispatch(display) != -1) {}
    return 0;
}
