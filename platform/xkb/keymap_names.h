// A keymap's text compiled from xkeyboard-config's names, the text a
// compositor would pass for them.
#pragma once

#include <optional>
#include <string>

namespace pelorin::xkb {

struct KeymapNames {
    const char* layout = "us"; // comma-separated, one for each group
    const char* variant = "";
    const char* options = "";
    const char* model = "pc105";
};

// None when the names do not compile.
std::optional<std::string> keymap_text_of(const KeymapNames& names);

} // namespace pelorin::xkb
