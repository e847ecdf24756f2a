// X key events as the platform's key information (platform/core/keysyms.h
// gives the meaning of the keysyms).
#pragma once

// Before Xlib, whose Expose macro would rewrite RawEvent::Kind::Expose.
#include "platform/core/backend.h"

#include <X11/Xlib.h>

namespace pelorin::x11_shared {

using backend::KeyInfo;

// The whole key information of a press or release.
KeyInfo key_info(XKeyEvent& e, bool down);

} // namespace pelorin::x11_shared
