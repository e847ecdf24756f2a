/*
 * Checks how the monitors found on an X screen are reduced to the ones used, which of several
 * lists of monitors is taken, and what area no monitor covers. Tables of rectangles go through
 * choose_monitors and best_source, and results are compared exactly, order included. The last test
 * cuts monitors out of a screen with subtract and checks the remainder by its area.
 */
#include <gtest/gtest.h>

#include "platform/x11_shared/monitors.h"

namespace {

using pelorin::Rect;
using pelorin::Size;
using pelorin::x11_shared::choose_monitors;
using pelorin::x11_shared::Monitor;

// Takes a position and a size, while Rect holds edges: at(1920, 0, 1280, 1024) spans x 1920 to
// 3200. The physical size keeps its default.
Monitor at(int x, int y, int w, int h) { return {Rect{x, y, x + w, y + h}}; }

struct Case {
    const char* name;
    std::vector<Monitor> found;
    Size screen;
    std::vector<Monitor> chosen;
};

TEST(Monitors, Rules) {
    // Equal rectangles hold each other, so mirrored monitors must shrink to one before the holding
    // rule applies, or both would go. With the mirrored 1920x1080 pair, one copy remains, and it
    // is then dropped for the 1280x1024 inside it.
    const Case cases[] = {
        {"none listed: the whole screen", {}, {1024, 768}, {at(0, 0, 1024, 768)}},
        {"one", {at(0, 0, 1920, 1080)}, {1920, 1080}, {at(0, 0, 1920, 1080)}},
        {"side by side, in the order found",
         {at(1920, 0, 1920, 1080), at(0, 0, 1920, 1080)},
         {3840, 1080},
         {at(1920, 0, 1920, 1080), at(0, 0, 1920, 1080)}},
        {"mirrored count once", {at(0, 0, 800, 600), at(0, 0, 800, 600)}, {800, 600}, {at(0, 0, 800, 600)}},
        {"one that holds the others is left out",
         {at(0, 0, 3840, 1080), at(0, 0, 1920, 1080), at(1920, 0, 1920, 1080)},
         {3840, 1080},
         {at(0, 0, 1920, 1080), at(1920, 0, 1920, 1080)}},
        {"mirrored big one and a smaller one inside it",
         {at(0, 0, 1920, 1080), at(0, 0, 1920, 1080), at(0, 0, 1280, 1024)},
         {1920, 1080},
         {at(0, 0, 1280, 1024)}},
        {"overlapping but neither holds the other: both",
         {at(0, 0, 1000, 800), at(500, 0, 1000, 800)},
         {1500, 800},
         {at(0, 0, 1000, 800), at(500, 0, 1000, 800)}},
        {"clipped to the screen; wholly outside dropped",
         {at(-100, 0, 900, 600), at(5000, 0, 100, 100)},
         {800, 600},
         {at(0, 0, 800, 600)}},
        {"an empty monitor dropped",
         {at(0, 0, 0, 600), at(0, 0, 640, 480)},
         {640, 480},
         {at(0, 0, 640, 480)}},
        {"L-shaped",
         {at(0, 0, 1920, 1080), at(1920, 0, 1280, 1024)},
         {3200, 1080},
         {at(0, 0, 1920, 1080), at(1920, 0, 1280, 1024)}},
    };
    for (const Case& c : cases) EXPECT_EQ(choose_monitors(c.found, c.screen), c.chosen) << c.name;
}

// The result is an index into the lists. On a tie the earliest list wins.
TEST(Monitors, SourceThatShowsMost) {
    using pelorin::x11_shared::best_source;
    const Size screen{3840, 1080};
    // Xephyr under +xinerama: RandR names one screen, Xinerama both.
    EXPECT_EQ(
        best_source({{at(0, 0, 1920, 1080)}, {}, {at(0, 0, 1920, 1080), at(1920, 0, 1920, 1080)}}, screen),
        2);
    // Xorg: RandR and Xinerama agree, RandR first.
    EXPECT_EQ(best_source({{at(0, 0, 1920, 1080), at(1920, 0, 1920, 1080)},
                           {},
                           {at(0, 0, 1920, 1080), at(1920, 0, 1920, 1080)}},
                          screen),
              0);
    // RandR's own monitor spans both of --setmonitor's: they show as much.
    EXPECT_EQ(
        best_source({{at(0, 0, 3840, 1080), at(0, 0, 1920, 1080), at(1920, 0, 1920, 1080)}, {}, {}}, screen),
        0);
    // With every list empty there is no index to give, hence -1; below, a list that shows only
    // half the screen still beats empty ones.
    EXPECT_EQ(best_source({{}, {}, {}}, screen), -1);
    EXPECT_EQ(best_source({{}, {at(0, 0, 1920, 1080)}, {}}, screen), 1);
}

TEST(Monitors, PhysicalSizeKept) {
    Monitor m = at(0, 0, 3840, 2160);
    m.mm_width = 600;
    m.mm_height = 340;
    const auto chosen = choose_monitors({m}, {3840, 2160});
    // Stops the test before chosen[0] is read from an empty vector.
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].mm_width, 600);
}

} // namespace

#include "platform/core/areas.h"

namespace {

// Overlapping rectangles count twice here, so a piece returned twice raises the sum. The cast
// widens before the multiplication.
long covered(const std::vector<Rect>& rs) {
    long sum = 0;
    for (const Rect& r : rs) sum += static_cast<long>(r.width()) * r.height();
    return sum;
}

TEST(CoverAreas, WhatNoMonitorShows) {
    using pelorin::subtract;
    const Rect screen{0, 0, 3840, 1080};
    // The second monitor ends at x 3200 and y 1024, which leaves 640 full columns and 56 rows
    // under its 1280 columns: 691200 + 71680 = 762880.
    const Rect two[] = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    const auto strip = subtract(screen, two);
    // The strip right of the smaller monitor and the band below it.
    EXPECT_EQ(covered(strip), 640L * 1080 + 1280L * 56);
    // The area alone would not show that the pieces lie in the right place.
    for (const Rect& r : strip)
        for (const Rect& m : two) EXPECT_TRUE(r.intersect(m).empty());
    const Rect whole[] = {screen};
    EXPECT_TRUE(subtract(screen, whole).empty());
    EXPECT_EQ(subtract(screen, {}), std::vector<Rect>{screen});
    // Overlapping cuts take nothing twice.
    const Rect overlap[] = {{0, 0, 100, 100}, {50, 50, 150, 150}};
    // The cuts share a 50x50 square, so they remove 17500 of 40000 and leave 22500.
    EXPECT_EQ(covered(subtract({0, 0, 200, 200}, overlap)), 200L * 200 - (10000 + 10000 - 2500));
}

} // namespace
