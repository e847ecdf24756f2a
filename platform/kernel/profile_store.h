// Profile files on disk: whole-file reads, and updates that replace the file
// atomically under a lock so that concurrent writers never lose a change and
// a crash leaves the old file or the new one, never a mix.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelorin::kernel {

enum class ReadResult { Ok, Missing, Failed };

// Reads the whole file into out. Anything but a readable regular file of
// sane size fails.
ReadResult read_profile_file(const std::filesystem::path& file, std::string& out);

// Given the current text (nullopt when the file does not exist), returns the
// new text, or nullopt to leave the file as it is.
using ProfileEdit = std::function<std::optional<std::string>(const std::optional<std::string>&)>;

// Runs edit under an exclusive lock on the file's directory (created, mode
// 0700, when missing) and writes the result through a temporary file in the
// same directory: mode 0600, synced, renamed over the file. A symbolic link
// stays: its target is what is replaced, in the target's directory, under
// that directory's lock. Temporary copies of the file that a killed writer
// left there are removed first. False on any failure, and then the file is
// unchanged.
bool update_profile_file(const std::filesystem::path& file, const ProfileEdit& edit);

} // namespace pelorin::kernel
