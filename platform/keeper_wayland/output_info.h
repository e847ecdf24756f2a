// What the compositor says of one output: its name, scale and logical size
// (wl_output, and zxdg_output_v1 where offered).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/geometry.h"
#include "platform/keeper_wayland/protocols.h"
#include "platform/keeper_wayland/wl_ptr.h"

namespace pelorin::keeper_wayland {

class OutputInfo {
public:
    // changed: after each done that follows a change of scale or size.
    OutputInfo(wl_output* output, zxdg_output_manager_v1* xdg, std::function<void()> changed);
    OutputInfo(const OutputInfo&) = delete;
    OutputInfo& operator=(const OutputInfo&) = delete;

    wl_output* output() const { return output_.get(); }
    const std::string& name() const { return name_; }
    // 0 until the compositor tells it (wl_output version 2).
    int32_t scale() const { return scale_; }
    // The output in the compositor's logical units; 0 x 0 until known.
    Size logical_size() const;
    // Where it lies in the compositor's layout, in the same units.
    Point logical_position() const { return xdg_position_ ? *xdg_position_ : geometry_position_; }
    bool done() const { return done_; }

private:
    static const wl_output_listener kOutputListener;
    static const zxdg_output_v1_listener kXdgListener;
    void on_done();

    WlPtr<wl_output> output_;
    WlPtr<zxdg_output_v1> xdg_;
    std::function<void()> changed_;
    std::string name_;
    int32_t scale_ = 0;
    Size mode_{0, 0};
    Size xdg_size_{0, 0};
    std::optional<Point> xdg_position_;
    Point geometry_position_{0, 0};
    bool done_ = false;
    bool dirty_ = false;
};

} // namespace pelorin::keeper_wayland
