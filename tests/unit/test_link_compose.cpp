// The link backend's screen image: windows composed over windows and the
// desktop in the platform's order, what a new window starts with, the
// rectangles each present tells the keeper, and the colours of the 16- and
// 256-colour displays.
#include "tests/support/link_fixture.h"

#include <algorithm>

using namespace link_test;

namespace {

constexpr uint32_t kSaver = 0x00AA0000u, kPrompt = 0x0000BB00u, kMenu = 0x000000CCu;

bool inside_any(const std::vector<Rect>& rects, int x, int y) {
    return std::any_of(rects.begin(), rects.end(), [&](const Rect& r) { return r.contains({x, y}); });
}

// The rectangles stay within bound and name every pixel of must that no
// rectangle of hidden hides.
void expect_covers(const std::vector<Rect>& rects, const Rect& bound, const Rect& must,
                   const std::vector<Rect>& hidden = {}) {
    for (const Rect& r : rects) EXPECT_EQ(r.intersect(bound), r);
    for (int y = must.top; y < must.bottom; ++y)
        for (int x = must.left; x < must.right; ++x)
            if (!inside_any(hidden, x, y)) {
                ASSERT_TRUE(inside_any(rects, x, y)) << "at " << x << "," << y;
            }
}

} // namespace

using LinkCompose = LinkTest;

TEST_F(LinkCompose, WindowsShowOverWindowsInThePlatformsOrder) {
    make(Format::Direct);
    TopLevel& saver = show({0, 0, 64, 48}, Role::Saver);
    // A new window holds what the screen shows beneath it: first the desktop.
    EXPECT_EQ(saver.surface().get(5, 7), desktop(5, 7));
    // Shown, it changes nothing on the screen until its first present.
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(pixel(5, 7), 0u);
    saver.surface().fill(saver.surface().bounds(), kSaver);
    saver.present(std::vector<Rect>{saver.surface().bounds()});
    TopLevel& prompt = show({10, 10, 30, 30});
    EXPECT_EQ(prompt.surface().get(0, 0), kSaver); // then the windows shown
    prompt.surface().fill(prompt.surface().bounds(), kPrompt);
    prompt.present(std::vector<Rect>{prompt.surface().bounds()});
    TopLevel& menu = show({25, 25, 40, 40});
    menu.surface().fill(menu.surface().bounds(), kMenu);
    menu.present(std::vector<Rect>{menu.surface().bounds()});
    expect({{{0, 0}, kSaver},
            {{10, 10}, kPrompt},
            {{29, 24}, kPrompt},
            {{25, 25}, kMenu},
            {{39, 39}, kMenu},
            {{40, 40}, kSaver}});

    // The saver repaints all of itself: the windows above it stay on top.
    saver.surface().fill(saver.surface().bounds(), kSaver + 1);
    sent();
    saver.present(std::vector<Rect>{saver.surface().bounds()});
    expect({{{0, 0}, kSaver + 1}, {{12, 12}, kPrompt}, {{30, 30}, kMenu}, {{45, 45}, kSaver + 1}});
    expect_covers(presented(), {0, 0, 64, 48}, {0, 0, 64, 48}, {{10, 10, 30, 30}, {25, 25, 40, 40}});

    // Raised above the menu, the prompt shows where they overlap.
    std::swap(windows_[1], windows_[2]);
    restack();
    expect({{{26, 26}, kPrompt}, {{35, 35}, kMenu}});
    // Hidden, the prompt uncovers the menu and the saver beneath it.
    prompt.set_visible(false);
    restack();
    expect({{{12, 12}, kSaver + 1}, {{26, 26}, kMenu}});
    // Gone, the saver uncovers the desktop.
    windows_[0].reset();
    restack();
    expect({{{2, 3}, desktop(2, 3)}, {{26, 26}, kMenu}});
}

