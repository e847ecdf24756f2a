// One program's part of the screen, a monitor: the image it draws into at
// the monitor's size, where the image lies on the root, the desktop of that
// monitor as it was, and the program itself with its link and its health.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/geometry.h"
#include "platform/core/link_protocol.h"
#include "platform/core/shared_image.h"
#include "platform/keeper/presenter.h"
#include "platform/keeper_shared/program_slot.h"

namespace pelorin::keeper {

// Where a row of an output's image shows from: no present named it yet,
// one did, or one named it black and the image never held it.
inline constexpr uint8_t kRowFromSnapshot = 0, kRowFromImage = 1, kRowBlack = 2;

struct Output : ProgramSlot {
    Rect area;                       // the monitor, on the root
    int mm_width = 0, mm_height = 0; // its physical size, 0 when not known
    Point origin() const { return {area.left, area.top}; }
    uint32_t number = 0; // counted up for each monitor the keeper has seen
    SharedImage image;
    // Images replaced while the child may not have taken the new one yet:
    // a segment marked for removal goes with its last detach, so the child
    // could no longer attach the one it was told of. By the serial that
    // named each; they go once the child says it took a later screen.
    struct Superseded {
        uint32_t serial;
        SharedImage image;
    };
    std::vector<Superseded> superseded;
    SharedImage snapshot;  // this monitor's part of the desktop as covered
    Point snapshot_origin; // where it lies on the root
    Presenter presenter;
    // Puts the snapshot, for the cover's repairs until the program presents
    // where the server keeps no copy of the desktop.
    Presenter desktop_view;
    uint32_t dpi_milli = 0;
    uint32_t serial = 0; // of the image, counted up with each new one
    // The cover shows the image here (black after a child ended), not the
    // copy.
    bool image_shown = false;
    // The cover showed the snapshot here when the image was made: rows of
    // the image that no present named still show it, not the image.
    bool cover_shows_snapshot = false;
    std::vector<uint8_t> presented_rows; // per row of the image, one of these:
};

} // namespace pelorin::keeper
