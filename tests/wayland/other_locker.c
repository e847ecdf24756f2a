/* Holds the compositor's input inhibitor for as long as it runs, as another
 * locker would.
 *
 *   other_locker
 *
 * Prints "held" once the compositor has granted it, then runs until the
 * display ends or a signal ends it. */
#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

#include "client.h"
#include "wlr-input-inhibitor-unstable-v1-client-protocol.h"

static void registry_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                            uint32_t version) {
    struct zwlr_input_inhibit_manager_v1** manager = data;
    (void)version;
    if (strcmp(interface, zwlr_input_inhibit_manager_v1_interface.name) == 0)
        *manager = wl_registry_bind(registry, name, &zwlr_input_inhibit_manager_v1_interface, 1);
}
static const struct wl_registry_listener registry_listener = {
    .global = registry_global,
    .global_remove = client_global_gone,
};

int main(void) {
    struct zwlr_input_inhibit_manager_v1* manager = NULL;
    struct wl_display* display = client_connect("other_locker", &registry_listener, &manager);
    if (!display) return 1;
    wl_display_roundtrip(display);
    if (!manager) {
        fprintf(stderr, "other_locker: the compositor offers no input inhibitor\n");
        return 1;
    }
    zwlr_input_inhibit_manager_v1_get_inhibitor(manager);
    /* Refused, the compositor ends the connection. */
    if (wl_display_roundtrip(display) == -1) {
        fprintf(stderr, "other_locker: the compositor refused the inhibitor\n");
        return 1;
    }
    printf("held\n");
    fflush(stdout);
    while (wl_display_dispatch(display) != -1) {}
    return 0;
}
