// What the headless display plays when it is given no input script.
#pragma once

#include <string>

namespace pelorin::backend::headless {

// A short run: let the saver animate, picture the screen a few times into
// dir, then press a key to end it.
std::string demo_script(const std::string& dir);

} // namespace pelorin::backend::headless
