// The grey outline that a window being moved shows where it would go: an
// XOR pattern the size of the window and as wide as its border, in four
// strips of their own over everything else. What lies beneath is read
// afresh from the program's windows whenever they change, so that the
// animation goes on behind it, and nothing of it stays once it is gone.
#pragma once

#include <array>
#include <memory>

#include "platform/core/backend.h"
#include "platform/core/geometry.h"

namespace pelorin::user {

class MoveOutline {
public:
    // border: the width in logical pixels; role: the part the moved window plays.
    MoveOutline(int border, backend::Role role);
    ~MoveOutline();
    MoveOutline(const MoveOutline&) = delete;
    MoveOutline& operator=(const MoveOutline&) = delete;

    // Shows the outline of a window at r (logical screen coordinates).
    void show(const Rect& r);
    // Reads again what lies beneath and presents what changed.
    void refresh();

private:
    struct Strip {
        std::unique_ptr<backend::TopLevel> top;
        Rect device; // where it is on the screen
    };

    void place(Strip& strip, const Rect& device);
    bool compose(Strip& strip);
    uint32_t beneath(Point device) const;
    static void present(Strip& strip);
    void restack();

    int border_;
    backend::Role role_;
    // What the screen showed where no window of the program is, read once
    // before any strip covers it.
    std::unique_ptr<backend::TopLevel> screen_;
    std::array<Strip, 4> strips_;
    Rect shown_;
};

} // namespace pelorin::user
