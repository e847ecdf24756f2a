// The pointer's shapes over the keeper's surfaces: hidden over the saver,
// the program's arrow, I-beam or hourglass over its prompt, from the
// cursor theme (libwayland-cursor's own shapes where none is installed).
#pragma once

#include <cstdint>

#include "platform/core/backend.h"
#include "platform/keeper_wayland/globals.h"
#include "platform/keeper_wayland/protocols.h"
#include "platform/keeper_wayland/wl_ptr.h"

struct wl_cursor_theme;

namespace pelorin::keeper_wayland {

class Cursors {
public:
    Cursors() = default;
    ~Cursors();
    Cursors(const Cursors&) = delete;
    Cursors& operator=(const Cursors&) = delete;

    // Shows shape for the pointer that entered with serial.
    void show(const Globals& globals, wl_pointer* pointer, uint32_t serial, backend::PointerShape shape);

private:
    wl_cursor_theme* theme_ = nullptr;
    bool theme_tried_ = false;
    WlPtr<wl_surface> surface_;
};

} // namespace pelorin::keeper_wayland
