#include "platform/backend/headless/demo.h"

namespace pelorin::backend::headless {

std::string demo_script(const std::string& dir) {
    // Escape ends a running saver and cancels the configuration dialog alike.
    return "# the built-in demo\n"
           "wait 1000\n"
           "shot " +
           dir +
           "/pelorin-1.png\n"
           "wait 3000\n"
           "shot " +
           dir +
           "/pelorin-2.png\n"
           "wait 3000\n"
           "shot " +
           dir +
           "/pelorin-3.png\n"
           "key Escape\n"
           "wait 1000\n";
}

} // namespace pelorin::backend::headless
