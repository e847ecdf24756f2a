/* Prints the interface of every global the compositor offers, one a line,
 * so that a test can say which protocols it has.
 *
 *   globals */
#include <stdio.h>
#include <wayland-client.h>

#include "client.h"

static void registry_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                            uint32_t version) {
    (void)data;
    (void)registry;
    (void)name;
    printf("%s %u\n", interface, version);
}
static const struct wl_registry_listener registry_listener = {
    .global = registry_global,
    .global_remove = client_global_gone,
};

int main(void) {
    struct wl_display* display = client_connect("globals", &registry_listener, NULL);
    if (!display) return 1;
    int ok = wl_display_roundtrip(display) != -1;
    wl_display_disconnect(display);
    return ok ? 0 : 1;
}
