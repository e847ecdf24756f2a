// A storm of random input against a protected saver: it neither crashes nor
// unlocks, and afterwards the right password still unlocks it at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "dialog_screen.h"
#include "harness.h"

using namespace dialog_screen;

namespace {

// "pw#7": the storm never types '#', so it cannot hit the password.
const std::string kStoredPassword = "\x35\xf3\xa4\xd5";

std::string StormScript(unsigned seed, int events) {
    static const char* const kKeys[] = {
        "Return", "Escape",      "Tab",        "shift+Tab", "space", "BackSpace", "Delete",
        "Home",   "End",         "Left",       "Right",     "Up",    "Down",      "F1",
        "alt+F4", "ctrl+Escape", "alt+Escape", "alt+space", "alt+s", "alt+r",     "ctrl+a"};
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static const char* const kButtons[] = {"left", "right", "middle"};
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return (int)(rng() % (unsigned)n); };
    std::string s;
    for (int i = 0; i < events; i++) {
        switch (pick(10)) {
        case 0:
        case 1:
        case 2: s += std::string("key ") + kChars[pick(sizeof kChars - 1)] + "\n"; break;
        case 3:
        case 4: s += std::string("key ") + kKeys[pick(sizeof kKeys / sizeof kKeys[0])] + "\n"; break;
        case 5:
        case 6: s += "move " + std::to_string(pick(640)) + " " + std::to_string(pick(480)) + "\n"; break;
        case 7:
        case 8:
            s += std::string("click ") + kButtons[pick(3)] + " " + std::to_string(pick(640)) + " " +
                 std::to_string(pick(480)) + "\n";
            break;
        default: s += "wait " + std::to_string(1 + pick(120)) + "\n";
        }
    }
    return s;
}

// From any state the storm can leave (no prompt, a prompt with text typed,
// the notice), two Escapes leave either nothing or a fresh prompt, and a
// click on the saver then opens one if none is up (with a prompt up the
// saver is disabled and the click is lost). The storm's wrong guesses may
// keep the prompt away for up to 30 s first.
const std::string kUnlock = "key Escape\nwait 100\nkey Escape\nwait 30000\nclick left 2 2\nwait 100\n"
                            "type pw#7\nkey Return\nwait 200\n";

TEST(PasswordStorm, RandomInputNeitherCrashesNorUnlocks) {
    ProgramRun p;
    p.write_file("control.ini", Ini({"PWProtected=1", "BoundFlag=1002"}, &kStoredPassword));
    const std::string marker = p.windir() + ".storm.png";
    const std::string late = p.windir() + ".late.png";
    p.set_script("wait 200\n" + StormScript(20250101, 20000) + "wait 200\nshot " + marker + "\n" + kUnlock +
                 "shot " + late + "\n");
    auto r = p.run({"/s"}, 600);
    bool stormSurvived = std::filesystem::exists(marker);
    bool lateShot = std::filesystem::exists(late);
    if (stormSurvived) Keep(marker, "password_storm.png");
    std::filesystem::remove(marker);
    std::filesystem::remove(late);
    EXPECT_TRUE(stormSurvived) << "ended during the storm: " << r.exit_code << " " << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(lateShot) << "the right password did not unlock at once";
    EXPECT_EQ(p.read_file("control.ini"), Ini({"PWProtected=1", "BoundFlag=1002"}, &kStoredPassword));
}

} // namespace
