// The link backend's side of the link: its first screen, the input that
// becomes raw events, pings, a screen that changes size, the requests it
// sends, the signals, and a keeper that goes away or talks nonsense.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>

#include "platform/core/runtime.h"
#include "tests/support/link_fixture.h"

using namespace link_test;

namespace {

using Kind = RawEvent::Kind;

// Builds an input message for the keeper's end to send. At most two bytes of text are copied and
// text[2] is never written here; the nonsense test fills that byte itself to remove the
// terminator.
link::InputMessage input(link::InputKind kind, Point at, uint32_t button = 0, uint16_t vk = 0,
                         const char* text = "", bool shift = false) {
    link::InputMessage m;
    m.input = kind;
    m.x = at.x;
    m.y = at.y;
    m.button = button;
    m.vk = vk;
    m.shift = shift;
    std::memcpy(m.text, text, std::min<size_t>(std::strlen(text), 2));
    return m;
}

// Sends the packet's bytes as they are, without the link's own send functions, so a test can send
// malformed data. A size below the type's own gives a truncated packet.
template <class T>
void send_raw(int fd, const T& packet, size_t size = sizeof(T)) {
    ASSERT_EQ(send(fd, &packet, size, 0), static_cast<ssize_t>(size));
}

// An exit status other than 0, so the test can tell that this function was asked.
int locked_status() { return 1; }

} // namespace

using LinkBackendTest = LinkTest;

TEST_F(LinkBackendTest, TheFirstScreenGivesTheSizeTheResolutionAndThePointer) {
    // The pointer and resolution describe the first screen, so they are set before the backend is
    // made from it.
    first_pointer_ = {12, 34};
    // The resolution travels in thousandths: 120'000 reads as 120.0 dots per inch, and 0 means
    // unknown, which the backend reports as no value.
    first_dpi_milli_ = 120'000;
    Backend& b = make(Format::Direct, {200, 100});
    EXPECT_EQ(b.screen_size(), (Size{200, 100}));
    EXPECT_EQ(b.dots_per_inch(), 120.0);
    EXPECT_EQ(b.cursor_pos(), (Point{12, 34}));

    restart();
    first_dpi_milli_ = 0;
    Backend& unknown = make(Format::Direct);
    EXPECT_EQ(unknown.dots_per_inch(), std::nullopt);
}

TEST_F(LinkBackendTest, NoBackendWithoutAUsableFirstScreen) {
    colors_.configure(Format::Direct);
    std::string error;
    close(keeper_);
    keeper_ = -1;
    EXPECT_FALSE(make_link_backend(program_, options_, colors_, error));
    // The tests treat the program's end as handed over once make_link_backend is called, even when
    // it fails, and forget the descriptor here.
    program_ = -1;
    EXPECT_NE(error.find("closed the link"), std::string::npos) << error;

    restart();
    make_images({64, 48}, {0, 0});
    // The message is built before the image is detached, so it names a segment that is gone by the
    // time the backend tries to attach it.
    link::ScreenMessage m = screen_message();
    image_.detach(); // marked removed: the segment is gone with its last user
    ASSERT_TRUE(link::send_screen(keeper_, m));
    EXPECT_FALSE(make_link_backend(program_, options_, colors_, error));
    program_ = -1;
    EXPECT_NE(error.find("cannot be attached"), std::string::npos) << error;

    // A screen said to show a snapshot that it does not name, or a flag of
    // no meaning, is nonsense: the keeper counts as gone.
    for (const uint32_t shows : {1u, 2u}) {
        restart();
        // For 1 the snapshot is left out, so the claim to show it is false; for 2 a proper
        // snapshot exists, so only the flag's value can be the reason for refusal.
        make_images({64, 48}, shows == 1 ? Size{0, 0} : Size{64, 48});
        link::ScreenMessage bad = screen_message();
        bad.shows_snapshot = shows;
        ASSERT_TRUE(link::send_screen(keeper_, bad));
        EXPECT_FALSE(make_link_backend(program_, options_, colors_, error)) << shows;
        program_ = -1;
        EXPECT_NE(error.find("closed the link"), std::string::npos) << error;
    }
}

