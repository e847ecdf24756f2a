// Key events allocate nothing: the process's malloc is counted while the
// keyboard turns every key of a keymap, under each modifier, into key
// information. Its own program, for it replaces malloc for all of it.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <atomic>
#include <cstddef>

#include "keymap_fixture.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_calls{0};
void count() {
    if (g_counting.load(std::memory_order_relaxed)) g_calls.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

extern "C" {
void* malloc(size_t n) {
    count();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    count();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    count();
    return __libc_realloc(p, n);
}
void* memalign(size_t align, size_t n) {
    count();
    return __libc_memalign(align, n);
}
void* aligned_alloc(size_t align, size_t n) { return memalign(align, n); }
int posix_memalign(void** out, size_t align, size_t n) {
    *out = memalign(align, n);
    return *out ? 0 : 12; // ENOMEM
}
void free(void* p) { __libc_free(p); }
}

namespace {

using namespace xkb_test;

long calls_during(auto&& work) {
    g_calls = 0;
    g_counting = true;
    work();
    g_counting = false;
    return g_calls;
}

TEST(XkbAllocations, KeyEventsAllocateNothing) {
    pelorin::xkb::Keyboard keyboard;
    load(keyboard, {.layout = "jp,jp,ru", .variant = ",kana,"});
    // The count sees the allocations that compiling a keymap makes.
    ASSERT_GT(calls_during([] { (void)pelorin::xkb::keymap_text_of({.layout = "us"}); }), 0);

    unsigned typed = 0, repeating = 0;
    const long calls = calls_during([&] {
        for (uint32_t group = 0; group < 3; ++group)
            for (uint32_t mods : {0u, kShift, kCtrl, kAlt, kShift | kCtrl, kLock, kNumLock})
                for (uint32_t code = 0; code < 800; ++code) {
                    keyboard.set_modifiers(mods, 0, 0, group);
                    for (bool pressed : {true, false})
                        if (auto k = keyboard.key(code, pressed); k && k->text[0]) ++typed;
                    if (keyboard.repeats(code)) ++repeating;
                }
    });
    EXPECT_EQ(calls, 0);
    EXPECT_GT(typed, 0u);
    EXPECT_GT(repeating, 0u);
}

} // namespace
