#include "platform/core/runtime.h"

namespace pelorin {

namespace {
std::unique_ptr<backend::Backend>& slot() {
    static std::unique_ptr<backend::Backend> b;
    return b;
}
} // namespace

backend::Backend* current_backend() { return slot().get(); }
void install_backend(std::unique_ptr<backend::Backend> b) { slot() = std::move(b); }
void remove_backend() { slot().reset(); }

} // namespace pelorin
