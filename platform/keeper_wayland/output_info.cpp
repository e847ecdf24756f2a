/*
 * Gathers what the compositor sends about one output and reports it in batches. The listeners
 * store each value as it arrives, and those for mode, scale and logical size also mark it dirty. A
 * done event then runs on_done, which calls the owner back on the first done and after that only
 * if something was marked. A change of position or name alone causes no call.
 */
#include "platform/keeper_wayland/output_info.h"

namespace pelorin::keeper_wayland {

const wl_output_listener OutputInfo::kOutputListener = {
    // geometry: the position, where no xdg_output says it
    [](void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
       int32_t) {
        static_cast<OutputInfo*>(data)->geometry_position_ = {x, y};
    },
    // mode
    [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
        auto& i = *static_cast<OutputInfo*>(data);
        // Modes that are not in use may be announced too; they must not replace the size.
        if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
        i.mode_ = {width, height};
        i.dirty_ = true;
    },
    // done
    [](void* data, wl_output*) { static_cast<OutputInfo*>(data)->on_done(); },
    // scale
    [](void* data, wl_output*, int32_t factor) {
        auto& i = *static_cast<OutputInfo*>(data);
        // A repeated factor leaves dirty_ alone, so it causes no needless call to the owner.
        if (factor < 1 || factor == i.scale_) return;
        i.scale_ = factor;
        i.dirty_ = true;
    },
    // name (version 4)
    [](void* data, wl_output*, const char* name) {
        static_cast<OutputInfo*>(data)->name_ = name ? name : "";
    },
    // description (version 4)
    [](void*, wl_output*, const char*) {},
};

const zxdg_output_v1_listener OutputInfo::kXdgListener = {
    // logical_position
    [](void* data, zxdg_output_v1*, int32_t x, int32_t y) {
        static_cast<OutputInfo*>(data)->xdg_position_ = Point{x, y};
    },
    // logical_size
    [](void* data, zxdg_output_v1*, int32_t width, int32_t height) {
        auto& i = *static_cast<OutputInfo*>(data);
        i.xdg_size_ = {width, height};
        i.dirty_ = true;
    },
    // done (deprecated from version 3: wl_output.done instead)
    [](void* data, zxdg_output_v1* x) {
        if (zxdg_output_v1_get_version(x) < 3) static_cast<OutputInfo*>(data)->on_done();
    },
    // name
    [](void* data, zxdg_output_v1*, const char* name) {
        auto& i = *static_cast<OutputInfo*>(data);
        // Only fills a gap: a name from wl_output stays, and one that comes later replaces this.
        if (i.name_.empty() && name) i.name_ = name;
    },
    // description
    [](void*, zxdg_output_v1*, const char*) {},
};

OutputInfo::OutputInfo(wl_output* output, zxdg_output_manager_v1* xdg, std::function<void()> changed)
    : output_(output), changed_(std::move(changed)) {
    wl_output_add_listener(output, &kOutputListener, this);
    if (xdg) {
        xdg_.reset(zxdg_output_manager_v1_get_xdg_output(xdg, output));
        zxdg_output_v1_add_listener(xdg_.get(), &kXdgListener, this);
    }
}

// Without a usable xdg size, the mode is divided by the scale: 3840x2160 at scale 2 gives
// 1920x1080. scale_ is 0 until told, hence the fallback to 1.
Size OutputInfo::logical_size() const {
    if (xdg_size_.width > 0 && xdg_size_.height > 0) return xdg_size_;
    const int s = scale_ > 0 ? scale_ : 1;
    return {mode_.width / s, mode_.height / s};
}

void OutputInfo::on_done() {
    const bool first = !done_;
    done_ = true;
    // done_ is already set here, so the callback sees done() as true.
    if ((dirty_ || first) && changed_) changed_();
    dirty_ = false;
}

} // namespace pelorin::keeper_wayland
