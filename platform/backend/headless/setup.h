// Turning the headless settings into a screen and a script, with the errors
// that name the setting at fault.
#pragma once

#include <optional>
#include <string>

#include "platform/backend/headless/player.h"
#include "platform/core/options.h"

namespace pelorin::backend::headless {

inline constexpr int kMaxScreenSide = 8192;

bool screen_size_ok(Size s, std::string& error);
// The script file, parsed whole.
std::optional<Script> load_script(const std::string& path, std::string& error);
// The built-in demo, with its one folder for its pictures under $TMPDIR,
// emptied of the last demo's; says on standard output what it does.
std::optional<Script> demo(Size screen, std::string& error);
// The desktop picture in the display format.
std::optional<Surface> load_desktop(const Options& options, const ColorTable& colors, std::string& error);

} // namespace pelorin::backend::headless
