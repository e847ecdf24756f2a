// The emulated display: its size, its scale and its colours (format and
// system palette).
#pragma once

#include <algorithm>

#include "platform/core/colors.h"
#include "platform/core/geometry.h"
#include "platform/core/scale.h"

namespace pelorin::gdi {

// The program sees the display in logical pixels; GDI stores and draws in
// device pixels, scale x scale of them for each logical one.
class Display : public ColorTable {
public:
    void configure(Format format, Size device, int scale = 1) {
        ColorTable::configure(format);
        set_geometry(device, scale);
    }
    void set_geometry(Size device, int scale) {
        scale_ = scale >= 1 && scale <= kMaxScale ? scale : 1;
        set_device_size(device);
    }
    // The screen in logical pixels: the device pixels left over at the right
    // and bottom belong to no logical pixel.
    Size size() const { return size_; }
    Size device_size() const { return device_; }
    int scale() const { return scale_; }
    void set_device_size(Size device) {
        device_ = device;
        const Size s = logical_size(device, scale_);
        size_ = {std::max(1, s.width), std::max(1, s.height)};
    }

private:
    Size size_{640, 480};
    Size device_{640, 480};
    int scale_ = 1;
};

// The one display GDI draws for; backends are handed its colours.
Display& display();

} // namespace pelorin::gdi
