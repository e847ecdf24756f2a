/*
 * Takes the path from the options once, at construction, and does nothing while it is empty. Each
 * write starts a new file from the entries it is given, so no state passes from one write to the
 * next.
 */
#include "platform/backend/link/window_trace.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "platform/core/options.h"

namespace pelorin::backend::linked {

namespace {

const char* role_name(Role r) {
    switch (r) {
    case Role::Saver: return "saver";
    case Role::OverSaver: return "over";
    case Role::Popup: return "popup";
    }
    return "popup";
}

} // namespace

WindowTrace::WindowTrace() : path_(options().trace_windows) {}

void WindowTrace::write(std::span<const Entry> bottom_to_top) const {
    if (!on()) return;
    const std::string next = path_ + ".new";
    std::FILE* f = std::fopen(next.c_str(), "w");
    if (!f) return;
    std::fprintf(f, "pid %d\n", static_cast<int>(getpid()));
    for (const Entry& e : bottom_to_top)
        std::fprintf(f, "%s %d %d %d %d\n", role_name(e.role), e.rect.left, e.rect.top, e.rect.width(),
                     e.rect.height());
    // Closing flushes what stdio still holds; if that fails, the rename is skipped and the
    // previous trace stays.
    if (std::fclose(f) == 0) std::rename(next.c_str(), path_.c_str());
}

} // namespace pelorin::backend::linked
