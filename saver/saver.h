// The animation: the saver window's procedure and what it draws.
#pragma once

#include "win16.h"

// Colour classes.
#define COLORCLASS_16 0
#define COLORCLASS_256 1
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
