// The input-script language of the headless display: parsing only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/backend.h"

namespace pelorin::backend::headless {

struct Command {
    enum class Kind : uint8_t { Wait, Pause, Move, Click, Down, Up, Keys, Shot };
    Kind kind = Kind::Wait;
    int line = 0;
    uint64_t ms = 0;          // Wait, Pause
    std::optional<Point> pos; // Move; Click when a position is given
    Button button = Button::Left;
    std::vector<KeyInfo> keys; // Keys: one for `key`, one per character for `type`
    std::string path;          // Shot
};

// Parses a whole script. On the first bad line: nullopt, and error says
// "<source> line N: what is wrong".
std::optional<std::vector<Command>> parse_script(std::string_view text, std::string_view source,
                                                 std::string& error);

} // namespace pelorin::backend::headless
