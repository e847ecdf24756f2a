// Colour classes, shade levels, the colour pick and the colour drift.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "tests/saver/saver_state.h"

using saver_test::ResetAnimation;

namespace {

// Only a single plane can lead to the 256 or direct class: 3 planes of 8 bits and even 0 planes of
// 8 bits count as 16 colours. With one plane, 4 bits give 16 colours, 8 give 256, and the other
// depths listed, 1 bit included, are direct.
TEST(ColorClass, FromPlanesAndBits) {
    struct Case {
        int16_t planes, bits;
        UINT expected;
    } cases[] = {
        {1, 4, COLORCLASS_16},      {4, 1, COLORCLASS_16},      {3, 8, COLORCLASS_16},
        {1, 8, COLORCLASS_256},     {1, 1, COLORCLASS_DIRECT},  {1, 15, COLORCLASS_DIRECT},
        {1, 16, COLORCLASS_DIRECT}, {1, 24, COLORCLASS_DIRECT}, {1, 32, COLORCLASS_DIRECT},
        {0, 8, COLORCLASS_16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorClassOf(c.planes, c.bits), c.expected) << c.planes << "x" << c.bits;
}

TEST(ColorsDrift, OnlyWithPaletteModeZeroAboveSixteenColours) {
    struct Case {
        UINT colorClass, paletteMode;
        BOOL drifts;
    } cases[] = {
        {COLORCLASS_16, 0, FALSE}, {COLORCLASS_256, 0, TRUE},  {COLORCLASS_DIRECT, 0, TRUE},
        {COLORCLASS_16, 1, FALSE}, {COLORCLASS_256, 1, FALSE}, {COLORCLASS_DIRECT, 7, FALSE},
    };
    for (const Case& c : cases) {
        ResetAnimation(BOUNCE_FALLING, c.colorClass, c.paletteMode, 640, 480);
        EXPECT_EQ(ColorsDrift(), c.drifts) << c.colorClass << "/" << c.paletteMode;
    }
}

// The expected values follow base + (255 - base) * brightness / 255, rounded down. For base 47 and
// brightness 180 that is 208 * 180 = 37440, divided to 146, giving 193. The product exceeds a
// signed 16-bit value, so it needs wider arithmetic.
TEST(LevelChannel, BrightensTowardWhite) {
    struct Case {
        int16_t base, brightness;
        int expected;
    } cases[] = {
        {100, 125, 175}, {0, 155, 155},   {47, 180, 193}, {220, 0, 220},
        {0, 255, 255},   {200, 255, 255}, {21, 33, 51},   {220, 235, 252},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelChannel(c.base, c.brightness), c.expected) << c.base << "@" << c.brightness;
}

// Comparing neighbours is enough: if each level starts later, ends earlier and is brighter than
// the one before, all ten nest in order.
TEST(ShadeLevels, NestInsideOneAnother) {
    EXPECT_EQ(ShadeLevels[0].nearEdge, 0);
    EXPECT_EQ(ShadeLevels[0].farEdge, 64);
    EXPECT_EQ(ShadeLevels[9].brightness, 255);
    for (int i = 1; i < BALL_LEVELS; i++) {
        EXPECT_GT(ShadeLevels[i].nearEdge, ShadeLevels[i - 1].nearEdge);
        EXPECT_LT(ShadeLevels[i].farEdge, ShadeLevels[i - 1].farEdge);
        EXPECT_GT(ShadeLevels[i].brightness, ShadeLevels[i - 1].brightness);
    }
}

TEST(RollDriftVelocities, NeverZeroNorAllOneSign) {
    ResetAnimation(BOUNCE_FALLING, COLORCLASS_256, 0, 640, 480);
    std::set<int> seen;
    for (UINT seed = 0; seed < 2000; seed++) {
        SeedRandom(seed);
        RollDriftVelocities();
        int16_t v[3] = {BallColor.driftRed, BallColor.driftGreen, BallColor.driftBlue};
        // Counts the channels that drift upward. A count of 0 or 3 means that all three move the
        // same way, which the roll must never leave behind.
        int positive = 0;
        for (int16_t d : v) {
            ASSERT_GE(std::abs(d), 3);
            ASSERT_LE(std::abs(d), 6);
            positive += d > 0;
            seen.insert(d);
        }
        ASSERT_NE(positive, 0) << seed;
        ASSERT_NE(positive, 3) << seed;
    }
    EXPECT_EQ(seen.size(), 8u); // every one of -6..-3, 3..6 occurs
}

TEST(RollDriftVelocities, SignDrawnBeforeMagnitude) {
    ResetAnimation(BOUNCE_FALLING, COLORCLASS_256, 0, 640, 480);
    int kept = 0;
    for (UINT seed = 0; seed < 200; seed++) {
        SeedRandom(seed);
        int16_t v[3];
        for (int16_t& d : v) {
            int16_t sign = NextRandom();
            int16_t magnitude = NextRandom();
            // An odd sign draw gives +1 and an even one -1, and the magnitude draw maps to 3..6.
            // Draws of 7 and 10 give +1 * (2 + 3) = 5. This relies on draws that are not negative,
            // as % keeps the sign.
            d = (int16_t)((2 * (sign % 2) - 1) * (magnitude % 4 + 3));
        }
        bool mixed = !((v[0] > 0 && v[1] > 0 && v[2] > 0) || (v[0] < 0 && v[1] < 0 && v[2] < 0));
        if (!mixed) continue; // rolled again; covered by the sign test above
        kept++;
        // Seeding again makes the real roll consume the same sequence that was just worked out by
        // hand.
        SeedRandom(seed);
        RollDriftVelocities();
        EXPECT_EQ(BallColor.driftRed, v[0]) << seed;
        EXPECT_EQ(BallColor.driftGreen, v[1]) << seed;
        EXPECT_EQ(BallColor.driftBlue, v[2]) << seed;
    }
    // Six of the eight sign patterns are mixed, so about 150 of the 200 seeds should be compared.
    // The floor keeps the test from passing with nearly all of them skipped.
    EXPECT_GT(kept, 100);
}

// A palette record in static memory, so the pick fills both copies of the
// entries without GDI.
alignas(4) unsigned char RecordBytes[PALETTE_RECORD_BYTES];

TEST(PickBallColor, LevelZeroIsTheBaseAndLevelNineWhite) {
    for (UINT seed = 0; seed < 300; seed++) {
        ResetAnimation(BOUNCE_FALLING, COLORCLASS_256, 0, 640, 480);
        BallPalette.record = reinterpret_cast<LOGPALETTE*>(RecordBytes);
        SeedRandom(seed);
        PickBallColor();
        int16_t base[3] = {BallColor.baseRed, BallColor.baseGreen, BallColor.baseBlue};
        int dark = 0;
        for (int16_t b : base) {
            ASSERT_GE(b, 0);
            ASSERT_LE(b, 220);
            dark += b < 21;
        }
        // A bright channel is 220 - r % 200, so 21..220, and the dark one is r % 48, so 0..47. The
        // dark channel may itself reach 21 or more, hence at most one and not exactly one.
        EXPECT_LE(dark, 1) << seed; // only the dark channel can fall below 21
        const PALETTEENTRY& first = BallPalette.entries[0];
        EXPECT_EQ(first.peRed, base[0]);
        EXPECT_EQ(first.peGreen, base[1]);
        EXPECT_EQ(first.peBlue, base[2]);
        const PALETTEENTRY& last = BallPalette.entries[9];
        EXPECT_EQ(last.peRed, 255);
        EXPECT_EQ(last.peGreen, 255);
        EXPECT_EQ(last.peBlue, 255);
        for (int i = 0; i < BALL_LEVELS; i++) {
            const PALETTEENTRY& a = BallPalette.entries[i];
            const PALETTEENTRY& b = BallPalette.record->palPalEntry[i];
            ASSERT_EQ(a.peFlags, 0);
            ASSERT_TRUE(a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue &&
                        a.peFlags == b.peFlags);
            EXPECT_EQ(a.peRed, LevelChannel(base[0], ShadeLevels[i].brightness));
        }
    }
    // The record pointer is global, so it is cleared to keep later tests from reaching this static
    // buffer.
    BallPalette.record = nullptr;
}

TEST(PickBallColor, DarkChannelComesFromTheThirdDraw) {
    ResetAnimation(BOUNCE_FALLING, COLORCLASS_256, 1, 640, 480);
    SeedRandom(42);
    // The roll repeats until the signs are mixed, so the number of draws it takes depends on the
    // seed. Calling it here brings the generator to the point where the pick chooses its dark
    // channel.
    RollDriftVelocities();
    int16_t darkChannel = NextRandom() % 3;
    // Braced initialisers are evaluated left to right, so r[0] is certain to hold the first of the
    // three draws.
    int16_t r[3] = {NextRandom(), NextRandom(), NextRandom()};
    SeedRandom(42);
    PickBallColor();
    int16_t base[3] = {BallColor.baseRed, BallColor.baseGreen, BallColor.baseBlue};
    for (int c = 0; c < 3; c++) EXPECT_EQ(base[c], c == darkChannel ? r[c] % 48 : 220 - r[c] % 200) << c;
}

struct DriftStep {
    int16_t base, drift;
    int16_t expectBase, expectDrift;
};

// The sum decides, not the present base: if base + drift falls outside 0..200, the base stays and
// the drift changes sign. Thus 205 - 5 = 200 is taken, while 220 - 6 = 214 is refused although it
// heads back toward the range.
TEST(DriftBallColor, TurnsAroundAtTheEnds) {
    const DriftStep steps[] = {
        {198, 5, 198, -5}, {198, -5, 193, -5}, {197, 3, 200, 3},  {200, 6, 200, -6},
        {0, -4, 0, 4},     {3, -3, 0, -3},     {220, -6, 220, 6}, {205, -5, 200, -5},
    };
    for (const DriftStep& s : steps) {
        ResetAnimation(BOUNCE_FALLING, COLORCLASS_256, 0, 640, 480);
        BallColor = BALLCOLOR{100, s.base, 50, 3, s.drift, -4};
        DriftBallColor();
        EXPECT_EQ(BallColor.baseGreen, s.expectBase) << s.base << "+" << s.drift;
        EXPECT_EQ(BallColor.driftGreen, s.expectDrift) << s.base << "+" << s.drift;
        EXPECT_EQ(BallColor.baseRed, 103);
        EXPECT_EQ(BallColor.baseBlue, 46);
        EXPECT_EQ(BallPalette.entries[0].peGreen, s.expectBase);
    }
}

// The largest step is 6, and 207 - 6 = 201 is still above 200, so either direction is refused and
// only the sign flips each tick. Green starts inside the range and shows that one stuck channel
// does not hold up the others.
TEST(DriftBallColor, BaseOfTwoHundredSevenNeverMoves) {
    for (int16_t drift : {-6, -5, -3, 3, 6}) {
        ResetAnimation(BOUNCE_FALLING, COLORCLASS_256, 0, 640, 480);
        // Negating an int16_t yields an int, which braces would refuse to narrow, hence the cast.
        BallColor = BALLCOLOR{207, 100, 213, drift, 5, (int16_t)-drift};
        int16_t lowestGreen = 100, highestGreen = 100;
        for (int tick = 0; tick < 200; tick++) {
            DriftBallColor();
            ASSERT_EQ(BallColor.baseRed, 207);
            ASSERT_EQ(BallColor.baseBlue, 213);
            lowestGreen = std::min(lowestGreen, BallColor.baseGreen);
            highestGreen = std::max(highestGreen, BallColor.baseGreen);
        }
        EXPECT_LE(lowestGreen, 5);
        EXPECT_GE(highestGreen, 196);
    }
}

} // namespace
