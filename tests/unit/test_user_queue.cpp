// The message queue's order, timers, and the virtual clock's ticks.
#include <cstdio>
#include <vector>

#include "platform/user/window.h"
#include "tests/support/platform_fixture.h"

namespace {

// Drives the message queue on a headless platform whose clock follows a script, and checks the
// order of delivery, late timers, and what destroying a window leaves behind. Window procedures
// record what reaches them, either in this shared list, which a test must clear before it counts,
// or as lines on standard error for the death test.
std::vector<UINT> g_seen;

LRESULT RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER || m == WM_KEYDOWN || m == WM_PAINT || m == WM_TIMER || m == WM_CHAR)
        g_seen.push_back(m);
    return DefWindowProc(h, m, w, l);
}

int g_ticks = 0;

LRESULT CountingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_TIMER) std::fprintf(stderr, "tick %d\n", ++g_ticks);
    return DefWindowProc(h, m, w, l);
}

HWND make_window(WNDPROC proc, const char* cls) {
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = cls;
    RegisterClass(&wc);
    return CreateWindowEx(0, cls, "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 1, nullptr);
}

void key_down(char c) {
    pelorin::backend::RawEvent e;
    e.kind = pelorin::backend::RawEvent::Kind::KeyDown;
    // Takes lower-case letters, whose virtual key is the capital: 'a' gives 'A'.
    e.key.vk = static_cast<uint16_t>(c - 'a' + 'A');
    e.key.text[0] = c;
    pelorin::user::handle_raw_event(e);
}

class Queue : public pelorin::testing::HeadlessPlatform {};

TEST_F(Queue, PostedThenInputThenPaintThenTimers) {
    start(pelorin::Format::Direct, {640, 480}, "wait 20\n");
    HWND h = make_window(RecordingProc, "QueueOrder");
    ASSERT_TRUE(h);
    SetTimer(h, 1, 10, nullptr);
    g_seen.clear();
    // The key goes in before the post, yet WM_USER is expected first: the kind of message decides,
    // not the time of arrival.
    key_down('a');
    PostMessage(h, WM_USER, 0, 0);
    MSG m;
    while (g_seen.size() < 5 && GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    // The character that the key typed is posted, so it comes before the paint.
    EXPECT_EQ(g_seen, (std::vector<UINT>{WM_USER, WM_KEYDOWN, WM_CHAR, WM_PAINT, WM_TIMER}));
}

TEST_F(Queue, ALateTimerGivesOneTickAndIsNotMadeUp) {
    start();
    HWND h = make_window(RecordingProc, "QueueLate");
    ASSERT_TRUE(h);
    uint64_t t0 = pelorin::current_backend()->now_ms();
    SetTimer(h, 7, 50, nullptr);
    MSG m;
    EXPECT_FALSE(pelorin::user::take_due_timer(m, t0 + 49));
    // Twenty periods of 50 have gone by, but one tick is given and the next falls due 50 after
    // this time.
    ASSERT_TRUE(pelorin::user::take_due_timer(m, t0 + 1000));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 7);
    EXPECT_FALSE(pelorin::user::take_due_timer(m, t0 + 1000));
    EXPECT_EQ(pelorin::user::next_timer_due(), t0 + 1050);
    EXPECT_TRUE(KillTimer(h, 7));
    EXPECT_FALSE(pelorin::user::next_timer_due().has_value());
}

TEST_F(Queue, DestroyingAWindowStopsItsTimersAndDropsItsMessages) {
    start();
    HWND h = make_window(RecordingProc, "QueueDestroy");
    SetTimer(h, 1, 50, nullptr);
    PostMessage(h, WM_USER, 0, 0);
    DestroyWindow(h);
    EXPECT_FALSE(pelorin::user::next_timer_due().has_value());
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, 0, WM_USER, WM_USER, PM_REMOVE));
}

using QueueDeathTest = Queue;

// The loop doesn't end by itself: the process has to exit with 124 when the script runs out. 1000
// / 50 makes 20 ticks, and the pattern allows no digit after "tick 20", so a 21st would fail.
TEST_F(QueueDeathTest, WaitOfOneSecondDeliversTwentyTicks) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            start(pelorin::Format::Direct, {640, 480}, "wait 1000\n");
            HWND h = make_window(CountingProc, "QueueTicks");
            SetTimer(h, 200, 50, nullptr);
            MSG m;
            while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
        },
        ::testing::ExitedWithCode(124), "tick 20\n[^0-9]*$");
}

} // namespace
