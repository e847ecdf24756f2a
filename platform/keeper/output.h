// One program's part of the screen: the image it draws into, where the image
// lies on the root, and the program itself with its link. The keeper has one,
// covering the root; a program per monitor would make one each.
#pragma once

#include <cstdint>

#include "platform/core/geometry.h"
#include "platform/core/shared_image.h"
#include "platform/keeper/child.h"

namespace pelorin::keeper {

struct Output {
    SharedImage image;
    Point origin; // of the image, on the root
    Child child;
    uint32_t serial = 0;    // of the image, counted up with each new one
    bool presented = false; // the program has put pixels into the cover
};

} // namespace pelorin::keeper
