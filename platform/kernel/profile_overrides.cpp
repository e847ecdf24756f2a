/*
 * Keeps a list in memory of values that stand in for keys of profile files, each found by file,
 * section and key together. Setting a key that is already listed replaces its value, so a lookup
 * meets at most one match and can stop at the first. The list has no lock, so setting must be over
 * before other threads look values up.
 */
#include "platform/kernel/profile_overrides.h"

#include <vector>

#include "platform/kernel/cp932.h"

namespace pelorin::kernel {
namespace {

struct Override {
    std::string file, section, key, value;
};

// Set once at start, before the program runs: a handful at most.
std::vector<Override>& overrides() {
    static std::vector<Override> list;
    return list;
}

} // namespace

void set_profile_override(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& value) {
    for (Override& o : overrides())
        if (equal_nocase(o.file, file) && equal_nocase(o.section, section) && equal_nocase(o.key, key)) {
            o.value = value; // the last one given counts
            return;
        }
    overrides().push_back({file, section, key, value});
}

std::optional<std::string> profile_override(const char* file, const char* section, const char* key) {
    if (!file || !section || !key) return std::nullopt;
    for (const Override& o : overrides())
        if (equal_nocase(o.file, file) && equal_nocase(o.section, section) && equal_nocase(o.key, key))
            return o.value;
    // Only nullopt means that nothing was given; an override with empty text still counts as one.
    return std::nullopt;
}

} // namespace pelorin::kernel