TEST_F(LinkCompose, AMovedPromptUncoversTheSaverBeneathIt) {
    make(Format::Direct);
    TopLevel& saver = show({0, 0, 64, 48}, Role::Saver);
    for (int x = 0; x < 64; ++x) saver.surface().fill({x, 0, x + 1, 48}, kSaver + static_cast<uint32_t>(x));
    saver.present(std::vector<Rect>{saver.surface().bounds()});
    TopLevel& prompt = show({10, 10, 30, 30});
    prompt.surface().fill(prompt.surface().bounds(), kPrompt);
    prompt.present(std::vector<Rect>{prompt.surface().bounds()});
    sent();

    prompt.move({20, 5, 40, 25});
    // The saver's own pixels come back where the prompt was, at once,
    // without the program drawing them again; the prompt shows at its new
    // place with what it held.
    expect({{{10, 10}, kSaver + 10},
            {{19, 28}, kSaver + 19},
            {{20, 5}, kPrompt},
            {{39, 24}, kPrompt},
            {{40, 24}, kSaver + 40}});
    EXPECT_EQ(presented(), (std::vector<Rect>{{10, 10, 30, 30}, {20, 5, 40, 25}}));

    // Grown, what it held stays where it fits.
    prompt.move({20, 5, 50, 35});
    EXPECT_EQ(prompt.surface().size(), (Size{30, 30}));
    EXPECT_EQ(prompt.surface().get(19, 19), kPrompt);
}

TEST_F(LinkCompose, OneTickSendsOnlyTheRectanglesDrawnAndWhatOfThemShows) {
    make(Format::Direct);
    TopLevel& saver = show({0, 0, 64, 48}, Role::Saver);
    saver.surface().fill(saver.surface().bounds(), kSaver);
    saver.present(std::vector<Rect>{saver.surface().bounds()});
    show({30, 0, 64, 20});
    sent();

    // The program drew more than it presents: only the block reaches the image.
    saver.surface().fill(saver.surface().bounds(), kSaver + 2);
    saver.present(std::vector<Rect>{{4, 30, 20, 40}});
    EXPECT_EQ(presented(), (std::vector<Rect>{{4, 30, 20, 40}}));
    expect({{{4, 30}, kSaver + 2},
            {{19, 39}, kSaver + 2},
            {{3, 30}, kSaver},
            {{20, 39}, kSaver},
            {{4, 40}, kSaver}});

    // A block half under the prompt: its visible part; one all under it: nothing.
    saver.surface().fill(saver.surface().bounds(), kSaver + 3);
    saver.present(std::vector<Rect>{{24, 10, 40, 26}, {40, 0, 50, 10}});
    expect_covers(presented(), {24, 10, 40, 26}, {24, 10, 40, 26}, {{30, 0, 64, 20}});
    saver.present(std::vector<Rect>{{40, 0, 50, 10}});
    EXPECT_TRUE(sent().empty());
    // A hidden window presents nothing.
    windows_[1]->set_visible(false);
    restack();
    sent();
    windows_[1]->present(std::vector<Rect>{{0, 0, 10, 10}});
    EXPECT_TRUE(sent().empty());
}

// The saver redraws its whole block each tick; what reaches the keeper is
// only what differs from what the image held: the old and the new ball.
TEST_F(LinkCompose, ATickSendsOnlyThePixelsThatChanged) {
    struct Case {
        Format format;
        uint32_t ball;
        Rect from, to;
    };
    const Case cases[] = {
        {Format::Direct, kSaver, {10, 10, 18, 18}, {13, 14, 21, 22}},
        {Format::Indexed256, 255, {10, 4, 18, 12}, {12, 34, 20, 42}}, // far apart: two rectangles
    };
    const auto area = [](const std::vector<Rect>& rects) {
        long a = 0;
        for (const Rect& r : rects) a += static_cast<long>(r.width()) * r.height();
        return a;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.top);
        restart();
        make(c.format);
        TopLevel& saver = show({0, 0, 64, 48}, Role::Saver);
        Surface& s = saver.surface();
        const std::vector<Rect> block{{0, 0, 40, 48}};
        // Black over a black image: the keeper still shows its own copy
        // of the desktop, so the first present goes whole.
        s.fill(s.bounds(), 0);
        saver.present(block);
        EXPECT_EQ(presented(), block);
        s.fill(c.from, c.ball);
        saver.present(block);
        expect_covers(presented(), c.from, c.from);

        s.fill(block[0], 0);
        s.fill(c.to, c.ball);
        saver.present(block);
        const std::vector<Rect> got = presented();
        expect_covers(got, c.from.unite(c.to), c.from);
        expect_covers(got, c.from.unite(c.to), c.to);
        const Rect both = c.from.intersect(c.to);
        const long floor =
            2L * c.from.width() * c.from.height() - static_cast<long>(both.width()) * both.height();
        EXPECT_LE(area(got) * 4, floor * 5);
        // The old ball's corner, outside the new one, is black again.
        expect({{{c.from.left, c.from.top}, 0u},
                {{c.to.left, c.to.top}, c.format == Format::Direct ? c.ball : 0x00FFFFFFu}});

        // The same block again: nothing changed, nothing goes.
        saver.present(block);
        EXPECT_TRUE(sent().empty());
    }
}

