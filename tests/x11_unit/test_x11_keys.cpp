// X keysyms as Windows virtual keys and the Shift_JIS text a key types.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>

#include "platform/core/keysyms.h"

namespace {

using pelorin::keysyms::sjis_text_of;
using pelorin::keysyms::vk_of_keysym;

struct VkCase {
    uint32_t base, typed;
    uint16_t vk;
};

TEST(X11Keys, KeysymsGiveTheVirtualKeysOfAUsLayout) {
    for (VkCase c :
         {VkCase{XK_a, XK_a, 'A'}, VkCase{XK_a, XK_A, 'A'}, VkCase{XK_z, XK_z, 'Z'},
          VkCase{XK_1, XK_exclam, '1'}, VkCase{XK_Return, XK_Return, 0x0D},
          VkCase{XK_KP_Enter, XK_KP_Enter, 0x0D}, VkCase{XK_Escape, XK_Escape, 0x1B},
          VkCase{XK_Tab, XK_ISO_Left_Tab, 0x09}, VkCase{XK_BackSpace, XK_BackSpace, 0x08},
          VkCase{XK_Delete, XK_Delete, 0x2E}, VkCase{XK_Home, XK_Home, 0x24}, VkCase{XK_End, XK_End, 0x23},
          VkCase{XK_Left, XK_Left, 0x25}, VkCase{XK_Down, XK_Down, 0x28}, VkCase{XK_F1, XK_F1, 0x70},
          VkCase{XK_F4, XK_F4, 0x73}, VkCase{XK_F12, XK_F12, 0x7B}, VkCase{XK_space, XK_space, 0x20},
          VkCase{XK_Alt_L, XK_Alt_L, 0x12}, VkCase{XK_Shift_R, XK_Shift_R, 0x10},
          // The keypad: digits with Num Lock, arrows without.
          VkCase{XK_KP_Left, XK_KP_4, 0x64}, VkCase{XK_KP_Left, XK_KP_Left, 0x25},
          VkCase{XK_minus, XK_underscore, 0xBD}, VkCase{XK_slash, XK_question, 0xBF},
          VkCase{XK_Hyper_L, XK_Hyper_L, 0}})
        EXPECT_EQ(vk_of_keysym(c.base, c.typed), c.vk) << std::hex << c.base << " " << c.typed;
}

struct TextCase {
    uint32_t typed;
    std::string latin1;
    std::string sjis;
};

TEST(X11Keys, TypedTextBecomesShiftJis) {
    for (const TextCase& c : {TextCase{XK_a, "a", "a"}, TextCase{XK_A, "A", "A"},
                              TextCase{XK_Return, "\r", "\r"}, TextCase{XK_Tab, "\t", "\t"},
                              // Delete types nothing; Latin-1 letters have no Shift_JIS byte.
                              TextCase{XK_Delete, "\x7f", ""}, TextCase{XK_eacute, "\xe9", ""},
                              // The yen sign sits where ASCII has the backslash.
                              TextCase{XK_yen, "\xa5", "\\"},
                              // Half-width katakana keep their JIS X 0201 byte.
                              TextCase{XK_kana_A, "", "\xb1"}, TextCase{XK_F1, "", ""}}) {
        char out[3];
        const uint32_t character = c.latin1.size() == 1 ? static_cast<unsigned char>(c.latin1[0]) : 0;
        sjis_text_of(c.typed, character, out);
        EXPECT_EQ(std::string(out), c.sjis) << std::hex << c.typed;
    }
}

} // namespace
