// Compares the Wayland key path with X11's: every key of the X server's
// keymap under each mix of modifiers and each group, pressed and released,
// against a Wayland keyboard given either the server's keymap as a file, or
// the keymap that xkbcommon compiles from the same names, as a compositor
// would. Prints each difference; exits 1 if there is one.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/core/unique_fd.h"
#include "platform/x11_shared/keys.h"
#include "platform/xkb/keyboard.h"
#include "platform/xkb/keymap_names.h"

namespace {

using pelorin::backend::KeyInfo;

// Shift, Lock, Control, Mod1 (Alt), Mod2 (Num Lock), Mod5 (level 3).
constexpr unsigned kMods[] = {ShiftMask, LockMask, ControlMask, Mod1Mask, Mod2Mask, Mod5Mask};
constexpr unsigned kMixes = 1u << (sizeof kMods / sizeof kMods[0]);

unsigned mix_mask(unsigned mix) {
    unsigned m = 0;
    for (unsigned i = 0; i < sizeof kMods / sizeof kMods[0]; ++i)
        if (mix & (1u << i)) m |= kMods[i];
    return m;
}

bool same(const KeyInfo& a, const KeyInfo& b) {
    return a.vk == b.vk && a.shift == b.shift && a.ctrl == b.ctrl && a.alt == b.alt &&
           std::memcmp(a.text, b.text, sizeof a.text) == 0;
}

void print(const char* who, const KeyInfo& k) {
    std::printf(" %s{vk %#x%s%s%s text %02x %02x}", who, k.vk, k.shift ? " shift" : "", k.ctrl ? " ctrl" : "",
                k.alt ? " alt" : "", static_cast<unsigned char>(k.text[0]),
                static_cast<unsigned char>(k.text[1]));
}

bool load_file(pelorin::xkb::Keyboard& keyboard, const char* path) {
    const pelorin::UniqueFd fd(open(path, O_RDONLY | O_CLOEXEC));
    struct stat st {};
    return fd.valid() && fstat(fd.get(), &st) == 0 &&
           keyboard.set_keymap(fd.get(), static_cast<uint32_t>(st.st_size));
}

bool load_names(pelorin::xkb::Keyboard& keyboard, const char* layout, const char* variant,
                const char* options) {
    const auto text =
        pelorin::xkb::keymap_text_of({.layout = layout, .variant = variant, .options = options});
    if (!text) return false;
    const pelorin::UniqueFd fd(memfd_create("keymap", MFD_CLOEXEC));
    const auto size = static_cast<ssize_t>(text->size() + 1);
    return fd.valid() && write(fd.get(), text->c_str(), text->size() + 1) == size &&
           keyboard.set_keymap(fd.get(), static_cast<uint32_t>(size));
}

// The number of key events that differ.
unsigned compare(Display* dpy, pelorin::xkb::Keyboard& keyboard, unsigned groups) {
    unsigned compared = 0, differ = 0;
    for (unsigned group = 0; group < groups; ++group)
        for (unsigned mix = 0; mix < kMixes; ++mix)
            // From 9: evdev code 0 (keycode 8) is reserved, and no device sends it.
            for (int kc = 9; kc <= 255; ++kc)
                for (bool down : {true, false}) {
                    XKeyEvent e{};
                    e.type = down ? KeyPress : KeyRelease;
                    e.display = dpy;
                    e.keycode = static_cast<unsigned>(kc);
                    e.state = mix_mask(mix) | (group << 13);
                    const KeyInfo x = pelorin::x11_shared::key_info(e, down);
                    // The locks come locked, as a compositor sends them.
                    const unsigned locks = mix_mask(mix) & (LockMask | Mod2Mask);
                    keyboard.set_modifiers(mix_mask(mix) & ~locks, 0, locks, group);
                    const auto w = keyboard.key(static_cast<uint32_t>(kc - 8), down);
                    ++compared;
                    if (w && same(x, *w)) continue;
                    ++differ;
                    std::printf("keycode %d state %#x group %u %s:", kc, mix_mask(mix), group,
                                down ? "press" : "release");
                    print("x11", x);
                    if (w)
                        print("xkb", *w);
                    else
                        std::printf(" xkb{none}");
                    std::printf("\n");
                }
    std::printf("%u key events compared, %u differ\n", compared, differ);
    return differ;
}

} // namespace

int main(int argc, char** argv) {
    const bool names = argc == 6 && std::strcmp(argv[1], "--names") == 0;
    if (argc != 3 && !names) {
        std::fprintf(stderr, "usage: xkb_versus_x11 KEYMAP_FILE GROUPS\n"
                             "       xkb_versus_x11 --names LAYOUT VARIANT OPTIONS GROUPS\n");
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "xkb_versus_x11: no display\n");
        return 2;
    }
    pelorin::xkb::Keyboard keyboard;
    if (names ? !load_names(keyboard, argv[2], argv[3], argv[4]) : !load_file(keyboard, argv[1])) {
        std::fprintf(stderr, "xkb_versus_x11: the keymap was not taken\n");
        return 2;
    }
    const unsigned differ = compare(dpy, keyboard, static_cast<unsigned>(std::atoi(argv[argc - 1])));
    XCloseDisplay(dpy);
    return differ == 0 ? 0 : 1;
}
