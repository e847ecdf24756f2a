// Keyboards over keymaps passed as a compositor passes them: a memfd holding
// the text and its terminating zero.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/unique_fd.h"
#include "platform/xkb/keyboard.h"
#include "platform/xkb/keymap_names.h"

namespace xkb_test {

// The real modifiers' bits, as compositors and X send them.
inline constexpr uint32_t kShift = 1u << 0, kLock = 1u << 1, kCtrl = 1u << 2, kAlt = 1u << 3,
                          kNumLock = 1u << 4;

// A memfd holding the bytes, at offset 0.
pelorin::UniqueFd memfd_of(std::string_view bytes);

// A keyboard that was given the keymap of these names; fails the test if it
// was not taken.
void load(pelorin::xkb::Keyboard& keyboard, const pelorin::xkb::KeymapNames& names);

} // namespace xkb_test
