/*
 * Drops the screen only when the last dot follows the last colon: ":0.1" becomes ":0", while
 * "a.b:0" stays whole.
 */
#include "platform/core/display_key.h"

namespace pelorin {

std::string display_key_of(std::string_view x_display_name) {
    std::string name(x_display_name);
    const size_t colon = name.rfind(':');
    const size_t dot = name.rfind('.');
    if (colon != std::string::npos && dot != std::string::npos && dot > colon) name.resize(dot);
    return name;
}

} // namespace pelorin
