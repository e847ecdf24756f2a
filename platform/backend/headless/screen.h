// The virtual screen: the desktop and the top-level windows drawn over it.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/backend/headless/headless.h"

namespace pelorin::backend::headless {

class ScreenWindow;

class Screen {
public:
    Screen(Surface desktop, const ColorTable& colors);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    Size size() const { return desktop_.size(); }
    const ColorTable& colors() const { return colors_; }
    std::unique_ptr<TopLevel> create(const TopLevelAttributes& attributes);
    void restack(std::span<TopLevel* const> bottom_to_top);
    // Composes the whole screen into a buffer kept for the next call.
    const Surface& compose();
    // Whether the screen shows something whole over its background (black,
    // or the desktop where most of the screen shows it): the ball, a dialog,
    // in view and not cut by an edge of the screen.
    bool shows_more_than_background();

    const PresentStats& stats() const { return stats_; }
    void reset_stats();
    // Called by the windows.
    void forget(const ScreenWindow* w);
    void record_present(const TopLevel* target, const Surface& surface, std::span<const Rect> rects);

private:
    ScreenWindow* live_window(const TopLevel* t) const;

    Surface desktop_;
    const ColorTable& colors_;
    Surface composed_;
    std::vector<ScreenWindow*> live_;
    std::vector<ScreenWindow*> stack_; // bottom to top
    PresentStats stats_;
};

} // namespace pelorin::backend::headless
