// Values that a run is given from outside for its profile keys, read in
// place of the file's and never written: the settings that a screen-saver
// daemon's own dialog puts on a display mode's command line.
#pragma once

#include <optional>
#include <string>

namespace pelorin::kernel {

void set_profile_override(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& value);
// The value given for the key, names compared without regard to ASCII case.
std::optional<std::string> profile_override(const char* file, const char* section, const char* key);

} // namespace pelorin::kernel
