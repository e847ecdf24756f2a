// X events become raw events; window-system housekeeping (put completions,
// the screen's size, keeping the saver's windows up through the guard,
// keyboard mapping) is done on the way.
#pragma once

#include <array>
#include <span>

#include "platform/backend/x11/context.h"
#include "platform/core/backend.h"

namespace pelorin::backend::x11 {

class EventTranslator {
public:
    explicit EventTranslator(Context& ctx) : ctx_(ctx) {}

    void translate(XEvent& e);
    bool pop(RawEvent& out);
    void push_terminate(Ending ending);
    // Our unmanaged windows in the platform's order; managed ones are the
    // window manager's to stack.
    void restack(std::span<TopLevel* const> bottom_to_top);

private:
    void push(const RawEvent& e);
    void note_pointer(int x, int y, unsigned long serial);
    void on_key(XKeyEvent& e, bool down);
    void on_button(const XButtonEvent& e, bool down);
    void on_configure(const XConfigureEvent& e);
    void on_screen_size(Size size);
    bool focus_left_program(const XFocusChangeEvent& e);
    void on_focus_in(const XFocusChangeEvent& e);

    Context& ctx_;
    // Raw events waiting to be taken: a fixed ring, so that input never allocates.
    std::array<RawEvent, 64> queue_{};
    size_t head_ = 0, count_ = 0;
};

} // namespace pelorin::backend::x11
