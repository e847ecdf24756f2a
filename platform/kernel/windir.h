// The Windows directory: a real directory that the program sees as C:\WINDOWS.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pelorin::kernel {

// The platform sets this at start (Options::windir).
void set_windows_dir(const std::string& dir);
// The directory set, or $XDG_CONFIG_HOME/pelorin (~/.config/pelorin) when none
// was; empty when neither is known.
std::string windows_dir();

// Where a file the program names lives: a bare name ("control.ini") or
// "C:\WINDOWS\name" (any case) maps into the Windows directory; every other
// path (another drive or directory, "..", '/') is refused with nullopt. An
// existing file whose name differs only in ASCII case is taken, as on the
// case-blind file system the program was written for.
std::optional<std::filesystem::path> resolve_windows_file(const char* name);

// Why the Windows directory, or the profile file of this name in it, cannot
// be trusted with the settings, or empty when it can: the directory and the
// file must be the user's own and closed to others' writes, and no folder
// above them may let another user replace them. Another user who could
// write there could switch the password protection off under a running
// saver.
std::string windows_dir_untrusted(const char* profile_file);

} // namespace pelorin::kernel
