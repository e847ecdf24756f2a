// The input method's on/off state, one for the whole platform.
#pragma once

namespace pelorin::kernel {

bool ime_enabled();
void set_ime_enabled(bool enabled);

} // namespace pelorin::kernel