TEST_F(LinkBackendTest, InputBecomesRawEventsAndMovesThePointer) {
    Backend& b = make(Format::Direct);
    struct Case {
        link::InputMessage in;
        Kind kind;
        Button button;
        uint16_t vk;
        const char* text;
    };
    // Button numbers on the link are 0 for left, 1 for right and 2 for middle. Rows that are not
    // button events carry Left only as a filler, and the loop below does not compare it.
    const Case cases[] = {
        {input(link::InputKind::KeyDown, {1, 2}, 0, 0x41, "A", true), Kind::KeyDown, Button::Left, 0x41, "A"},
        {input(link::InputKind::KeyUp, {1, 2}, 0, 0x41), Kind::KeyUp, Button::Left, 0x41, ""},
        {input(link::InputKind::KeyDown, {1, 2}, 0, 0xE5, "\x82\xa0"), Kind::KeyDown, Button::Left, 0xE5,
         "\x82\xa0"},
        {input(link::InputKind::Motion, {40, 30}), Kind::Motion, Button::Left, 0, ""},
        {input(link::InputKind::ButtonDown, {41, 31}, 1), Kind::ButtonDown, Button::Right, 0, ""},
        {input(link::InputKind::ButtonUp, {42, 32}, 2), Kind::ButtonUp, Button::Middle, 0, ""},
    };
    // All messages are sent before the first is read, so the backend must keep their order and
    // hand out one event per call.
    for (const Case& c : cases) ASSERT_TRUE(link::send_input(keeper_, c.in));
    for (const Case& c : cases) {
        RawEvent e;
        // The deadline is a point on the backend's own clock, not a duration, hence now_ms() plus
        // the wait.
        ASSERT_TRUE(b.next_event(b.now_ms() + 1000, e));
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.pos, (Point{c.in.x, c.in.y}));
        if (c.kind == Kind::ButtonDown || c.kind == Kind::ButtonUp) {
            EXPECT_EQ(e.button, c.button);
        }
        EXPECT_EQ(e.key.vk, c.vk);
        EXPECT_STREQ(e.key.text, c.text);
        EXPECT_EQ(e.key.shift, c.in.shift != 0);
    }
    // The pointer follows the position in the last message, without any warp by the program.
    EXPECT_EQ(b.cursor_pos(), (Point{42, 32}));
    RawEvent e;
    // Nothing is left over: each message gave exactly one event, and an empty queue makes the call
    // return false at its deadline.
    EXPECT_FALSE(b.next_event(b.now_ms() + 20, e));
}

TEST_F(LinkBackendTest, APingIsAnsweredWhileTheProgramWaits) {
    Backend& b = make(Format::Direct);
    ASSERT_TRUE(link::send_ping(keeper_, 77));
    RawEvent e;
    // A ping is no event for the program, so the wait runs out and returns false; the answer,
    // carrying the same value 77, is sent from within that wait.
    EXPECT_FALSE(b.next_event(b.now_ms() + 50, e));
    const auto got = sent();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, link::Kind::Pong);
    EXPECT_EQ(got[0].small.value, 77u);
}

