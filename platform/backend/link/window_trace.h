// For the end-to-end tests, which cannot ask the X server about windows the
// program no longer has there: with PELORIN_TRACE_WINDOWS=FILE the program
// writes the windows that the screen image shows into FILE at each change:
// "pid PID", then one a line, bottom to top: "saver|over|popup LEFT TOP WIDTH
// HEIGHT". The
// file is replaced whole (written beside it, then renamed), so a reader
// never sees half of it. The program of the keeper's second monitor writes
// FILE.1, the third's FILE.2, and so on.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/geometry.h"

namespace pelorin::backend::linked {

class WindowTrace {
public:
    struct Entry {
        Role role;
        Rect rect;
    };
    WindowTrace();
    bool on() const { return !path_.empty(); }
    // The program draws the keeper's monitor number n (0 first).
    void set_output(uint32_t n) {
        if (on() && n > 0) path_ += "." + std::to_string(n);
    }
    void write(std::span<const Entry> bottom_to_top) const;

private:
    std::string path_;
};

} // namespace pelorin::backend::linked
