// The headless display: a virtual screen, a virtual clock and scripted input.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/colors.h"
#include "platform/core/options.h"

namespace pelorin::backend {

// What the program has sent to the virtual screen so far.
struct PresentStats {
    uint64_t presents = 0;
    uint64_t rects = 0;      // over all presents
    uint64_t pixels = 0;     // over all presents, overlaps counted twice
    uint64_t max_pixels = 0; // the most that one present sent
    // The last present: its window and rectangles (surface coordinates,
    // clipped to the surface) and their pixels.
    const TopLevel* last_target = nullptr;
    std::vector<Rect> last_rects;
    uint64_t last_pixels = 0;
};

// The headless backend's own view, for tests and tools.
class HeadlessBackend : public Backend {
public:
    virtual const PresentStats& present_stats() const = 0;
    virtual void reset_present_stats() = 0;
    // The whole virtual screen as it shows now: the desktop with the visible
    // windows over it, in the display format.
    virtual const Surface& composed_screen() = 0;
    // How often the program has beeped; the virtual display has no sound.
    virtual uint64_t beeps() const = 0;
    // What the program last asked the pointer to show.
    virtual PointerShape cursor() const = 0;
};

// The backend as the options describe it, showing stored values in the
// given colours (configured with the options' format; the table must outlive
// the backend). Null, with error naming the
// offending setting or script line, when they cannot be used.
std::unique_ptr<Backend> make_headless_backend(const Options& options, const ColorTable& colors,
                                               std::string& error);

// The headless view of a backend; null when it is another kind.
HeadlessBackend* as_headless(Backend* b);

} // namespace pelorin::backend