TEST_F(LinkBackendTest, ALargerScreenIsAttachedRecomposedAndReported) {
    Backend& b = make(Format::Direct);
    TopLevel& saver = show({0, 0, 64, 48}, Role::Saver);
    saver.surface().fill(saver.surface().bounds(), 0x00123456u);
    saver.present(std::vector<Rect>{saver.surface().bounds()});
    // Drains the messages sent so far, so that presented() below sees only what the new screen
    // causes.
    sent();

    // Keeps the first image alive under another name while make_images puts the larger one in
    // image_.
    SharedImage old = std::move(image_);
    // The new screen comes without a snapshot of its own, so the area outside the old 64x48 has no
    // desktop to show.
    make_images({80, 60}, {0, 0});
    ASSERT_TRUE(link::send_screen(keeper_, screen_message({70, 50})));
    RawEvent e;
    ASSERT_TRUE(b.next_event(b.now_ms() + 1000, e));
    EXPECT_EQ(e.kind, Kind::ScreenResized);
    EXPECT_EQ(e.size, (Size{80, 60}));
    EXPECT_EQ(b.screen_size(), (Size{80, 60}));
    EXPECT_EQ(b.cursor_pos(), (Point{70, 50}));
    // The whole new screen is presented although the program has not called present again: the
    // backend recomposes it while handling the message.
    EXPECT_EQ(presented(), (std::vector<Rect>{{0, 0, 80, 60}}));
    // The keeper may let the first image go now.
    EXPECT_EQ(taken_, (std::vector<uint32_t>{1, 2}));
    // The snapshot stays the one of the first screen; beyond it, black.
    expect({{{0, 0}, 0x00123456u}, {{63, 47}, 0x00123456u}, {{64, 10}, 0u}, {{79, 59}, 0u}});

    // The saver grows with the screen, as the platform moves it.
    saver.move({0, 0, 80, 60});
    // The last pixel of the old 64x48 surface keeps its colour, so growing a window preserves what
    // was drawn in it.
    EXPECT_EQ(saver.surface().get(63, 47), 0x00123456u);
}

// As the Wayland keeper gives them: the screen and the desktop as memory
// files that come with the Screen message, a new pair with each new size.
TEST_F(LinkBackendTest, MemoryFilesServeAsTheScreenAndTheDesktop) {
    memory_ = SharedImage::Memory::File;
    Backend& b = make(Format::Direct);
    TopLevel& saver = show({0, 0, 64, 48}, Role::Saver);
    EXPECT_EQ(saver.surface().get(5, 7), desktop(5, 7));
    saver.surface().fill({0, 0, 8, 8}, 0x00123456u);
    saver.present(std::vector<Rect>{{0, 0, 8, 8}});
    EXPECT_EQ(presented(), (std::vector<Rect>{{0, 0, 8, 8}}));
    expect({{{7, 7}, 0x00123456u}});

    SharedImage old = std::move(image_);
    // Unlike in the test before, a new snapshot comes with the new size, so (70, 50), outside the
    // saver, shows the desktop and not black.
    make_images({80, 60}, {80, 60});
    ASSERT_TRUE(send_screen(screen_message()));
    RawEvent e;
    ASSERT_TRUE(b.next_event(b.now_ms() + 1000, e));
    EXPECT_EQ(e.kind, Kind::ScreenResized);
    expect({{{7, 7}, 0x00123456u}, {{70, 50}, desktop(70, 50)}});
}

TEST_F(LinkBackendTest, RequestsReachTheKeeperTheCursorOnlyWhenItChanges) {
    Backend& b = make(Format::Direct);
    b.set_cursor(PointerShape::Hidden);
    // Repeating the current shape sends nothing: three calls to set_cursor give two Cursor
    // messages.
    b.set_cursor(PointerShape::Hidden);
    b.set_cursor(PointerShape::IBeam);
    // The target is clamped to the 64x48 screen: x 100 becomes 63 and y -5 becomes 0. Both the
    // backend's own position and the Warp message carry the clamped point.
    b.warp_cursor({100, -5});
    EXPECT_EQ(b.cursor_pos(), (Point{63, 0}));
    b.beep();
    std::string why;
    // The two calls together send a single message, Released, which makes five in all with two
    // Cursor, one Warp and one Beep.
    EXPECT_EQ(b.hold_input(true, why), InputHold::Held);
    EXPECT_EQ(b.hold_input(false, why), InputHold::Refused);
    const auto got = sent();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].kind, link::Kind::Cursor);
    EXPECT_EQ(got[0].small.value, static_cast<uint32_t>(PointerShape::Hidden));
    EXPECT_EQ(got[1].kind, link::Kind::Cursor);
    EXPECT_EQ(got[1].small.value, static_cast<uint32_t>(PointerShape::IBeam));
    EXPECT_EQ(got[2].kind, link::Kind::Warp);
    EXPECT_EQ((Point{got[2].small.x, got[2].small.y}), (Point{63, 0}));
    EXPECT_EQ(got[3].kind, link::Kind::Beep);
    EXPECT_EQ(got[4].kind, link::Kind::Released);
}