TEST_F(LinkCompose, ANewWindowStartsWithTheDesktopInTheDisplaysColours) {
    // In 16 colours the desktop's colours become their nearest standard
    // ones; the snapshot, smaller than the screen, leaves black beyond it.
    make_images({64, 48}, {0, 0});
    ASSERT_TRUE(snapshot_.create(32, 8));
    snapshot_.mark_removed();
    const auto& standard = standard_colors();
    for (int x = 0; x < 32; ++x) snapshot_.row(0)[x] = word(standard[static_cast<size_t>(x % 16)]);
    for (int y = 1; y < 8; ++y)
        for (int x = 0; x < 32; ++x) snapshot_.row(y)[x] = 0x00FE0101u; // nearly red
    ASSERT_TRUE(link::send_screen(keeper_, screen_message()));
    colors_.configure(Format::Planar16);
    std::string error;
    backend_ = make_link_backend(program_, options_, colors_, error);
    program_ = -1;
    ASSERT_TRUE(backend_) << error;

    TopLevel& w = show({-4, 0, 60, 20}, Role::Popup);
    const Surface& s = w.surface();
    for (int x = 4; x < 36; ++x) EXPECT_EQ(s.get(x, 0), static_cast<uint32_t>((x - 4) % 16)) << x;
    EXPECT_EQ(s.get(10, 3), colors_.nearest({0xFF, 0, 0}));
    EXPECT_EQ(colors_.rgb_of(s.get(10, 3)), (Rgb{0xFF, 0, 0}));
    EXPECT_EQ(s.get(40, 3), 0u); // beyond the snapshot
    EXPECT_EQ(s.get(10, 12), 0u);
    EXPECT_EQ(s.get(0, 0), 0u); // off the screen
}

// A full-screen window over the desktop alone shows it without a copy in
// its own memory: shown, cleared and drawn into, it composes the same
// pixels as a window that copied the desktop in.
TEST_F(LinkCompose, AFullScreenWindowShowsTheDesktopWithoutCopyingIt) {
    const Size screen{640, 480}; // large enough to keep its rows lazily
    make(Format::Direct, screen, {600, 470});
    TopLevel& saver = show({0, 0, screen.width, screen.height}, Role::Saver);
    Surface& s = saver.surface();
    int in_memory = 0;
    for (int y = 0; y < s.height(); ++y) in_memory += s.row_kind(y) == RowKind::Memory;
    EXPECT_EQ(in_memory, 0);
    saver.present(std::vector<Rect>{s.bounds()});
    const auto on_screen = [&](int x, int y) { return x < 600 && y < 470 ? desktop(x, y) : 0u; };
    for (int y = 0; y < screen.height; y += 5)
        for (int x = 0; x < screen.width; x += 3) ASSERT_EQ(pixel(x, y), on_screen(x, y)) << x << "," << y;
    EXPECT_EQ(presented(), (std::vector<Rect>{s.bounds()}));

    // Black over its lower half, a block drawn across the middle: what
    // changed goes, and the rest still shows the desktop.
    s.fill({0, 240, screen.width, screen.height}, 0);
    s.fill({100, 200, 300, 260}, kSaver);
    saver.present(std::vector<Rect>{s.bounds()});
    for (int y = 0; y < screen.height; y += 5)
        for (int x = 0; x < screen.width; x += 3) {
            const bool block = x >= 100 && x < 300 && y >= 200 && y < 260;
            const uint32_t expected = block ? kSaver : y >= 240 ? 0u : on_screen(x, y);
            ASSERT_EQ(pixel(x, y), expected) << x << "," << y;
        }
    expect_covers(presented(), s.bounds(), {0, 240, 600, 470});
    EXPECT_EQ(s.row_kind(100), RowKind::Backdrop) << "a row nobody drew";
}

