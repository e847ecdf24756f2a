// Keymaps as compositors pass them, and what a keymap that cannot be read
// leaves: a keyboard without keys, never a fault.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <unistd.h>

#include <string>

#include "keymap_fixture.h"

namespace {

using namespace xkb_test;
using pelorin::xkb::Keyboard;
using pelorin::xkb::keymap_text_of;

std::string us_text() {
    auto t = keymap_text_of({.layout = "us"});
    return t ? *t : std::string();
}

void expect_no_keys(Keyboard& k) {
    EXPECT_FALSE(k.key(KEY_A, true));
    EXPECT_FALSE(k.repeats(KEY_A));
}

TEST(XkbKeymap, TakenWithOrWithoutItsTerminatingZero) {
    const std::string text = us_text();
    for (size_t size : {text.size(), text.size() + 1}) {
        Keyboard k;
        const pelorin::UniqueFd fd = memfd_of(std::string_view(text.c_str(), size));
        ASSERT_TRUE(k.set_keymap(fd.get(), static_cast<uint32_t>(size)));
        ASSERT_TRUE(k.key(KEY_A, true));
        EXPECT_EQ(k.key(KEY_A, true)->vk, 'A');
    }
}

TEST(XkbKeymap, OneThatCannotBeReadLeavesNoKeys) {
    const std::string text = us_text();
    const pelorin::UniqueFd good = memfd_of(std::string_view(text.c_str(), text.size() + 1));
    const pelorin::UniqueFd garbage = memfd_of("xkb_keymap { this is not a keymap");
    const pelorin::UniqueFd zeros = memfd_of(std::string(4096, '\0'));
    const std::string_view elf("\x7f"
                               "ELF\x02\x01\x01\0\xff\xfe",
                               10);
    const pelorin::UniqueFd binary = memfd_of(elf);
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pelorin::UniqueFd pipe_read(pipe_fds[0]), pipe_write(pipe_fds[1]);
    ASSERT_EQ(write(pipe_write.get(), text.data(), 64), 64);
    const auto full = static_cast<uint32_t>(text.size() + 1);
    struct Bad {
        const char* what;
        int fd;
        uint32_t size;
    };
    for (const Bad& b : {Bad{"no descriptor", -1, full}, Bad{"a closed descriptor", 1000, full},
                         Bad{"size 0", good.get(), 0}, Bad{"a size beyond the file", good.get(), full + 4096},
                         Bad{"a huge size", good.get(), 0xFFFFFFFFu}, Bad{"a pipe", pipe_read.get(), 64},
                         Bad{"garbage text", garbage.get(), 33}, Bad{"zeros", zeros.get(), 4096},
                         Bad{"binary", binary.get(), 10}}) {
        SCOPED_TRACE(b.what);
        Keyboard k;
        // A good keymap first: a bad one after it must not leave the old one.
        ASSERT_TRUE(k.set_keymap(good.get(), full));
        EXPECT_FALSE(k.set_keymap(b.fd, b.size));
        expect_no_keys(k);
        k.set_modifiers(kShift, 0, kLock, 3); // without a keymap, no fault either
    }
}

// A compositor's keymap is whole: one that needs files from the machine is
// not taken, so no file outside the compositor's text is read.
TEST(XkbKeymap, IncludesAreNotLookedUp) {
    const std::string text =
        "xkb_keymap { xkb_keycodes { include \"evdev\" }; xkb_types { include \"complete\" };"
        " xkb_compat { include \"complete\" }; xkb_symbols { include \"pc+us\" }; };";
    const pelorin::UniqueFd fd = memfd_of(text);
    Keyboard k;
    EXPECT_FALSE(k.set_keymap(fd.get(), static_cast<uint32_t>(text.size())));
    expect_no_keys(k);
}

// A compositor sends a new keymap when the layouts change; the state of the
// old one goes with it.
TEST(XkbKeymap, ANewKeymapReplacesTheOld) {
    Keyboard k;
    load(k, {.layout = "us"});
    k.set_modifiers(kShift, 0, 0, 0);
    ASSERT_EQ(std::string(k.key(KEY_A, true)->text), "A");
    load(k, {.layout = "jp", .variant = "kana"});
    const auto a = k.key(KEY_A, true);
    ASSERT_TRUE(a);
    EXPECT_EQ(std::string(a->text), "\xc1");
    EXPECT_FALSE(a->shift);
}

TEST(XkbKeymap, WithoutAKeymapNoKeys) {
    Keyboard k;
    k.set_modifiers(kShift, 0, 0, 0);
    expect_no_keys(k);
}

TEST(XkbKeymap, CodesOutsideTheKeymapGiveNothing) {
    Keyboard k;
    load(k, {.layout = "us"});
    for (uint32_t code : {uint32_t{KEY_RESERVED}, 0x10000u, 0xFFFFFFF7u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(k.key(code, true)) << code;
        EXPECT_FALSE(k.repeats(code)) << code;
    }
}

TEST(XkbKeymap, KeysRepeatAsTheKeymapSays) {
    Keyboard k;
    load(k, {.layout = "jp"});
    for (uint32_t code : {KEY_A, KEY_1, KEY_SPACE, KEY_BACKSPACE, KEY_LEFT, KEY_KP4, KEY_YEN})
        EXPECT_TRUE(k.repeats(code)) << code;
    for (uint32_t code : {KEY_LEFTSHIFT, KEY_LEFTCTRL, KEY_LEFTALT, KEY_CAPSLOCK, KEY_NUMLOCK})
        EXPECT_FALSE(k.repeats(code)) << code;
}

TEST(XkbKeymap, NamesThatDoNotCompileGiveNoText) {
    EXPECT_FALSE(keymap_text_of({.layout = "no-such-layout"}));
    EXPECT_TRUE(keymap_text_of({.layout = "jp"}));
}

} // namespace