TEST_F(LinkBackendTest, SignalsBecomeTerminateEvents) {
    Backend& b = make(Format::Direct);
    const std::pair<int, Ending> cases[] = {
        {SIGTERM, Ending::Close}, {SIGINT, Ending::Interrupt}, {SIGHUP, Ending::Hangup}};
    for (const auto& [signal, ending] : cases) {
        // The signal arrives before anyone waits, so it must be remembered until next_event. The
        // backend has to exist first, because by default these signals would end the test process.
        raise(signal);
        RawEvent e;
        ASSERT_TRUE(b.next_event(b.now_ms() + 1000, e)) << signal;
        EXPECT_EQ(e.kind, Kind::Terminate);
        EXPECT_EQ(e.ending, ending);
    }
}

TEST_F(LinkBackendTest, AKeeperThatGoesEndsTheProgramWithTheLockStatus) {
    Backend& b = make(Format::Direct);
    close(keeper_);
    keeper_ = -1;
    RawEvent e;
    // The statement runs in a child process, so the status function set there does not reach the
    // test itself, and the second check can use the same backend. Without a deadline, the wait can
    // end only through the lost link.
    EXPECT_EXIT(
        {
            set_display_lost_status(locked_status);
            b.next_event(std::nullopt, e);
        },
        testing::ExitedWithCode(1), "the keeper is gone; ending");
    // With no status function set, the program ends with 0.
    EXPECT_EXIT(
        {
            set_display_lost_status(nullptr);
            b.next_event(std::nullopt, e);
        },
        testing::ExitedWithCode(0), "the keeper is gone; ending");
}

TEST_F(LinkBackendTest, AKeeperThatTalksNonsenseCountsAsGone) {
    // Present and Cursor are messages that the backend sends to the keeper; coming from the keeper
    // they make no sense, however well formed.
    link::PresentMessage present;
    present.count = 1;
    link::SmallMessage cursor;
    cursor.kind = link::Kind::Cursor;
    // Only buttons 0 to 2 have a meaning, so 7 cannot be turned into an event.
    const link::InputMessage bad_button = input(link::InputKind::ButtonDown, {1, 1}, 7);
    link::InputMessage unterminated = input(link::InputKind::KeyDown, {1, 1}, 0, 0x41, "AB");
    // "AB" fills the first two bytes and 'C' the third, so the text has no terminator left.
    unterminated.text[2] = 'C';
    link::InputMessage bad_kind = input(link::InputKind::Motion, {1, 1});
    bad_kind.input = static_cast<link::InputKind>(9);
    // Each entry is a function rather than a finished packet, so that the screen message is built
    // after restart() and describes the images of the current link.
    const std::function<void(int)> packets[] = {
        [](int fd) { send_raw(fd, "abc", 3); },
        [&](int fd) { send_raw(fd, present); },
        [&](int fd) { send_raw(fd, cursor); },
        [&](int fd) { send_raw(fd, bad_button); },
        [&](int fd) { send_raw(fd, unterminated); },
        [&](int fd) { send_raw(fd, bad_kind); },
        [&](int fd) { send_raw(fd, bad_button, sizeof bad_button - 1); },
        [&](int fd) {
            // A screen image that does not exist.
            link::ScreenMessage m = screen_message();
            // Only the image's id is changed, so nothing else in the message can cause the
            // failure.
            m.image.id = 0x7FFFFFF0;
            send_raw(fd, m);
        },
    };
    int i = 0;
    for (const auto& send_packet : packets) {
        SCOPED_TRACE(i++);
        // Every packet gets a fresh link and backend, so nothing left from the previous one can
        // decide the result.
        restart();
        Backend& b = make(Format::Direct);
        // The packet is sent before the child process starts and waits in the socket until
        // next_event reads it there.
        send_packet(keeper_);
        RawEvent e;
        // Nonsense must end the program with the same message as a closed link, and with status 0,
        // as no status function is set.
        EXPECT_EXIT(
            {
                set_display_lost_status(nullptr);
                b.next_event(std::nullopt, e);
            },
            testing::ExitedWithCode(0), "the keeper is gone; ending");
    }
}
