// The animation: the saver window's procedure and what it draws.
#pragma once

#include "win16.h"

// Colour classes.
#define COLORCLASS_16     0
#define COLORCLASS_256    1
#define COLORCLASS_DIRECT 2

typedef struct tagBALLMOTION {
    int16_t x, y;
    int16_t velocityX, velocityY;
    int16_t stepX, gravity;
    int16_t startX, startY;
} BALLMOTION;

typedef struct tagBALLCOLOR {
    int16_t baseRed, baseGreen, baseBlue;
    int16_t driftRed, driftGreen, driftBlue;
} BALLCOLOR;

typedef struct tagSAVERGEOMETRY {
    RECT client;
    int16_t halfWidth;
    int16_t quarterWidth;
} SAVERGEOMETRY;

extern BALLMOTION BallMotion;
extern BALLCOLOR BallColor;
extern SAVERGEOMETRY SaverGeometry;
extern UINT SaverColorClass;

LRESULT SCREENSAVERPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void AnimateTick(HWND hwnd);

UINT QueryColorClass(HWND hwnd);
void BuildBallSprite(HWND hwnd, HDC hdc);
void PickBallColor(void);
void DriftBallColor(void);
void RollDriftVelocities(void);
BOOL ColorsDrift(void);

void LaunchBall(void);
void ChooseBilliardStart(void);
void MoveBall(const RECT* client);

void TakeDesktopSnapshot(HWND hwnd, HDC hdc);
void EraseSaverBackground(HWND hwnd, HDC hdc);
void RefreshBallPalette(HWND hwnd);
void DrawBallFrame(HWND hwnd);
// A new window shows no ball yet: nothing to wipe before its first block.
void ForgetShownBall(void);

// ---- shared inside the animation -------------------------------------------

#define BALL_SIZE            64
#define BALL_LEVELS          10
#define SPRITE_WIDTH         192
#define SPRITE_HEIGHT        320
#define SAVER_TIMER_ID       200
#define PALETTE_RECORD_BYTES 48

// One shade level of the ball: the weight of white in its colour and the box
// (inside the ball's square, far edge exclusive) that encloses its circle.
typedef struct tagSHADELEVEL {
    int16_t brightness;
    int16_t nearEdge;
    int16_t farEdge;
} SHADELEVEL;

// The ball image, its mask and the composition scratch: memory contexts with
// their bitmaps. Between messages no bitmap is selected into its context.
typedef struct tagBALLSPRITE {
    HDC imageDC;
    HBITMAP imageBitmap;
    HDC maskDC;
    HBITMAP maskBitmap;
    HDC scratchDC;
    HBITMAP scratchBitmap;
} BALLSPRITE;

typedef struct tagDESKTOPSNAPSHOT {
    HDC dc;
    HBITMAP bitmap;
} DESKTOPSNAPSHOT;

// 256-colour class: the palette record (local heap, null when none), the same
// ten entries kept apart for AnimatePalette, and the current logical palette.
typedef struct tagBALLPALETTE {
    LOGPALETTE* record;
    PALETTEENTRY entries[BALL_LEVELS];
    HPALETTE current;
} BALLPALETTE;

extern BALLSPRITE BallSprite;
extern DESKTOPSNAPSHOT DesktopSnapshot;
extern BALLPALETTE BallPalette;
extern COLORREF LevelColors[BALL_LEVELS];
extern const SHADELEVEL ShadeLevels[BALL_LEVELS];
extern const COLORREF BallColorTable[16]; // entries 1..15; 0 is unused
extern UINT SaverTimer;

// The colour class of a device with this many planes and bits per pixel.
UINT ColorClassOf(int16_t planes, int16_t bitsPerPixel);
// One channel of a shade level: base brightened toward white by brightness/255.
BYTE LevelChannel(int16_t base, int16_t brightness);

// Bounce mode and the ball's place in the sprite for it.
BOOL FallingMode(void);
int16_t BallSquareTop(void);     // 128 falling, 64 billiard
int16_t SpriteBlockHeight(void); // 320 falling, 192 billiard

// Paints one shade level's circle into the ball image in a colour.
void PaintBallCircle(int16_t level, COLORREF color);
