// The ball's motion: falling trajectories, billiard bounces, launches and
// tiny client areas.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "tests/saver/saver_state.h"
#include "tests/support/param_names.h"

using saver_test::DrawsTaken;
using saver_test::NthDraw;
using saver_test::ResetAnimation;

namespace {

// Drives MoveBall, LaunchBall and ChooseBilliardStart and checks the global BallMotion state they
// work on. A test first calls ResetAnimation with the mode, colour class, palette mode and client
// size, then sets the BallMotion fields it needs and runs one or more ticks. Random results are
// predicted from the seed: DrawsTaken counts the draws an action uses and NthDraw gives a single
// draw by its zero-based index. The order and number of draws are therefore part of the tested
// behaviour, and an extra draw breaks tests even if the motion looks the same.
const RECT kScreen{0, 0, 640, 480};

struct FallingFlight {
    int16_t gravity;
    // Fall speeds at each bounce, in order, up to and including the relaunch tick.
    std::vector<int> impactSpeeds;
    int relaunchTick;
    int exitX, exitY; // where the ball was when it counted as gone
};

void PrintTo(const FallingFlight& f, std::ostream* os) { *os << "gravity " << f.gravity; }

class FallingFlightTest : public ::testing::TestWithParam<FallingFlight> {};

TEST_P(FallingFlightTest, BouncesLowerAndIsRelaunched) {
    const FallingFlight& flight = GetParam();
    // Palette mode 1 keeps the colour drift from taking draws at a bounce.
    ResetAnimation(BOUNCE_FALLING, COLORCLASS_256, 1, 640, 480);
    SeedRandom(7);
    BallMotion.x = 320;
    BallMotion.y = 1;
    BallMotion.stepX = 1;
    BallMotion.gravity = flight.gravity;
    BallMotion.startX = 320;
    BallMotion.startY = 1;

    std::vector<int> impacts;
    int relaunchTick = 0;
    for (int tick = 1; tick <= 2000 && !relaunchTick; tick++) {
        // The copy lets the loop work out the step itself, since a relaunch overwrites the
        // position MoveBall reached.
        BALLMOTION before = BallMotion;
        MoveBall(&kScreen);
        int movedX = before.x + before.stepX;
        // Gravity counts before the move, so a ball at rest with gravity 7 falls 7 in its first
        // tick.
        int fallSpeed = before.velocityY + before.gravity;
        int movedY = before.y + fallSpeed;
        // A bounce can happen in the relaunch tick too, so it is judged from
        // where the step took the ball.
        bool bounced = fallSpeed > 0 && movedY + 64 > 480;
        if (bounced) impacts.push_back(fallSpeed);
        // A relaunch shows only as an x that the step cannot explain. This works because launches
        // start at x 160 to 479, while the two flights leave at 705 and 493.
        if (BallMotion.x != movedX) {
            relaunchTick = tick;
            EXPECT_EQ(movedX, flight.exitX);
            EXPECT_EQ(movedY, flight.exitY);
        } else {
            EXPECT_EQ(BallMotion.y, movedY);
            // The speed is reversed without loss and y stays below the edge. The ball still rises
            // less each time, because gravity already shortens the first rising step: 77 becomes
            // -77, then moves by -70.
            EXPECT_EQ(BallMotion.velocityY, bounced ? -fallSpeed : fallSpeed);
        }
    }
    EXPECT_EQ(impacts, flight.impactSpeeds);
    EXPECT_EQ(relaunchTick, flight.relaunchTick);

    // The new ball starts at rest at a fresh launch position.
    EXPECT_EQ(BallMotion.x, BallMotion.startX);
    EXPECT_EQ(BallMotion.y, BallMotion.startY);
    EXPECT_EQ(BallMotion.velocityY, 0);
    EXPECT_GE(BallMotion.startX, 160);
    EXPECT_LT(BallMotion.startX, 480);
    EXPECT_GE(BallMotion.startY, 1);
    EXPECT_LE(BallMotion.startY, 100);
    // The step is odd, so it cannot be zero and the ball always drifts sideways.
    EXPECT_EQ(std::abs(BallMotion.stepX) % 2, 1);
    EXPECT_LE(std::abs(BallMotion.stepX), 15);
    EXPECT_GE(BallMotion.gravity, 1);
    EXPECT_LE(BallMotion.gravity, 7);
}

// From y 1 the ball reaches 1 + 7 * 66 = 463 in tick 11, and 463 + 64 passes 480 at speed 77. Near
// the end the speed goes 7, -7, 0, 7, so the ball bounces every second tick and sinks 7 each time,
// until 610 exceeds 608 and it is gone. The resize keeps the nine listed speeds and adds 28
// sevens.
std::vector<int> GravitySevenImpacts() {
    std::vector<int> speeds{77, 70, 63, 56, 49, 35, 28, 21, 14};
    speeds.resize(37, 7);
    return speeds;
}

INSTANTIATE_TEST_SUITE_P(Trajectories, FallingFlightTest,
                         ::testing::Values(FallingFlight{1, {29, 28, 27, 26, 25, 24, 23}, 385, 705, 414},
                                           FallingFlight{7, GravitySevenImpacts(), 173, 493, 610}),
                         pelorin::test::NameFromPrint());

// One tick from a given state, with the state expected after it.
struct FallingTick {
    const char* name;
    int16_t x, y, velocityY, stepX, gravity;
    int16_t expectX, expectY, expectVelocityY;
};

void PrintTo(const FallingTick& t, std::ostream* os) { *os << t.name; }

class FallingTickTest : public ::testing::TestWithParam<FallingTick> {};

TEST_P(FallingTickTest, MovesThenBouncesUncorrected) {
    const FallingTick& c = GetParam();
    ResetAnimation(BOUNCE_FALLING, COLORCLASS_256, 1, 640, 480);
    BallMotion.x = c.x;
    BallMotion.y = c.y;
    BallMotion.velocityY = c.velocityY;
    BallMotion.stepX = c.stepX;
    BallMotion.gravity = c.gravity;
    MoveBall(&kScreen);
    EXPECT_EQ(BallMotion.x, c.expectX) << c.name;
    EXPECT_EQ(BallMotion.y, c.expectY) << c.name;
    EXPECT_EQ(BallMotion.velocityY, c.expectVelocityY) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, FallingTickTest,
                         ::testing::Values(
                             // Gravity is added before the fall, and the bounce leaves y below the edge.
                             FallingTick{"bounce", 100, 410, 9, -3, 2, 97, 421, -11},
                             // Touching the bottom while rising or at rest is no bounce.
                             FallingTick{"at rest on the edge", 100, 430, -2, 5, 2, 105, 430, 0},
                             FallingTick{"rising through the edge", 100, 450, -9, 5, 2, 105, 443, -7},
                             // No side walls: the ball leaves to the left without turning.
                             FallingTick{"no side wall", -60, 200, 0, -5, 1, -65, 201, 1}),
                         pelorin::test::NameFromPrint());

// All three limits are strict. At x 704 the difference 704 - 64 is exactly 640 and the ball stays;
// at 705 it is relaunched.
TEST(FallingRelaunch, HappensJustPastEachExit) {
    struct Exit {
        int16_t x, y;
        bool relaunched;
    } exits[] = {
        {704, 100, false},  {705, 100, true},  // x - 64 > right
        {-130, 100, false}, {-131, 100, true}, // x + 130 < left
        {300, 608, false},  {300, 609, true},  // y > bottom + 128
    };
    for (const Exit& e : exits) {
        ResetAnimation(BOUNCE_FALLING, COLORCLASS_256, 1, 640, 480);
        SeedRandom(3);
        // A tick with no step and no fall lands exactly on the given place.
        BallMotion.x = e.x;
        BallMotion.y = e.y;
        BallMotion.velocityY = -1;
        BallMotion.gravity = 1;
        // A marker outside the launch range of 160 to 479, so any relaunch is sure to change it.
        BallMotion.startX = -999;
        MoveBall(&kScreen);
        EXPECT_EQ(BallMotion.startX != -999, e.relaunched) << e.x << "," << e.y;
    }
}

TEST(FallingLaunch, DrawsInOrder) {
    ResetAnimation(BOUNCE_FALLING, COLORCLASS_256, 1, 640, 480);
    // This launch only counts the draws; the generator is seeded again below so that the values
    // can be compared from draw 0.
    EXPECT_EQ(DrawsTaken(11, LaunchBall), 4);
    SeedRandom(11);
    LaunchBall();
    // Starts in the middle half of the width: 640 / 4 = 160 up to 479.
    EXPECT_EQ(BallMotion.startX, NthDraw(11, 0) % 320 + 160);
    EXPECT_EQ(BallMotion.startY, NthDraw(11, 1) % 100 + 1);
    // Maps 0 to 15 onto the odd numbers -15 to 15; a draw of 7 gives -1 and 8 gives 1.
    EXPECT_EQ(BallMotion.stepX, 2 * (NthDraw(11, 2) % 16) - 15);
    EXPECT_EQ(BallMotion.gravity, NthDraw(11, 3) % 7 + 1);
    EXPECT_EQ(BallMotion.velocityY, 0);
}

TEST(BilliardLaunch, SignBeforeMagnitudeAndStartInsideMargins) {
    ResetAnimation(BOUNCE_BILLIARD, COLORCLASS_256, 1, 640, 480);
    SeedRandom(5);
    LaunchBall();
    ChooseBilliardStart();
    // An even sign draw means negative. Magnitudes are 8 to 28 in steps of 4, so sign 0 and
    // magnitude 5 give -1 * 7 * 4 = -28.
    auto speed = [](int16_t sign, int16_t magnitude) {
        return (2 * (sign % 2) - 1) * (magnitude % 6 + 2) * 4;
    };
    EXPECT_EQ(BallMotion.velocityX, speed(NthDraw(5, 0), NthDraw(5, 1)));
    EXPECT_EQ(BallMotion.velocityY, speed(NthDraw(5, 2), NthDraw(5, 3)));
    // The range is the client size less 130, so x runs from 65 to 574 and y from 65 to 414. Even
    // at the far end 574 + 64 stays within 640.
    EXPECT_EQ(BallMotion.startX, NthDraw(5, 4) % 510 + 65);
    EXPECT_EQ(BallMotion.startY, NthDraw(5, 5) % 350 + 65);
}

struct BilliardTick {
    const char* name;
    UINT boundFlag;
    int16_t x, y, velocityX, velocityY;
    // Number of bounces in the tick; each one takes two draws.
    int bounces; // vertical first, then horizontal
    bool vertical, horizontal;
};

void PrintTo(const BilliardTick& t, std::ostream* os) { *os << t.name; }

class BilliardTickTest : public ::testing::TestWithParam<BilliardTick> {};

// Each bounce negates its own component, draws both magnitudes anew with the
// signs as they then stand, and moves once more.
TEST_P(BilliardTickTest, BouncesKeepSignsAndDrawMagnitudes) {
    const BilliardTick& c = GetParam();
    ResetAnimation(c.boundFlag, COLORCLASS_256, 1, 640, 480);
    const UINT seed = 21;
    BallMotion.x = c.x;
    BallMotion.y = c.y;
    BallMotion.velocityX = c.velocityX;
    BallMotion.velocityY = c.velocityY;
    int taken = DrawsTaken(seed, [] { MoveBall(&kScreen); });
    EXPECT_EQ(taken, 2 * c.bounces) << c.name;

    // The expected result is modelled from here on: the plain step first, then one more move per
    // bounce with predicted magnitudes.
    int x = c.x + c.velocityX, y = c.y + c.velocityY;
    int signX = c.velocityX > 0 ? 1 : -1, signY = c.velocityY > 0 ? 1 : -1;
    int draw = 0;
    // Draws x before y and adds to the position, while the returned pair replaces the velocity.
    // After a corner the velocity is therefore that of the second bounce only.
    auto bounce = [&] {
        int mx = (NthDraw(seed, draw++) % 6 + 2) * 4;
        int my = (NthDraw(seed, draw++) % 6 + 2) * 4;
        x += signX * mx;
        y += signY * my;
        return std::make_pair(signX * mx, signY * my);
    };
    std::pair<int, int> velocity{c.velocityX, c.velocityY};
    // Vertical must come first, as it uses draws 0 and 1 and leaves 2 and 3 to the horizontal
    // bounce, which already sees the turned y sign.
    if (c.vertical) {
        signY = -signY;
        velocity = bounce();
    }
    if (c.horizontal) {
        signX = -signX;
        velocity = bounce();
    }
    EXPECT_EQ(BallMotion.velocityX, velocity.first) << c.name;
    EXPECT_EQ(BallMotion.velocityY, velocity.second) << c.name;
    EXPECT_EQ(BallMotion.x, x) << c.name;
    EXPECT_EQ(BallMotion.y, y) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BilliardTickTest,
    ::testing::Values(BilliardTick{"free flight", BOUNCE_BILLIARD, 300, 200, 12, -8, 0, false, false},
                      BilliardTick{"odd mode value is billiard", 5, 300, 200, -20, 16, 0, false, false},
                      BilliardTick{"bottom", BOUNCE_BILLIARD, 300, 410, 8, 12, 1, true, false},
                      BilliardTick{"top", BOUNCE_BILLIARD, 300, 5, -16, -12, 1, true, false},
                      BilliardTick{"right", BOUNCE_BILLIARD, 570, 200, 12, 24, 1, false, true},
                      BilliardTick{"left", BOUNCE_BILLIARD, 4, 200, -8, -28, 1, false, true},
                      // Three moves: the step and one per bounce.
                      BilliardTick{"corner", BOUNCE_BILLIARD, 570, 410, 12, 12, 2, true, true}),
    pelorin::test::NameFromPrint());

TEST(BilliardTick, HorizontalBounceMayLeaveTheBallOutsideForTheNextTick) {
    ResetAnimation(BOUNCE_BILLIARD, COLORCLASS_256, 1, 640, 480);
    SeedRandom(9);
    BallMotion.x = 570;
    // The step takes y to 416, and 416 + 64 is exactly 480, so no vertical bounce happens yet. The
    // horizontal bounce then adds at least 8 more to y, whatever the seed.
    BallMotion.y = 408;
    BallMotion.velocityX = 12;
    BallMotion.velocityY = 8;
    MoveBall(&kScreen);
    // The horizontal bounce pushed it past the bottom; the vertical loop is not
    // entered again in this tick.
    EXPECT_GT(BallMotion.y + 64, 480);
    EXPECT_GT(BallMotion.velocityY, 0);
    MoveBall(&kScreen);
    EXPECT_LT(BallMotion.velocityY, 0);
}

struct DriftDraws {
    UINT boundFlag, colorClass, paletteMode;
    // Whether a bounce is expected to roll new drift velocities.
    bool drawsRoll;
};

TEST(BounceDraws, DriftVelocitiesAreRolledOnlyWhileColoursDrift) {
    const DriftDraws cases[] = {
        {BOUNCE_FALLING, COLORCLASS_256, 0, true},   {BOUNCE_FALLING, COLORCLASS_256, 1, false},
        {BOUNCE_FALLING, COLORCLASS_16, 0, false},   {BOUNCE_BILLIARD, COLORCLASS_256, 0, true},
        {BOUNCE_BILLIARD, COLORCLASS_256, 1, false}, {BOUNCE_BILLIARD, COLORCLASS_16, 0, false},
    };
    for (const DriftDraws& c : cases) {
        for (UINT seed = 1; seed <= 20; seed++) {
            ResetAnimation(c.boundFlag, c.colorClass, c.paletteMode, 640, 480);
            BallMotion.x = 300;
            // Low enough that either mode bounces off the bottom in this one tick, yet far from
            // the falling exit at 608, so no launch adds draws of its own.
            BallMotion.y = 430;
            BallMotion.velocityX = 8;
            BallMotion.velocityY = 8;
            BallMotion.gravity = 1;
            int taken = DrawsTaken(seed, [] { MoveBall(&kScreen); });
            // A billiard bounce takes two draws for its magnitudes; what remains belongs to the
            // roll.
            int bounceDraws = c.boundFlag == BOUNCE_BILLIARD ? 2 : 0;
            int roll = taken - bounceDraws;
            if (c.drawsRoll) {
                EXPECT_GE(roll, 6);
                // A roll takes its draws in sets of six and may need more than one set, so only a
                // multiple is required.
                EXPECT_EQ(roll % 6, 0);
            } else {
                EXPECT_EQ(roll, 0) << c.boundFlag << " class " << c.colorClass;
            }
        }
    }
}

TEST(TinyClient, StartsAndLaunchesWithoutDividingByZero) {
    // Less the 130 of margins, the width leaves -30 and the height exactly 0, neither usable as a
    // divisor. Both draws are still taken, which keeps the sequence the same for every size.
    ResetAnimation(BOUNCE_BILLIARD, COLORCLASS_256, 1, 100, 130);
    EXPECT_EQ(DrawsTaken(4, ChooseBilliardStart), 2);
    EXPECT_EQ(BallMotion.startX, 65);
    EXPECT_EQ(BallMotion.startY, 65);

    // Half of a width of 1 is 0, so the start falls back to the quarter, which is 0 too.
    ResetAnimation(BOUNCE_FALLING, COLORCLASS_256, 1, 1, 50);
    EXPECT_EQ(DrawsTaken(4, LaunchBall), 4);
    EXPECT_EQ(BallMotion.startX, 0);
}

TEST(TinyClient, BilliardBallStaysNearAClientItCannotFit) {
    // The last size leaves a start range of just 131 - 130 = 1; the others leave none.
    const RECT clients[] = {{0, 0, 40, 30}, {0, 0, 1, 1},   {0, 0, 80, 70},
                            {0, 0, 91, 64}, {0, 0, 92, 92}, {0, 0, 131, 131}};
    for (const RECT& client : clients) {
        ResetAnimation(BOUNCE_BILLIARD, COLORCLASS_256, 0, client.right, client.bottom);
        SeedRandom(17);
        LaunchBall();
        ChooseBilliardStart();
        BallMotion.x = BallMotion.startX;
        BallMotion.y = BallMotion.startY;
        for (int tick = 0; tick < 5000; tick++) {
            MoveBall(&client);
            // The bound is loose on purpose: it catches a ball that runs away over many ticks, not
            // one that overshoots an edge.
            ASSERT_LT(std::abs(BallMotion.x), 300) << client.right << " tick " << tick;
            ASSERT_LT(std::abs(BallMotion.y), 300) << client.bottom << " tick " << tick;
        }
    }
}

TEST(TinyClient, BallThatCannotFitBouncesOnceAndTurnsInward) {
    const RECT client{0, 0, 200, 40};
    ResetAnimation(BOUNCE_BILLIARD, COLORCLASS_256, 1, 200, 40);
    SeedRandom(2);
    BallMotion.x = 60;
    BallMotion.y = 0;
    BallMotion.velocityX = 8;
    BallMotion.velocityY = 8;
    // The step gives y 8, and 8 + 64 exceeds 40. The bounce moves it up by 8 to 28, so the lower
    // edge is still at 44 or more, yet only one bounce's two draws may be taken. x stays clear of
    // the right edge.
    EXPECT_EQ(DrawsTaken(2, [&] { MoveBall(&client); }), 2);
    EXPECT_LT(BallMotion.velocityY, 0);
}

} // namespace
