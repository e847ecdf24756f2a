// The saver window's procedure: the animation's resources from creation to
// destruction, and one tick of the animation.
#include "win16.h"
#include "saver/saver.h"
#include "settings/settings.h"
#include "shell/shell.h"

// Runs the animation for the life of the saver window. Creation loads the settings, builds the
// surfaces and the ball image and starts a timer; a timer message then moves the ball and draws
// one frame; destruction frees what creation made. The globals here carry the surfaces, geometry
// and colour class from one message to the next and to the drawing code.
SAVERGEOMETRY SaverGeometry;
UINT SaverColorClass;
BALLSPRITE BallSprite;
DESKTOPSNAPSHOT DesktopSnapshot;
UINT SaverTimer;

#define PALETTE_VERSION 0x300

static void CreateSurfaces(HWND hwnd, HDC windowDC)
{
    BallSprite.imageDC = CreateCompatibleDC(windowDC);
    // Made compatible with the window's context, because a fresh memory context holds a monochrome
    // bitmap and would yield monochrome ones.
    BallSprite.imageBitmap = CreateCompatibleBitmap(windowDC, SPRITE_WIDTH, SPRITE_HEIGHT);
    BallSprite.maskDC = CreateCompatibleDC(windowDC);
    BallSprite.maskBitmap = CreateCompatibleBitmap(windowDC, SPRITE_WIDTH, SPRITE_HEIGHT);
    BallSprite.scratchDC = CreateCompatibleDC(windowDC);
    BallSprite.scratchBitmap = CreateCompatibleBitmap(windowDC, SPRITE_WIDTH, SPRITE_HEIGHT);
    DesktopSnapshot.dc = CreateCompatibleDC(windowDC);

    RECT client;
    GetClientRect(hwnd, &client);
    SaverGeometry.client.left = client.left;
    SaverGeometry.client.top = client.top;
    SaverGeometry.halfWidth = (int16_t)((client.right - client.left) / 2);
    SaverGeometry.quarterWidth = (int16_t)(SaverGeometry.halfWidth / 2);
    SaverGeometry.client.right = client.right;
    SaverGeometry.client.bottom = client.bottom;
    DesktopSnapshot.bitmap = CreateCompatibleBitmap(windowDC, client.right, client.bottom);
}

static void AllocatePaletteRecord(void)
{
    // LPTR zeroes the block. The header takes 4 bytes and the ten entries 4 each, 44 of the 48. If
    // the allocation fails, no palette is made and DrawBallFrame draws nothing.
    BallPalette.record = (LOGPALETTE*)LocalAlloc(LPTR, PALETTE_RECORD_BYTES);
    if (!BallPalette.record)
        return;
    BallPalette.record->palVersion = PALETTE_VERSION;
    BallPalette.record->palNumEntries = BALL_LEVELS;
}

static void StartAnimation(HWND hwnd)
{
    // The strings come first: LoadSaverSettings needs the key and file names they supply.
    LoadSaverStrings();
    LoadSaverSettings();
    HDC windowDC = GetDC(hwnd);
    SaverColorClass = QueryColorClass(hwnd);
    CreateSurfaces(hwnd, windowDC);
    if (SaverColorClass == COLORCLASS_256)
        AllocatePaletteRecord();
    // Needs the colour class, surfaces and palette record from above; without a record
    // CreateBallPalette returns at once.
    BuildBallSprite(hwnd, windowDC);
    ReleaseDC(hwnd, windowDC);
    ForgetShownBall();

    // An interval of 50 milliseconds asks for about 20 ticks a second. Timer messages wait for the
    // message loop, so the ball is placed before the first tick.
    SaverTimer = SetTimer(hwnd, SAVER_TIMER_ID, SaverSettings.timerInterval, NULL);
    LaunchBall();
    if (!FallingMode())
        ChooseBilliardStart();
    BallMotion.x = BallMotion.startX;
    BallMotion.y = BallMotion.startY;
}

static void DeleteHandle(HGDIOBJ* object)
{
    if (*object)
        DeleteObject(*object);
    *object = 0;
}

static void DeleteMemoryDC(HDC* hdc)
{
    if (*hdc)
        DeleteDC(*hdc);
    *hdc = 0;
}

// Bitmaps can be deleted ahead of their contexts because none stays selected between messages. The
// palette goes after imageDC, which had it selected.
static void StopAnimation(HWND hwnd)
{
    if (SaverTimer)
        KillTimer(hwnd, SAVER_TIMER_ID);
    SaverTimer = 0;
    DeleteHandle(&DesktopSnapshot.bitmap);
    DeleteMemoryDC(&DesktopSnapshot.dc);
    DeleteHandle(&BallSprite.scratchBitmap);
    DeleteMemoryDC(&BallSprite.scratchDC);
    DeleteHandle(&BallSprite.maskBitmap);
    DeleteMemoryDC(&BallSprite.maskDC);
    DeleteHandle(&BallSprite.imageBitmap);
    DeleteMemoryDC(&BallSprite.imageDC);
    if (SaverColorClass == COLORCLASS_256) {
        DeleteHandle(&BallPalette.current);
        if (BallPalette.record)
            LocalFree(BallPalette.record);
        BallPalette.record = NULL;
    }
}

void AnimateTick(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    MoveBall(&client);
    if (SaverColorClass == COLORCLASS_256)
        RefreshBallPalette(hwnd);
    DrawBallFrame(hwnd);
}

LRESULT SCREENSAVERPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        StartAnimation(hwnd);
        break;
    case WM_TIMER:
        AnimateTick(hwnd);
        break;
    case WM_ERASEBKGND:
        EraseSaverBackground(hwnd, (HDC)wParam);
        // Returning here keeps the default procedure from painting over the background just
        // restored.
        return 0;
    case WM_DESTROY:
        StopAnimation(hwnd);
        break;
    }
    return SaverDefaultProc(hwnd, msg, wParam, lParam);
}
