// The ball's motion: launch, start position and one tick of movement.
#include "win16.h"
#include "res/scr.h"
#include "saver/saver.h"
#include "settings/settings.h"

BALLMOTION BallMotion;

#define START_MARGIN       65
#define START_ROOM         130 // the start margins on both sides together
#define START_HEIGHTS      100
#define LEAVE_RIGHT        64  // relaunch once the left side is this far past the right edge
#define LEAVE_LEFT         130 // or x + 130 < left
#define LEAVE_BOTTOM       128 // or the ball is this far below the bottom edge
#define MAX_BILLIARD_SPEED 28

// Every value other than falling animates as billiard mode.
BOOL FallingMode(void)
{
    return SaverSettings.BoundFlag == BOUNCE_FALLING;
}

// A remainder by a span that a tiny client area may leave at zero or below.
static int16_t RandomBelow(int span)
{
    int16_t r = NextRandom();
    return (int16_t)(span > 0 ? r % span : 0);
}

// Billiard speed: sign drawn first, then the magnitude 8..28 in steps of 4.
static int16_t DrawBilliardSpeed(void)
{
    int16_t signDraw = NextRandom();
    int16_t magnitudeDraw = NextRandom();
    return (int16_t)((2 * (signDraw % 2) - 1) * (magnitudeDraw % 6 + 2) * 4);
}

static int16_t RedrawMagnitude(int16_t velocity)
{
    int16_t magnitude = (int16_t)((NextRandom() % 6 + 2) * 4);
    return velocity > 0 ? magnitude : (int16_t)-magnitude;
}

void LaunchBall(void)
{
    if (ColorsDrift())
        RollDriftVelocities();
    if (FallingMode()) {
        BallMotion.startX = (int16_t)(RandomBelow(SaverGeometry.halfWidth) + SaverGeometry.quarterWidth);
        BallMotion.startY = (int16_t)(NextRandom() % START_HEIGHTS + 1);
        BallMotion.stepX = (int16_t)(2 * (NextRandom() % 16) - 15);
        BallMotion.gravity = (int16_t)(NextRandom() % 7 + 1);
        BallMotion.velocityY = 0;
    } else {
        BallMotion.velocityX = DrawBilliardSpeed();
        BallMotion.velocityY = DrawBilliardSpeed();
    }
}

void ChooseBilliardStart(void)
{
    const RECT* client = &SaverGeometry.client;
    BallMotion.startX = (int16_t)(RandomBelow(client->right - client->left - START_ROOM) + START_MARGIN);
    BallMotion.startY = (int16_t)(RandomBelow(client->bottom - client->top - START_ROOM) + START_MARGIN);
}

static void Advance(int16_t dx, int16_t dy)
{
    BallMotion.x = (int16_t)(BallMotion.x + dx);
    BallMotion.y = (int16_t)(BallMotion.y + dy);
}

// Steps shared by both billiard bounces, after the negation.
static void FinishBounce(void)
{
    BallMotion.velocityX = RedrawMagnitude(BallMotion.velocityX);
    BallMotion.velocityY = RedrawMagnitude(BallMotion.velocityY);
    Advance(BallMotion.velocityX, BallMotion.velocityY);
    if (ColorsDrift())
        RollDriftVelocities();
}

static BOOL LeavingVertically(const RECT* client)
{
    return (BallMotion.y + BALL_SIZE > client->bottom && BallMotion.velocityY > 0) ||
           (BallMotion.y < client->top && BallMotion.velocityY < 0);
}

static BOOL LeavingHorizontally(const RECT* client)
{
    return (BallMotion.x + BALL_SIZE > client->right && BallMotion.velocityX > 0) ||
           (BallMotion.x < client->left && BallMotion.velocityX < 0);
}

// On an axis at least as long as the ball plus its largest step, one bounce
// never carries the ball past the opposite edge, so a bounce loop ends after
// one round. A shorter axis could make it ping-pong for ever: there it stops
// after one round, with the velocity pointing away from the edge it hit.
static BOOL MayBounceAgain(int extent, int16_t rounds)
{
    return rounds == 0 || extent >= BALL_SIZE + MAX_BILLIARD_SPEED;
}

static void MoveBilliardBall(const RECT* client)
{
    Advance(BallMotion.velocityX, BallMotion.velocityY);
    if (ColorsDrift())
        DriftBallColor();

    int height = client->bottom - client->top;
    for (int16_t n = 0; MayBounceAgain(height, n) && LeavingVertically(client); n++) {
        BallMotion.velocityY = (int16_t)-BallMotion.velocityY;
        FinishBounce();
    }
    int width = client->right - client->left;
    for (int16_t n = 0; MayBounceAgain(width, n) && LeavingHorizontally(client); n++) {
        BallMotion.velocityX = (int16_t)-BallMotion.velocityX;
        FinishBounce();
    }
}

static BOOL LeftTheScreen(const RECT* client)
{
    return BallMotion.x - LEAVE_RIGHT > client->right || BallMotion.x + LEAVE_LEFT < client->left ||
           BallMotion.y > client->bottom + LEAVE_BOTTOM;
}

// The bounce is not corrected: the ball keeps its place below the edge.
static void MoveFallingBall(const RECT* client)
{
    BallMotion.x = (int16_t)(BallMotion.x + BallMotion.stepX);
    BallMotion.velocityY = (int16_t)(BallMotion.velocityY + BallMotion.gravity);
    BallMotion.y = (int16_t)(BallMotion.y + BallMotion.velocityY);
    if (ColorsDrift())
        DriftBallColor();

    if (BallMotion.y + BALL_SIZE > client->bottom && BallMotion.velocityY > 0) {
        BallMotion.velocityY = (int16_t)-BallMotion.velocityY;
        if (ColorsDrift())
            RollDriftVelocities();
    }

    if (LeftTheScreen(client)) {
        PickBallColor();
        LaunchBall();
        BallMotion.x = BallMotion.startX;
        BallMotion.y = BallMotion.startY;
        BallMotion.velocityY = 0;
    }
}

void MoveBall(const RECT* client)
{
    if (FallingMode())
        MoveFallingBall(client);
    else
        MoveBilliardBall(client);
}
