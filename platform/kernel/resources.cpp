/*
 * Shares one pointer to the resource tables, which starts at an empty table so that it is never
 * null.
 */
#include "platform/kernel/resources.h"

namespace pelorin::kernel {

namespace {
constexpr RESOURCES kNone{};
const RESOURCES* installed = &kNone;
} // namespace

void install_program_resources(const RESOURCES& resources) { installed = &resources; }

const RESOURCES& program_resources() { return *installed; }

} // namespace pelorin::kernel
