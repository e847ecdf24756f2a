/* Prints the interface of every global the compositor offers, one a line,
 * so that a test can say which protocols it has.
 *
 *   globals */
#include <stdio.h>
#include <wayland-client.h>

static void registry_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                            uint32_t version) {
    (void)data;
    (void)registry;
    (void)name;
    printf("%s %u\n", interface, version);
}
static void registry_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}
static const struct wl_registry_listener registry_listener = {
    .global = registry_global,
    .global_remove = registry_global_remove,
};

int main(void) {
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "globals: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    int ok = wl_display_roundtrip(display) != -1;
    wl_display_disconnect(display);
    return ok ? 0 : 1;
}
