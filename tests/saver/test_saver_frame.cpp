// The animation on the headless display: the sprite and mask, where each
// tick's block lands, composition over the desktop, the 256-colour palette
// and the lifetime of the animation's objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/surface.h"
#include "platform/gdi/display.h"
#include "platform/user/window.h"
#include "tests/saver/saver_window_fixture.h"
#include "tests/support/param_names.h"

using pelorin::Format;
using pelorin::ObjectKind;
using saver_test::SaverSetup;

namespace {

const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);

struct Mode {
    const char* name;
    Format format;
    UINT boundFlag;
};

void PrintTo(const Mode& m, std::ostream* os) { *os << m.name; }

const Mode kModes[] = {
    {"16 falling", Format::Planar16, BOUNCE_FALLING},
    {"16 billiard", Format::Planar16, BOUNCE_BILLIARD},
    {"256 falling", Format::Indexed256, BOUNCE_FALLING},
    {"256 billiard", Format::Indexed256, BOUNCE_BILLIARD},
    {"direct falling", Format::Direct, BOUNCE_FALLING},
    {"direct billiard", Format::Direct, BOUNCE_BILLIARD},
};

class SaverFrameTest : public saver_test::SaverWindowFixture, public ::testing::WithParamInterface<Mode> {
protected:
    // Whether screen point (px, py) lies on the ball's disc where the motion
    // put it.
    bool on_ball(const std::vector<bool>& disc, int px, int py) const {
        int dx = px - BallMotion.x, dy = py - BallMotion.y;
        return dx >= 0 && dy >= 0 && dx < BALL_SIZE && dy < BALL_SIZE && disc[dy * BALL_SIZE + dx];
    }
    COLORREF image_at(const std::vector<COLORREF>& image, int px, int py) const {
        int ix = px - BallMotion.x + 64, iy = py - BallMotion.y + BallSquareTop();
        return image[static_cast<size_t>(iy) * SPRITE_WIDTH + ix];
    }
};

// The image is black but for the disc, and the mask white but for exactly the
// same disc, in the square that the bounce mode places.
TEST_P(SaverFrameTest, SpriteAndMaskHoldExactlyTheLevelZeroDisc) {
    const Mode& m = GetParam();
    ASSERT_TRUE(open_saver(SaverSetup{m.format, 1, m.boundFlag, 0}));
    const std::vector<bool> disc = reference_disc();
    const std::vector<COLORREF> image = read_image(), mask = read_mask();
    const int top = BallSquareTop(), used = SpriteBlockHeight();
    int discPixels = 0;
    for (int y = 0; y < used; y++) {
        for (int x = 0; x < SPRITE_WIDTH; x++) {
            int dx = x - 64, dy = y - top;
            bool inside = dx >= 0 && dy >= 0 && dx < BALL_SIZE && dy < BALL_SIZE && disc[dy * BALL_SIZE + dx];
            COLORREF ip = image[y * SPRITE_WIDTH + x], mp = mask[y * SPRITE_WIDTH + x];
            ASSERT_EQ(mp, inside ? kBlack : kWhite) << m.name << " mask " << x << "," << y;
            ASSERT_EQ(ip != kBlack, inside) << m.name << " image " << x << "," << y;
            discPixels += inside;
        }
    }
    EXPECT_GT(discPixels, 3000); // about pi * 32 * 32
}

// Over black, the screen shows the ball where the motion put it and nothing
// else: the block's margins wiped out every earlier position.
TEST_P(SaverFrameTest, BlockLandsWhereTheMotionPutsIt) {
    const Mode& m = GetParam();
    ASSERT_TRUE(open_saver(SaverSetup{m.format, 0, m.boundFlag, 0}));
    const std::vector<bool> disc = reference_disc();
    for (int tick = 1; tick <= 40; tick++) {
        AnimateTick(hwnd_);
        if (tick != 1 && tick != 17 && tick != 40) continue;
        const std::vector<COLORREF> screen = read_window(), image = read_image();
        for (int y = 0; y < height(); y++)
            for (int x = 0; x < width(); x++) {
                COLORREF p = screen[static_cast<size_t>(y) * width() + x];
                if (on_ball(disc, x, y))
                    ASSERT_EQ(p, image_at(image, x, y)) << m.name << " tick " << tick;
                else
                    ASSERT_EQ(p, kBlack) << m.name << " tick " << tick << " at " << x << "," << y;
            }
    }
}

