// Creating the program's directories, private to the user.
#pragma once

#include <filesystem>

namespace pelorin::kernel {

// Creates dir and any missing parents with mode 0700; true when dir is a
// directory afterwards.
bool make_private_directories(const std::filesystem::path& dir);

} // namespace pelorin::kernel
