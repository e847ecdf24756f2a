// The saver's tests run over the program's own resources, installed as the
// program's start installs them.
#include <gtest/gtest.h>

#include "platform/kernel/resources.h"
#include "win16.h"

namespace {

class ProgramResourcesInstalled : public ::testing::Environment {
public:
    void SetUp() override { pelorin::kernel::install_program_resources(ProgramResources); }
};

[[maybe_unused]] ::testing::Environment* const kInstalled =
    ::testing::AddGlobalTestEnvironment(new ProgramResourcesInstalled);

} // namespace
