// Xlib and its extensions, included in one place. Xlib defines macros with
// common names (None, Bool, Status, True, False), so only the backend's own
// sources include this, never a header that the rest of the platform sees.
#pragma once

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>

// X.h's event type Expose would rewrite RawEvent::Kind::Expose.
inline constexpr int kExposeEvent = Expose;
#undef Expose
