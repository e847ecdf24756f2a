/*
 * Keeps the owned backend and a status callback as process-wide state behind plain functions.
 */
#include "platform/core/runtime.h"

namespace pelorin {

namespace {
// Made at the first call, so code that runs during static initialization finds it ready.
std::unique_ptr<backend::Backend>& slot() {
    static std::unique_ptr<backend::Backend> b;
    return b;
}
} // namespace

backend::Backend* current_backend() { return slot().get(); }
void install_backend(std::unique_ptr<backend::Backend> b) { slot() = std::move(b); }
void remove_backend() { slot().reset(); }

namespace {
int (*g_display_lost_status)() = nullptr;
} // namespace

void set_display_lost_status(int (*status)()) { g_display_lost_status = status; }
int display_lost_status() { return g_display_lost_status ? g_display_lost_status() : 0; }

} // namespace pelorin
