// One output of the compositor and the program that draws for it: what the
// compositor says of the output, the keeper's surface on it, the image the
// program draws into, and the program with its link and its health.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/core/backend.h"
#include "platform/core/geometry.h"
#include "platform/core/shared_image.h"
#include "platform/keeper_shared/program_slot.h"
#include "platform/keeper_wayland/output_info.h"
#include "platform/keeper_wayland/surface.h"

namespace pelorin::keeper_wayland {

struct Screen : keeper::ProgramSlot {
    uint32_t global = 0; // the wl_output's registry name
    uint32_t number = 0; // counted up for each output the keeper has seen
    std::unique_ptr<OutputInfo> info;
    std::unique_ptr<Surface> surface;
    SharedImage image;
    SharedImage snapshot; // the desktop as it was, where the compositor gives it
    uint32_t serial = 0;  // of the image, counted up with each new one
    uint32_t dpi_milli = 0;
    Point pointer{0, 0};  // the pointer on the image, as last heard
    bool started = false; // a program was started for it
    // Its surface was closed while the output stays: shown again then, after
    // the output's removal has had time to come.
    std::optional<Clock::time_point> reshow_at;
};

} // namespace pelorin::keeper_wayland
