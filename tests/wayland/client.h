/* What every test client does first: connect to the compositor and watch
 * its globals. None of them cares for a global that goes. */
#pragma once

#include <stdio.h>
#include <wayland-client.h>

static inline void client_global_gone(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

/* The display, its globals about to be told to listener (after the next
 * roundtrip), or NULL, said on standard error as WHO's. */
static inline struct wl_display* client_connect(const char* who, const struct wl_registry_listener* listener,
                                                void* data) {
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "%s: no Wayland display\n", who);
        return NULL;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, listener, data);
    return display;
}
