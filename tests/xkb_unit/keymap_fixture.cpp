/*
 * Compiles keymap names to text, puts the text in a memfd and hands that to a keyboard, with a
 * failed step reported as a test failure.
 */
#include "keymap_fixture.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

namespace xkb_test {

pelorin::UniqueFd memfd_of(std::string_view bytes) {
    pelorin::UniqueFd fd(memfd_create("keymap", MFD_CLOEXEC));
    if (!fd.valid()) return fd;
    // A short write gives an invalid descriptor, not a truncated keymap.
    if (write(fd.get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) fd.reset();
    return fd;
}

void load(pelorin::xkb::Keyboard& keyboard, const pelorin::xkb::KeymapNames& names) {
    const auto text = pelorin::xkb::keymap_text_of(names);
    // A failed ASSERT returns from load only; the calling test runs on.
    ASSERT_TRUE(text) << names.layout << "(" << names.variant << ")";
    // The size counts the terminating zero, as compositors send it.
    const pelorin::UniqueFd fd = memfd_of(std::string_view(text->c_str(), text->size() + 1));
    ASSERT_TRUE(fd.valid());
    ASSERT_TRUE(keyboard.set_keymap(fd.get(), static_cast<uint32_t>(text->size() + 1)));
}

} // namespace xkb_test
