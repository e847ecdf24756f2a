// Owning pointers to xkbcommon's objects, declared without its header.
#pragma once

#include <memory>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace pelorin::xkb {

struct ContextUnref {
    void operator()(xkb_context* c) const;
};
struct KeymapUnref {
    void operator()(xkb_keymap* k) const;
};
struct StateUnref {
    void operator()(xkb_state* s) const;
};

using ContextPtr = std::unique_ptr<xkb_context, ContextUnref>;
using KeymapPtr = std::unique_ptr<xkb_keymap, KeymapUnref>;
using StatePtr = std::unique_ptr<xkb_state, StateUnref>;

} // namespace pelorin::xkb
