// The keeper's grabs bring every key, button and motion event; the program
// hears them as the link's input messages, already translated.
#pragma once

// Before Xlib, whose Expose macro would rewrite RawEvent::Kind::Expose.
#include "platform/core/geometry.h"
#include "platform/core/link_protocol.h"

#include <X11/Xlib.h>

namespace pelorin::keeper {

// Whether e is real input (not forged with XSendEvent) that the program
// hears of, and the message, with the pointer relative to origin. The
// wheel and the extra buttons mean nothing to the program.
bool input_message(XEvent& e, Point origin, link::InputMessage& out);

} // namespace pelorin::keeper
