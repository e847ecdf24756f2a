// The kernel's small services: random numbers, clock, local memory, module
// stubs, the Windows directory's name and the input method switch.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>

#include "platform/core/runtime.h"
#include "platform/kernel/ime.h"
#include "win16.h"

namespace {

// The expected numbers are the well-known first results of the Microsoft C runtime's rand after
// srand(1), so a program that relies on that sequence sees the same one here.
TEST(KernelServices, RandomDrawsFollowTheRuntimeGenerator) {
    SeedRandom(1);
    const int16_t first[] = {41, 18467, 6334, 26500, 19169};
    for (int16_t expected : first) EXPECT_EQ(NextRandom(), expected);
    // Seeding again with 1 must restart the sequence at 41, whatever was drawn before.
    SeedRandom(1);
    EXPECT_EQ(NextRandom(), 41);
    SeedRandom(12345);
    for (int i = 0; i < 1000; ++i) {
        const int16_t r = NextRandom();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
}

TEST(KernelServices, WindowsDirectoryIsShownAsCWindows) {
    char buf[16] = "##############";
    // The result counts characters without the terminator: "C:\" is 3 and "WINDOWS" is 7, so 10.
    EXPECT_EQ(GetWindowsDirectory(buf, sizeof buf), 10u);
    EXPECT_STREQ(buf, "C:\\WINDOWS");
    // Four bytes hold three characters and the terminator. The result is the length written, 3,
    // not the size that the whole name would need.
    EXPECT_EQ(GetWindowsDirectory(buf, 4), 3u);
    EXPECT_STREQ(buf, "C:\\");
    buf[0] = '#';
    // With no room even for a terminator, the buffer must stay as it was; the '#' put in just
    // before shows that.
    EXPECT_EQ(GetWindowsDirectory(buf, 0), 0u);
    EXPECT_EQ(buf[0], '#');
}

TEST(KernelServices, LocalAllocGivesZeroedBlocksAndFreeChecksThem) {
    auto* block = static_cast<unsigned char*>(LocalAlloc(LPTR, 300));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(block[i], 0) << i;
    // Writes the last of the 300 bytes, so the block must be usable up to its end.
    block[299] = 1;
    HLOCAL other = LocalAlloc(LMEM_FIXED, 16);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, static_cast<HLOCAL>(block));
    EXPECT_EQ(LocalFree(block), nullptr);
    // LocalFree returns null on success and the handle itself on failure, so the second call must
    // recognise that the block is no longer allocated.
    EXPECT_EQ(LocalFree(block), static_cast<HLOCAL>(block)) << "a second free must fail, not crash";
    EXPECT_EQ(LocalFree(other), nullptr);
    EXPECT_EQ(LocalAlloc(LPTR, 0), nullptr);
    EXPECT_EQ(LocalFree(nullptr), nullptr);
}

void some_procedure() {}

TEST(KernelServices, ModuleServicesHaveNothingToLoad) {
    EXPECT_EQ(GetProcAddress(0, "RegisterPenApp"), nullptr);
    // The instance made is the procedure's own address; no separate stub stands between caller and
    // procedure.
    EXPECT_EQ(MakeProcInstance(some_procedure, 1), &some_procedure);
    FreeProcInstance(some_procedure);
}

TEST(KernelServices, InputMethodSwitchReturnsThePreviousState) {
    // The switch is state that outlives the test, so it is set before the first check and turned
    // off again at the end.
    pelorin::kernel::set_ime_enabled(true);
    EXPECT_NE(WINNLSEnableIME(0, FALSE), 0);
    EXPECT_FALSE(pelorin::kernel::ime_enabled());
    EXPECT_EQ(WINNLSEnableIME(0, FALSE), 0);
    EXPECT_EQ(WINNLSEnableIME(0, TRUE), 0);
    EXPECT_TRUE(pelorin::kernel::ime_enabled());
    pelorin::kernel::set_ime_enabled(false);
}

class FixedClock : public pelorin::backend::Backend {
public:
    pelorin::Size screen_size() const override { return {640, 480}; }
    std::unique_ptr<pelorin::backend::TopLevel>
    create_toplevel(const pelorin::backend::TopLevelAttributes&) override {
        return nullptr;
    }
    void restack(std::span<pelorin::backend::TopLevel* const>) override {}
    pelorin::Point cursor_pos() override { return {}; }
    void warp_cursor(pelorin::Point) override {}
    void set_cursor(pelorin::backend::PointerShape) override {}
    // The value is 2^32 + 1234, so a tick count cut to 32 bits reads 1234.
    uint64_t now_ms() override { return 0x100000000ull + 1234; }
    int64_t wall_seconds() override { return 700000000; }
    bool next_event(std::optional<uint64_t>, pelorin::backend::RawEvent&) override { return false; }
    std::string instance_key() const override { return "test"; }
};

TEST(KernelServices, TimeComesFromTheBackendOrElseTheRealClock) {
    // The test installs its own backend and removes it at the end, which would disturb one that is
    // already in use.
    if (pelorin::current_backend()) GTEST_SKIP() << "a backend is already installed";
    const std::time_t now = std::time(nullptr);
    EXPECT_LE(std::abs(CurrentTimeSeconds() - static_cast<LONG>(now)), 2);
    const DWORD t0 = GetTickCount();
    // Unsigned subtraction gives the right distance even if the 32-bit count wraps between the two
    // calls.
    EXPECT_LT(GetCurrentTime() - t0, 10000u);

    pelorin::install_backend(std::make_unique<FixedClock>());
    EXPECT_EQ(CurrentTimeSeconds(), 700000000);
    EXPECT_EQ(GetTickCount(), 1234u); // 32 bits of the millisecond clock
    EXPECT_EQ(GetCurrentTime(), 1234u);
    pelorin::remove_backend();
}

} // namespace
