// The previous-instance rule's key of an X display: one display whatever
// screen is named, so that the X11 keeper, the X11 backend and the Wayland
// keeper beside its Xwayland meet under one lock.
#include <gtest/gtest.h>

#include "platform/core/display_key.h"

namespace {

TEST(CoreDisplayKey, TheScreenIsLeftOut) {
    EXPECT_EQ(pelorin::display_key_of(":0.0"), ":0");
    EXPECT_EQ(pelorin::display_key_of(":0"), ":0");
    EXPECT_EQ(pelorin::display_key_of("host.example:1.2"), "host.example:1");
    EXPECT_EQ(pelorin::display_key_of("host.example:1"), "host.example:1");
    EXPECT_EQ(pelorin::display_key_of("/tmp/.X11-unix/X3"), "/tmp/.X11-unix/X3");
}

} // namespace
