// The one handle space shared by windows and graphics objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/core/handles.h"

using namespace pelorin;

namespace {

TEST(Handles, KindIsCheckedAndFreedHandlesAreNotReusedAtOnce) {
    auto table = std::make_unique<HandleTable>();
    int pen = 0, brush = 0;
    const uint16_t a = table->add(ObjectKind::Pen, &pen);
    ASSERT_NE(a, 0);
    EXPECT_EQ(table->kind(a), ObjectKind::Pen);
    EXPECT_EQ(table->get_as<int>(a, ObjectKind::Pen), &pen);
    EXPECT_EQ(table->get(a, ObjectKind::Brush), nullptr);
    // Zero means no handle, so it finds nothing even when asked for as Free.
    EXPECT_EQ(table->get(0, ObjectKind::Free), nullptr);
    table->remove(a);
    EXPECT_EQ(table->get(a, ObjectKind::Pen), nullptr);
    const uint16_t b = table->add(ObjectKind::Brush, &brush);
    EXPECT_NE(b, a) << "a stale handle must not name the next object";
    // A null object and the kind Free are both refused with 0, the same answer a full table gives.
    EXPECT_EQ(table->add(ObjectKind::Pen, nullptr), 0);
    EXPECT_EQ(table->add(ObjectKind::Free, &pen), 0);
}

TEST(Handles, AFullTableSaysSoAndRecoversWhenOneIsFreed) {
    auto table = std::make_unique<HandleTable>();
    int object = 0;
    int made = 0;
    uint16_t last = 0;
    // last takes h only after a successful add, so it ends as the final valid handle and not as
    // the 0 that stops the loop.
    for (uint16_t h; (h = table->add(ObjectKind::Bitmap, &object)) != 0; last = h) ++made;
    // Every nonzero 16-bit number can be a handle.
    EXPECT_EQ(made, 65535);
    table->remove(last);
    // Only one number is free here, so it has to come back at once, however long reuse is normally
    // put off.
    EXPECT_EQ(table->add(ObjectKind::Pen, &object), last);
}

TEST(Handles, FewLiveObjectsKeepTheTableSmall) {
    // A tick makes and frees objects forever; the numbers must keep coming
    // from the first block instead of walking through all 65535.
    auto table = std::make_unique<HandleTable>();
    int object = 0;
    uint16_t highest = 0;
    uint16_t live[8] = {};
    for (int i = 0; i < 200000; ++i) {
        uint16_t& slot = live[i % 8];
        // The first eight rounds remove handle 0, which must do no harm. After that, each round
        // frees the handle made eight rounds earlier, so at most eight objects are alive.
        table->remove(slot);
        slot = table->add(ObjectKind::Palette, &object);
        ASSERT_NE(slot, 0);
        highest = std::max(highest, slot);
    }
    EXPECT_LT(highest, 1024);
}

} // namespace
