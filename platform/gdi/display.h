// The emulated display: its size and its colours (format and system palette).
#pragma once

#include "platform/core/colors.h"
#include "platform/core/geometry.h"

namespace pelorin::gdi {

class Display : public ColorTable {
public:
    void configure(Format format, Size size) {
        ColorTable::configure(format);
        size_ = size;
    }
    Size size() const { return size_; }
    void set_size(Size s) { size_ = s; }

private:
    Size size_{640, 480};
};

// The one display GDI draws for; backends are handed its colours.
Display& display();

} // namespace pelorin::gdi