// Where the keeper shows the snapshot, the image holds nothing until a row
// of it is written: what shows the desktop already is neither written nor
// sent, a row written in part takes the desktop first, a row black whole is
// sent as black and left unwritten.
TEST_F(LinkCompose, OverTheSnapshotOnlyWhatDiffersIsWrittenAndSent) {
    shows_snapshot_ = 1;
    const Size screen{640, 480};
    make(Format::Direct, screen, {600, 470});
    TopLevel& saver = show({0, 0, screen.width, screen.height}, Role::Saver);
    Surface& s = saver.surface();
    const auto desktop_at = [](int x, int y) { return x < 600 && y < 470 ? desktop(x, y) : 0u; };
    saver.present(std::vector<Rect>{s.bounds()});
    EXPECT_TRUE(sent().empty()) << "the screen shows the desktop already";
    EXPECT_EQ(pixel(7, 9), 0u) << "and the image need not";

    s.fill({100, 200, 292, 260}, kSaver);   // a block
    s.fill({0, 300, screen.width, 310}, 0); // black rows, whole
    saver.present(std::vector<Rect>{{100, 200, 292, 260}, {0, 300, screen.width, 310}});
    const std::vector<link::Message> messages = sent();
    ASSERT_EQ(messages.size(), 1u);
    const link::PresentMessage& p = messages[0].present;
    ASSERT_EQ(p.count, 2u);
    EXPECT_EQ((Rect{p.rects[0][0], p.rects[0][1], p.rects[0][2], p.rects[0][3]}), (Rect{100, 200, 292, 260}));
    EXPECT_EQ((Rect{p.rects[1][0], p.rects[1][1], p.rects[1][2], p.rects[1][3]}),
              (Rect{0, 300, screen.width, 310}));
    EXPECT_EQ(p.black, 2u) << "the black rows are named black, for the keeper to fill";
    for (int x = 0; x < screen.width; x += 3) {
        ASSERT_EQ(pixel(x, 230), x >= 100 && x < 292 ? kSaver : desktop_at(x, 230)) << x;
        ASSERT_EQ(pixel(x, 305), 0u) << x;
    }
    EXPECT_EQ(pixel(7, 9), 0u) << "rows not drawn stay out of the image";

    // The block moves down: over rows the image holds now, only the spans
    // that differ from them go.
    sent();
    s.fill({100, 210, 292, 270}, kSaver);
    for (int y = 200; y < 210; ++y)
        for (int x = 100; x < 292; ++x) s.set(x, y, desktop_at(x, y));
    saver.present(std::vector<Rect>{{100, 200, 292, 270}});
    expect_covers(presented(), {100, 200, 292, 270}, {100, 260, 292, 270});
    for (int x = 100; x < 292; x += 3) {
        ASSERT_EQ(pixel(x, 205), desktop_at(x, 205)) << x;
        ASSERT_EQ(pixel(x, 265), kSaver) << x;
    }
}

TEST_F(LinkCompose, StoredValuesShowInTheirColoursAndAPaletteChangeWithTheNextPresent) {
    struct Case {
        Format format;
        uint32_t value;
        Rgb shows;
        bool set_entry; // a palette slot: the program sets its colour first
    };
    const Case cases[] = {
        {Format::Planar16, 12, standard_colors()[12], false},
        {Format::Indexed256, 255, {255, 255, 255}, false},
        {Format::Indexed256, kFirstPaletteSlot + 3, {1, 2, 3}, true},
    };
    const Rgb moved{200, 100, 50};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        restart();
        make(c.format);
        if (c.set_entry) colors_.set_system_entry(static_cast<int>(c.value), c.shows);
        TopLevel& saver = show({0, 0, 64, 48}, Role::Saver);
        saver.surface().fill(saver.surface().bounds(), c.value);
        saver.present(std::vector<Rect>{saver.surface().bounds()});
        expect({{{0, 0}, word(c.shows)}, {{63, 47}, word(c.shows)}});
        if (!c.set_entry) continue;

        // The palette moves: the block presented next shows it, as a
        // server's true-colour window shows it.
        sent();
        colors_.set_system_entry(static_cast<int>(c.value), moved);
        saver.present(std::vector<Rect>{{8, 8, 16, 16}});
        EXPECT_EQ(presented(), (std::vector<Rect>{{8, 8, 16, 16}}));
        expect({{{8, 8}, word(moved)}, {{15, 15}, word(moved)}});
        // What the platform uncovers is composed in the palette of now.
        TopLevel& prompt = show({30, 30, 40, 40});
        prompt.set_visible(false);
        restack();
        expect({{{35, 35}, word(moved)}});
    }
}