// The pixels in which two screens differ, each inside one of rects.
void ExpectChangesInside(const pelorin::Surface& before, const pelorin::Surface& after,
                         const std::vector<pelorin::Rect>& rects, int& changed) {
    const size_t bytes = static_cast<size_t>(after.width()) * pelorin::bytes_per_pixel(after.format());
    for (int y = 0; y < after.height(); y++) {
        if (std::memcmp(before.row(y), after.row(y), bytes) == 0) continue;
        for (int x = 0; x < after.width(); x++) {
            if (before.get(x, y) == after.get(x, y)) continue;
            changed++;
            const bool sent = std::any_of(rects.begin(), rects.end(), [&](const pelorin::Rect& r) {
                return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            });
            ASSERT_TRUE(sent) << "changed but not presented: " << x << "," << y;
        }
    }
}

// At scale 2 a tick presents what it changed and nothing else: rectangles
// inside its block (384 device pixels across, where the motion put the ball,
// doubled) that hold every pixel whose value the tick changed.
TEST_P(SaverFrameTest, AtScaleTwoATickPresentsWhatChangedInItsBlock) {
    const Mode& m = GetParam();
    for (UINT erase : {0u, 1u}) {
        SaverSetup setup{m.format, erase, m.boundFlag, 0, {1280, 960}, 2};
        ASSERT_TRUE(open_saver(setup));
        pelorin::user::present_dirty();
        int changed = 0;
        uint64_t presented = 0, blocks = 0;
        for (int tick = 1; tick <= 40; tick++) {
            const pelorin::Surface before = headless().composed_screen();
            headless().reset_present_stats();
            AnimateTick(hwnd_);
            pelorin::user::present_dirty();
            const auto& stats = headless().present_stats();
            const int x = 2 * (BallMotion.x - 64), y = 2 * (BallMotion.y - BallSquareTop());
            const pelorin::Rect block =
                pelorin::Rect{x, y, x + 2 * SPRITE_WIDTH, y + 2 * SpriteBlockHeight()}.intersect(
                    {0, 0, 1280, 960});
            SCOPED_TRACE(testing::Message() << m.name << " EraseFlag " << erase << " tick " << tick);
            ASSERT_LE(stats.presents, 1u);
            for (const pelorin::Rect& r : stats.last_rects) EXPECT_EQ(r.intersect(block), r);
            ExpectChangesInside(before, headless().composed_screen(), stats.last_rects, changed);
            presented += stats.pixels;
            blocks += static_cast<uint64_t>(block.width()) * block.height();
        }
        // The ball moved, and far less than its blocks went to the screen;
        // in 256 colours, whose palette the saver renews every tick, all
        // of each block.
        EXPECT_GT(changed, 0);
        if (m.format == pelorin::Format::Indexed256)
            EXPECT_EQ(presented, blocks);
        else
            EXPECT_LT(presented * 2, blocks);
        TearDown();
    }
}

// With the desktop kept, every pixel outside the ball shows the desktop as it
// was, and the ball shows its own colours.
TEST_P(SaverFrameTest, ComposesOverThePatternedDesktop) {
    const Mode& m = GetParam();
    start(m.format, {640, 480});
    const pelorin::Surface& before = headless().composed_screen();
    std::vector<COLORREF> desktop(640 * 480);
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            pelorin::Rgb c = pelorin::gdi::display().rgb_of(before.get(x, y));
            desktop[y * 640 + x] = RGB(c.r, c.g, c.b);
        }
    TearDown(); // the saver opens its own platform below

    ASSERT_TRUE(open_saver(SaverSetup{m.format, 1, m.boundFlag, 0}));
    EXPECT_EQ(read_window(), desktop) << m.name << ": the erase shows the snapshot";
    const std::vector<bool> disc = reference_disc();
    int ballPixels = 0;
    for (int tick = 1; tick <= 25; tick++) {
        AnimateTick(hwnd_);
        if (tick % 12 != 1) continue;
        const std::vector<COLORREF> screen = read_window(), image = read_image();
        for (int y = 0; y < height(); y++)
            for (int x = 0; x < width(); x++) {
                size_t i = static_cast<size_t>(y) * width() + x;
                bool ball = on_ball(disc, x, y);
                ballPixels += ball;
                ASSERT_EQ(screen[i], ball ? image_at(image, x, y) : desktop[i])
                    << m.name << " tick " << tick << " at " << x << "," << y;
            }
    }
    EXPECT_GT(ballPixels, 0) << m.name;
}

