// A top-level window of the program under the keeper: its surface, where it
// lies on the screen and whether it shows. The compositor puts it on the
// screen image.
#pragma once

#include <algorithm>
#include <span>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/surface.h"

namespace pelorin::backend::linked {

class Compositor;

class LinkWindow final : public TopLevel {
public:
    LinkWindow(Compositor& compositor, const TopLevelAttributes& attributes, Format format);
    ~LinkWindow() override;

    Surface& surface() override { return surface_; }
    void present(std::span<const Rect> rects) override;
    void set_visible(bool visible) override;
    void move(const Rect& screen_rect) override;
    void set_title(const std::string&) override {}

    const Surface& pixels() const { return surface_; }
    Role role() const { return role_; }
    bool visible() const { return visible_; }
    // Where its pixels lie on the screen.
    Rect placed() const {
        return {rect_.left, rect_.top, rect_.left + surface_.width(), rect_.top + surface_.height()};
    }
    // The compositor goes away before its windows.
    void detach() { compositor_ = nullptr; }

private:
    Compositor* compositor_;
    Role role_;
    Rect rect_;
    bool visible_ = false; // unmapped until shown, as a new X window is
    Surface surface_;
};

} // namespace pelorin::backend::linked
