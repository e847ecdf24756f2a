// The keeper's conversion between the link's 0x00RRGGBB words and the
// server's pixels, where a visual's are not those words.
#include <gtest/gtest.h>

#include "platform/keeper/server_pixels.h"

namespace {

using pelorin::keeper::ServerPixels;

ServerPixels layout(int depth, uint32_t r, uint32_t g, uint32_t b) {
    ServerPixels p;
    p.depth = depth;
    p.red_mask = r;
    p.green_mask = g;
    p.blue_mask = b;
    return p;
}

TEST(KeeperPixels, WordsBecomeTheVisualsPixelsAndBack) {
    struct Case {
        ServerPixels pixels;
        uint32_t rgb;
        unsigned long pixel;
        uint32_t back; // what the pixel reads as: fewer bits lose the low ones
    };
    for (const Case& c : {
             Case{layout(24, 0xFF0000, 0x00FF00, 0x0000FF), 0x123456, 0x123456, 0x123456},
             Case{layout(24, 0x0000FF, 0x00FF00, 0xFF0000), 0x123456, 0x563412, 0x123456},
             // 5-6-5: full scale stays full scale.
             Case{layout(16, 0xF800, 0x07E0, 0x001F), 0xFFFFFF, 0xFFFF, 0xFFFFFF},
             Case{layout(16, 0xF800, 0x07E0, 0x001F), 0x808080, 0x8410, 0x848284},
             Case{layout(16, 0xF800, 0x07E0, 0x001F), 0x000000, 0x0000, 0x000000},
             // Depth 32: the bits above the colour are alpha, opaque.
             Case{layout(32, 0xFF0000, 0x00FF00, 0x0000FF), 0x0A0B0C, 0xFF0A0B0C, 0x0A0B0C},
             // 10 bits a channel.
             Case{layout(30, 0x3FF00000, 0x000FFC00, 0x000003FF), 0xFF0080, 0x3FC00200, 0xFF0080},
         }) {
        EXPECT_EQ(c.pixels.pack(c.rgb), c.pixel)
            << std::hex << c.rgb << " depth " << std::dec << c.pixels.depth;
        EXPECT_EQ(c.pixels.unpack(c.pixel), c.back) << std::hex << c.pixel;
    }
}

} // namespace