// A step longer than the block's margins: what the new block misses of the
// previous ball gets the background again, and every pixel is exact, the
// ball where the motion put it and the background everywhere else.
TEST_P(SaverFrameTest, StepBeyondTheMarginsLeavesNoTrail) {
    const Mode& m = GetParam();
    struct Step {
        int16_t dx, dy;
    };
    // Falling: at most 15 sideways, beyond the 128-pixel margin up or down.
    // Billiard: beyond the 64-pixel margins sideways, down, and both.
    const std::vector<Step> steps = m.boundFlag == BOUNCE_FALLING
                                        ? std::vector<Step>{{15, 150}, {-15, -200}, {1, 129}, {0, 300}}
                                        : std::vector<Step>{{100, 0}, {-90, 70}, {65, 65}, {0, -150}};
    for (UINT erase : {0u, 1u}) {
        ASSERT_TRUE(open_saver(SaverSetup{m.format, erase, m.boundFlag, 1}));
        const std::vector<COLORREF> background =
            erase ? read_bitmap(DesktopSnapshot.dc, DesktopSnapshot.bitmap, width(), height())
                  : std::vector<COLORREF>(static_cast<size_t>(width()) * height(), kBlack);
        BallMotion.x = 250;
        BallMotion.y = 20;
        BallMotion.gravity = 1;
        const std::vector<bool> disc = reference_disc();
        for (size_t i = 0; i < steps.size(); i++) {
            const Step& step = steps[i];
            if (m.boundFlag == BOUNCE_FALLING) {
                BallMotion.stepX = step.dx;
                BallMotion.velocityY = (int16_t)(step.dy - BallMotion.gravity);
            } else {
                BallMotion.velocityX = step.dx;
                BallMotion.velocityY = step.dy;
            }
            const int16_t x = BallMotion.x, y = BallMotion.y;
            AnimateTick(hwnd_);
            ASSERT_EQ(BallMotion.x, x + step.dx) << "no bounce, no relaunch";
            ASSERT_EQ(BallMotion.y, y + step.dy);
            const std::vector<COLORREF> screen = read_window(), image = read_image();
            for (int py = 0; py < height(); py++)
                for (int px = 0; px < width(); px++) {
                    const size_t at = static_cast<size_t>(py) * width() + px;
                    ASSERT_EQ(screen[at], on_ball(disc, px, py) ? image_at(image, px, py) : background[at])
                        << m.name << " EraseFlag " << erase << " step " << i << " at " << px << "," << py;
                }
        }
        TearDown();
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, SaverFrameTest, ::testing::ValuesIn(kModes), pelorin::test::NameFromPrint());

class SaverPaletteTest : public saver_test::SaverWindowFixture {
protected:
    void set_entries(BYTE r, BYTE g, BYTE b) {
        for (int i = 0; i < BALL_LEVELS; i++) {
            PALETTEENTRY e{r, g, b, 0};
            BallPalette.entries[i] = e;
            BallPalette.record->palPalEntry[i] = e;
        }
    }
    // The colours on the ball's disc, which must all be one.
    COLORREF disc_color() {
        const std::vector<bool> disc = reference_disc();
        HDC hdc = GetDC(hwnd_);
        COLORREF seen = GetPixel(hdc, (int16_t)(BallMotion.x + 32), (int16_t)(BallMotion.y + 32));
        for (int y = 0; y < BALL_SIZE; y++) {
            for (int x = 0; x < BALL_SIZE; x++) {
                if (!disc[y * BALL_SIZE + x]) continue;
                EXPECT_EQ(GetPixel(hdc, (int16_t)(BallMotion.x + x), (int16_t)(BallMotion.y + y)), seen);
            }
        }
        ReleaseDC(hwnd_, hdc);
        return seen;
    }
};

// Only the palette changes: the image, painted in palette indices, is never
// repainted, yet the ball on the screen takes the new entries.
TEST_F(SaverPaletteTest, ChangingTheEntriesAloneRecoloursTheBall) {
    ASSERT_TRUE(open_saver(SaverSetup{Format::Indexed256, 0, BOUNCE_BILLIARD, 1}));
    ASSERT_NE(BallPalette.record, nullptr);
    const struct { BYTE r, g, b; } colours[] = {{255, 0, 0}, {10, 200, 30}, {40, 40, 250}};
    for (const auto& c : colours) {
        set_entries(c.r, c.g, c.b);
        RefreshBallPalette(hwnd_);
        DrawBallFrame(hwnd_);
        EXPECT_EQ(disc_color(), RGB(c.r, c.g, c.b));
    }
}

// Drifting ticks move the palette, and the ball's rim shows the base colour
// and its highlight white.
TEST_F(SaverPaletteTest, DriftingBallShowsItsBaseAndWhiteHighlight) {
    for (Format f : {Format::Indexed256, Format::Direct}) {
        ASSERT_TRUE(open_saver(SaverSetup{f, 0, BOUNCE_BILLIARD, 0}));
        // Past some drifting ticks, at a moment the ball lies whole on the screen.
        for (int tick = 0; tick < 30 || BallMotion.x < 0 || BallMotion.y < 0 || BallMotion.x + 64 > width() ||
                           BallMotion.y + 64 > height();
             tick++)
            AnimateTick(hwnd_);
        HDC hdc = GetDC(hwnd_);
        // Row 32 of the disc starts at its left edge, inside level 0 only.
        COLORREF rim = GetPixel(hdc, BallMotion.x, (int16_t)(BallMotion.y + 32));
        COLORREF highlight = GetPixel(hdc, (int16_t)(BallMotion.x + 23), (int16_t)(BallMotion.y + 23));
        ReleaseDC(hwnd_, hdc);
        EXPECT_EQ(rim, RGB(BallColor.baseRed, BallColor.baseGreen, BallColor.baseBlue));
        EXPECT_EQ(highlight, kWhite);
        TearDown();
    }
}

struct ObjectCounts {
    int dcs, bitmaps, pens, brushes, palettes;
    friend bool operator==(const ObjectCounts&, const ObjectCounts&) = default;
};

ObjectCounts CountObjects() {
    using saver_test::LiveObjects;
    return {LiveObjects(ObjectKind::DC), LiveObjects(ObjectKind::Bitmap), LiveObjects(ObjectKind::Pen),
            LiveObjects(ObjectKind::Brush), LiveObjects(ObjectKind::Palette)};
}

class SaverLifetimeTest : public saver_test::SaverWindowFixture,
                          public ::testing::WithParamInterface<Mode> {};

// Ticks create and delete their pens, brushes and palette; one logical palette
// of the saver lives between ticks; destruction frees everything.
TEST_P(SaverLifetimeTest, TicksKeepTheObjectCountAndDestroyFreesAll) {
    const Mode& m = GetParam();
    start(m.format, {640, 480});
    // Stock objects and the default bitmap come into being on first use.
    for (int16_t i = WHITE_BRUSH; i <= DEFAULT_PALETTE; i++) GetStockObject(i);
    DeleteDC(CreateCompatibleDC(0));
    const ObjectCounts before = CountObjects();
    TearDown();

    ASSERT_TRUE(open_saver(SaverSetup{m.format, 1, m.boundFlag, 0}));
    const ObjectCounts running = CountObjects();
    EXPECT_EQ(running.dcs, before.dcs + 4);
    EXPECT_EQ(running.bitmaps, before.bitmaps + 4);
    EXPECT_EQ(running.palettes, before.palettes + (m.format == Format::Indexed256 ? 1 : 0));
    EXPECT_EQ(running.pens, before.pens);
    EXPECT_EQ(running.brushes, before.brushes);
    EXPECT_NE(SaverTimer, 0);
    for (int tick = 0; tick < 400; tick++) {
        AnimateTick(hwnd_);
        ASSERT_EQ(CountObjects(), running) << m.name << " tick " << tick;
    }
    DestroyWindow(hwnd_);
    EXPECT_EQ(CountObjects(), before) << m.name;
    EXPECT_EQ(SaverTimer, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, SaverLifetimeTest, ::testing::ValuesIn(kModes),
                         pelorin::test::NameFromPrint());

class SaverFailureTest : public saver_test::SaverWindowFixture {};

// A surface or palette that is missing makes the tick draw nothing; the ball
// still moves and nothing breaks.
TEST_F(SaverFailureTest, MissingSurfaceOrPaletteDrawsNothing) {
    struct Case {
        const char* name;
        Format format;
        UINT eraseFlag;
        HGDIOBJ* handle;
    } cases[] = {
        {"ball image", Format::Direct, 0, &BallSprite.imageBitmap},
        {"ball image kept desktop", Format::Direct, 1, &BallSprite.imageBitmap},
        {"mask", Format::Planar16, 1, &BallSprite.maskBitmap},
        {"scratch", Format::Direct, 1, &BallSprite.scratchBitmap},
        {"snapshot", Format::Direct, 1, &DesktopSnapshot.bitmap},
        {"palette", Format::Indexed256, 0, &BallPalette.current},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(open_saver(SaverSetup{c.format, c.eraseFlag, BOUNCE_BILLIARD, 0}));
        LOGPALETTE* record = BallPalette.record;
        if (c.handle == &BallPalette.current) {
            DeleteObject(BallPalette.current);
            BallPalette.record = nullptr;
        }
        HGDIOBJ kept = *c.handle;
        *c.handle = 0;
        const std::vector<COLORREF> shown = read_window();
        int16_t x = BallMotion.x, y = BallMotion.y;
        for (int tick = 0; tick < 3; tick++) AnimateTick(hwnd_);
        EXPECT_EQ(read_window(), shown) << c.name;
        EXPECT_TRUE(BallMotion.x != x || BallMotion.y != y) << c.name;
        if (c.handle != &BallPalette.current) *c.handle = kept;
        BallPalette.record = record;
        DestroyWindow(hwnd_);
        TearDown();
    }
}

// The erase fills the context that came with the request in black mode, and
// paints the snapshot into a context of its own with the desktop kept.
TEST_F(SaverFailureTest, EraseRequestPaintsWhereEachModeSays) {
    for (UINT eraseFlag : {0u, 1u}) {
        ASSERT_TRUE(open_saver(SaverSetup{Format::Direct, eraseFlag, BOUNCE_FALLING, 0}));
        HDC screen = GetDC(0);
        HDC given = CreateCompatibleDC(screen);
        HBITMAP bm = CreateCompatibleBitmap(screen, 8, 8);
        HGDIOBJ old = SelectObject(given, bm);
        RECT r{0, 0, 8, 8};
        FillRect(given, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
        HDC window = GetDC(hwnd_);
        RECT all{0, 0, (int16_t)width(), (int16_t)height()};
        FillRect(window, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
        ReleaseDC(hwnd_, window);

        EXPECT_EQ(SendMessage(hwnd_, WM_ERASEBKGND, given, 0), 0);
        EXPECT_EQ(GetPixel(given, 3, 3), eraseFlag ? kWhite : kBlack);
        std::vector<COLORREF> shown = read_window();
        std::vector<COLORREF> snapshot =
            read_bitmap(DesktopSnapshot.dc, DesktopSnapshot.bitmap, width(), height());
        if (eraseFlag)
            EXPECT_EQ(shown, snapshot);
        else
            EXPECT_EQ(shown, std::vector<COLORREF>(shown.size(), kWhite));

        SelectObject(given, old);
        DeleteObject(bm);
        DeleteDC(given);
        ReleaseDC(0, screen);
        DestroyWindow(hwnd_);
        TearDown();
    }
}

// A screen smaller than the start margins: the animation runs without
// dividing by zero or looping for ever, and draws its ball.
TEST_F(SaverFailureTest, TinyScreenRuns) {
    for (pelorin::Size size : {pelorin::Size{100, 100}, pelorin::Size{40, 30}, pelorin::Size{2, 2}}) {
        for (UINT bound : {(UINT)BOUNCE_FALLING, (UINT)BOUNCE_BILLIARD}) {
            ASSERT_TRUE(open_saver(SaverSetup{Format::Direct, 1, bound, 0, size})) << size.width;
            for (int tick = 0; tick < 500; tick++) AnimateTick(hwnd_);
            EXPECT_LT(std::abs(BallMotion.x), 400);
            EXPECT_LT(std::abs(BallMotion.y), 1000);
            DestroyWindow(hwnd_);
            TearDown();
        }
    }
}

} // namespace
