/*
 * Remembers in memory, for the life of the process, how the last good read of each profile key
 * came out. remember_value fills the map and recall_value answers from it, telling three cases
 * apart: no entry, an entry without text, and an entry with text.
 */
#include "platform/kernel/profile_recall.h"

#include <cstdio>
#include <map>
#include <set>

namespace pelorin::kernel {
namespace {

std::string entry_name(const std::filesystem::path& file, std::string_view section, std::string_view key) {
    std::string name = file.string();
    // The zero bytes keep the parts apart: section "ab" with key "c" and section "a" with key "bc"
    // get different names.
    name.append(1, '\0').append(section).append(1, '\0').append(key);
    return name;
}

std::map<std::string, std::optional<std::string>, std::less<>>& recalled() {
    static std::map<std::string, std::optional<std::string>, std::less<>> values;
    return values;
}

} // namespace

void remember_value(const std::filesystem::path& file, std::string_view section, std::string_view key,
                    std::optional<std::string_view> value) {
    // The entry is made even for nullopt, which records that the file was read and lacked the key.
    std::optional<std::string>& slot = recalled()[entry_name(file, section, key)];
    if (value)
        slot.emplace(*value);
    else
        slot.reset();
}

const std::optional<std::string>* recall_value(const std::filesystem::path& file, std::string_view section,
                                               std::string_view key) {
    static std::set<std::string> told;
    if (told.insert(file.string()).second)
        std::fprintf(stderr,
                     "pelorin.scr: cannot read %s; using what was read from it last, or the defaults\n",
                     file.c_str());
    const auto it = recalled().find(entry_name(file, section, key));
    return it == recalled().end() ? nullptr : &it->second;
}

} // namespace pelorin::kernel
