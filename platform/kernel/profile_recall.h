// What each profile key read as the last time its file could be read. A file
// that is there but cannot be read now (an I/O error, a directory in its
// place, a file past the read limit) answers with that, so that a setting
// such as the saver's password protection never falls back to its default
// because of a fault.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pelorin::kernel {

// value: the key's text, or nullopt when the file had no such key.
void remember_value(const std::filesystem::path& file, std::string_view section, std::string_view key,
                    std::optional<std::string_view> value);

// What remember_value last stored for the key, or null when nothing was
// ever read of it. Says once per file on standard error that it is unreadable.
const std::optional<std::string>* recall_value(const std::filesystem::path& file, std::string_view section,
                                               std::string_view key);

} // namespace pelorin::kernel
