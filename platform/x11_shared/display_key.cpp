#include "platform/x11_shared/display_key.h"

namespace pelorin::x11_shared {

std::string display_key(::Display* dpy) {
    std::string name = DisplayString(dpy);
    const size_t colon = name.rfind(':');
    const size_t dot = name.rfind('.');
    if (colon != std::string::npos && dot != std::string::npos && dot > colon) name.resize(dot);
    return name;
}

} // namespace pelorin::x11_shared
