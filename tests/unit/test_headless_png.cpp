// PNG files of the headless display: surfaces in each format, the desktop
// picture and the script's shots.
#include <gtest/gtest.h>

#include "platform/backend/headless/png.h"
#include "tests/support/headless_fixture.h"

using namespace pelorin;
using namespace pelorin::backend;
using headless_test::HeadlessTest;

namespace {

// The expected bytes of a picture: rows from the top, pixels from the left, three bytes each.
// Values are looked up in the display as it is now, so the display must still be configured as it
// was when the picture was written.
std::vector<uint8_t> rgb_of_surface(const Surface& s) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            const Rgb c = gdi::display().rgb_of(s.get(x, y));
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    return rgb;
}

} // namespace

TEST_F(HeadlessTest, PngRoundTripKeepsEveryPixelInEachFormat) {
    for (Format f : {Format::Direct, Format::Indexed256, Format::Planar16}) {
        // Comes before the surface is written, because write_png and the comparison both turn
        // pixel values into colours through this display.
        gdi::display().configure(f, {640, 480});
        Surface s(f, 37, 11);
        // A pattern that varies in both directions, cut by set() to what the format can hold: (1,
        // 1) gives 0x200E08, of which Planar16 keeps 8.
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                s.set(x, y, static_cast<uint32_t>(x * 0x010307 + y * 0x1F0B01));
        const std::string path = (dir_ / "round.png").string();
        ASSERT_TRUE(write_png(path, s, gdi::display()));
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(read_png_rgb(path, w, h, rgb));
        EXPECT_EQ(w, 37);
        EXPECT_EQ(h, 11);
        EXPECT_EQ(rgb, rgb_of_surface(s)) << static_cast<int>(f);
    }
}

TEST_F(HeadlessTest, PngShowsTheSystemPaletteInForce) {
    gdi::display().configure(Format::Indexed256, {640, 480});
    // Changed before the write: the file must hold the colour the slot has now, not the one it had
    // by default.
    gdi::display().set_system_entry(kFirstPaletteSlot, {1, 2, 3});
    Surface s(Format::Indexed256, 2, 1);
    s.set(0, 0, kFirstPaletteSlot);
    s.set(1, 0, 255);
    const std::string path = (dir_ / "palette.png").string();
    ASSERT_TRUE(write_png(path, s, gdi::display()));
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(read_png_rgb(path, w, h, rgb));
    // The first pixel shows the new entry, the second the white of slot 255.
    EXPECT_EQ(rgb, (std::vector<uint8_t>{1, 2, 3, 255, 255, 255}));
}

TEST_F(HeadlessTest, DesktopPictureSitsTopLeftOnTheDesktopColour) {
    gdi::display().configure(Format::Direct, {640, 480});
    Surface picture(Format::Direct, 4, 3);
    // Every pixel gets its own value, so a shifted or flipped picture would show: (0, 0) is
    // 0x102030 and (3, 2) is 0x4A80C0.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) picture.set(x, y, 0x102030u * (x + 1) + 0x050000u * y);
    options_.desktop_png = (dir_ / "desk.png").string();
    // The file has to exist before make(), which reads the picture while it builds the backend.
    ASSERT_TRUE(write_png(options_.desktop_png, picture, gdi::display()));
    options_.screen = {8, 6};
    auto b = make("");
    ASSERT_TRUE(b);
    const Surface& screen = as_headless(b.get())->composed_screen();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            // The 4x3 picture is neither scaled, centred nor tiled; the rest of the 8x6 screen
            // keeps the desktop colour.
            const uint32_t want = x < 4 && y < 3 ? picture.get(x, y) : 0x008080u;
            EXPECT_EQ(screen.get(x, y), want) << x << "," << y;
        }
}

TEST_F(HeadlessTest, ShotWritesTheComposedScreenCreatingDirectories) {
    options_.colors = Format::Planar16;
    options_.screen = {40, 30};
    const std::string path = (dir_ / "shots" / "deep" / "one.png").string();
    // A shot gives no event of its own. The move after it lets next_event return, and by then the
    // shot has been written.
    auto b = make("shot " + path + "\nmove 0 0\n");
    ASSERT_TRUE(b);
    TopLevelAttributes attributes;
    attributes.rect = {5, 5, 25, 15};
    auto w = b->create_toplevel(attributes);
    w->surface().fill(w->surface().bounds(), 9); // bright red
    TopLevel* stack[] = {w.get()};
    // The window must be on the stack before next_event runs the script, or the shot would lack
    // it.
    b->restack(stack);
    RawEvent e;
    ASSERT_TRUE(b->next_event(std::nullopt, e));
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(read_png_rgb(path, width, height, rgb));
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 30);
    EXPECT_EQ(rgb, rgb_of_surface(as_headless(b.get())->composed_screen()));
    // Byte offset of pixel (10, 10), a point inside the window: 10 rows of 40 plus 10, times 3, is
    // 1230. Red is checked there, then green.
    const size_t inside = (10 * 40 + 10) * 3;
    EXPECT_EQ(rgb[inside], 255);
    EXPECT_EQ(rgb[inside + 1], 0);
}
