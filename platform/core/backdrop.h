// Pixels that a large surface shows in rows it has not written yet: another
// picture that stays as it is (the desktop as it was covered). A surface
// copies a row in only when the row is written or the memory is needed, so
// a full-screen surface that is copied, cleared or shown whole takes no
// memory until then.
#pragma once

#include <cstdint>

#include "platform/core/geometry.h"

namespace pelorin {

// A picture of 0x00RRGGBB words: only direct-colour surfaces show one.
class Backdrop {
public:
    virtual ~Backdrop() = default;
    // The picture's width pixels of row y from x, at out. Pixels outside the
    // picture are 0 (black).
    virtual void fill_row(int x, int y, int width, uint32_t* out) const = 0;
};

} // namespace pelorin
