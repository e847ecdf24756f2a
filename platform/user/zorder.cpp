// Stacking of top-level windows: topmost windows (and what they own) above
// the rest, owned windows above their owners.
#include <algorithm>

#include "platform/core/runtime.h"
#include "platform/user/window.h"

namespace pelorin::user {

namespace {
std::vector<HWND>& stack() {
    static std::vector<HWND> z;
    return z;
}
std::vector<backend::TopLevel*>& overlays() {
    static std::vector<backend::TopLevel*> o;
    return o;
}
} // namespace

const std::vector<HWND>& z_order() { return stack(); }

bool effectively_topmost(const Window* w) {
    for (int depth = 0; w && depth < 64; ++depth) {
        if (w->exstyle & WS_EX_TOPMOST) return true;
        w = find(w->owner);
    }
    return false;
}

void raise(Window* w) {
    auto& z = stack();
    z.erase(std::remove(z.begin(), z.end(), w->hwnd), z.end());
    bool top = effectively_topmost(w);
    // Place it at the top of its band.
    size_t pos = z.size();
    if (!top) {
        pos = 0;
        while (pos < z.size() && !effectively_topmost(find(z[pos]))) ++pos;
    }
    z.insert(z.begin() + static_cast<long>(pos), w->hwnd);
    // What it owns stays above it.
    for_each_owned_window(w->hwnd, [](HWND o) {
        if (Window* ow = find(o)) raise(ow);
    });
    sync_stacking();
}

void set_overlays(std::span<backend::TopLevel* const> tops) { overlays().assign(tops.begin(), tops.end()); }

void sync_stacking() {
    auto& z = stack();
    z.erase(std::remove_if(z.begin(), z.end(), [](HWND h) { return !find(h); }), z.end());
    backend::Backend* b = current_backend();
    if (!b) return;
    // Kept from call to call: a window going away needs no memory.
    static std::vector<backend::TopLevel*> shown;
    shown.clear();
    shown.reserve(z.size());
    for (HWND h : z) {
        Window* w = find(h);
        if (w && w->visible && w->toplevel) shown.push_back(w->toplevel.get());
    }
    shown.insert(shown.end(), overlays().begin(), overlays().end());
    b->restack(shown);
}

} // namespace pelorin::user
