// Colours to stored values of the display, remembering the ones already asked.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "platform/core/colors.h"

namespace pelorin::backend::headless {

class ColorMap {
public:
    explicit ColorMap(const ColorTable& colors) : colors_(colors) {}
    uint32_t operator()(Rgb c) {
        const uint32_t key = uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
        const auto it = cache_.find(key);
        if (it != cache_.end()) return it->second;
        const uint32_t value = colors_.nearest(c);
        cache_.emplace(key, value);
        return value;
    }

private:
    const ColorTable& colors_;
    std::unordered_map<uint32_t, uint32_t> cache_;
};

} // namespace pelorin::backend::headless
