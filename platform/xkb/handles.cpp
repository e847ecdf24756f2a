/*
 * Gives each owning pointer its deleter, which drops one xkbcommon reference, so an object still
 * referenced elsewhere survives.
 */
#include "platform/xkb/handles.h"

#include <xkbcommon/xkbcommon.h>

namespace pelorin::xkb {

void ContextUnref::operator()(xkb_context* c) const { xkb_context_unref(c); }
void KeymapUnref::operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
void StateUnref::operator()(xkb_state* s) const { xkb_state_unref(s); }

} // namespace pelorin::xkb
