// The argument text made from the program's arguments, alone and under
// xscreensaver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/command_line.h"

namespace pelorin::kernel {
namespace {

struct Case {
    std::vector<const char*> args;
    bool embedded;
    std::string text;
};

TEST(ArgumentText, JoinsWithBlanksAndLeavesOutXscreensaversWindowOptionsWhenEmbedded) {
    const Case cases[] = {
        {{}, false, ""},
        {{"/s"}, false, "/s"},
        {{"/s", "x"}, false, "/s x"},
        {{"/c", ""}, false, "/c "},
        // Alone, xscreensaver's options are arguments like any other.
        {{"/s", "--window-id", "0x600E22"}, false, "/s --window-id 0x600E22"},
        {{"-root", "-s"}, false, "-root -s"},
        // Embedded, they go with the window id that follows them.
        {{"/s", "--window-id", "0x600E22"}, true, "/s"},
        {{"-s", "-window-id", "6295074"}, true, "-s"},
        {{"-root", "/s"}, true, "/s"},
        {{"-window", "-s", "-root"}, true, "-s"},
        {{"/s", "--window-id"}, true, "/s"},
        // Nothing else is taken away, nor is an option's look-alike.
        {{"/s", "-windowid", "1"}, true, "/s -windowid 1"},
        {{"/c", "extra"}, true, "/c extra"},
        // A display mode: xsecurelock gives -root or nothing at all.
        {{"--window-id", "0x1"}, true, "/s"},
        {{"-root"}, true, "/s"},
        {{"--root"}, true, "/s"},
        {{}, true, "/s"},
        {{"--root", "-s"}, true, "-s"},
        {{"--root", "-s"}, false, "--root -s"},
        // An empty argument is an argument: not a run.
        {{""}, true, ""},
        // The settings of xscreensaver's dialog go too; alone they stay.
        {{"-s", "-billiard", "-black"}, true, "-s"},
        {{"-s", "-billiard"}, false, "-s -billiard"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const char* a : c.args) shown += std::string("'") + a + "' ";
        EXPECT_EQ(argument_text(c.args, c.embedded), c.text) << shown << (c.embedded ? "embedded" : "");
    }
}

TEST(ArgumentText, HandsBackTheSettingsOfXscreensaversDialogWhenEmbedded) {
    const std::vector<const char*> args = {"-desktop", "-s", "-falling", "-root", "-billiard"};
    std::vector<std::string> settings;
    EXPECT_EQ(argument_text(args, true, &settings), "-s");
    EXPECT_EQ(settings, (std::vector<std::string>{"-desktop", "-falling", "-billiard"}));
    settings.clear();
    EXPECT_EQ(argument_text(args, false, &settings), "-desktop -s -falling -root -billiard");
    EXPECT_TRUE(settings.empty());
}

} // namespace
} // namespace pelorin::kernel
