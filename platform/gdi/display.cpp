/*
 * Holds the single display, built on first use as 640 x 480 direct colour at scale 1.
 */
#include "platform/gdi/display.h"

namespace pelorin::gdi {

Display& display() {
    static Display d = [] {
        Display made;
        made.configure(Format::Direct, Size{640, 480});
        return made;
    }();
    return d;
}

} // namespace pelorin::gdi
