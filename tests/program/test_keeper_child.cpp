// The program as the keeper's child: the test plays the keeper (the parent,
// with its end of the link and the shared images), and the program, with no
// display in its environment and PELORIN_VIDEO saying headless, draws its
// saver into the image and ends as the keeper's link says.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "harness.h"
#include "platform/core/link_protocol.h"
#include "platform/core/shared_image.h"

using pelorin::testing::control_ini;
using pelorin::testing::ProgramRun;
using namespace pelorin;

namespace {

constexpr int kWidth = 320, kHeight = 240;

uint32_t desktop(int x, int y) { return 0x00204060u + static_cast<uint32_t>((x ^ y) & 0x3F); }

class KeeperChild : public ::testing::Test {
protected:
    void SetUp() override {
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv), 0);
        keeper_ = sv[0];
        program_end_ = sv[1];
        ASSERT_TRUE(image_.create(kWidth, kHeight));
        image_.mark_removed();
        ASSERT_TRUE(snapshot_.create(kWidth, kHeight));
        snapshot_.mark_removed();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) snapshot_.row(y)[x] = desktop(x, y);
    }
    void TearDown() override {
        if (program_end_ >= 0) close(program_end_);
        close(keeper_);
    }

    // Starts the program with the link's descriptor, then sends the screen.
    void start(ProgramRun& run, const std::vector<std::string>& args) {
        run.set_env(link::kVariable, link::variable_text(program_end_));
        run.start(args);
        close(program_end_);
        program_end_ = -1;
        link::ScreenMessage m;
        m.serial = 1;
        m.image = image_.layout();
        m.snapshot = snapshot_.layout();
        m.pointer_x = 100;
        m.pointer_y = 100;
        ASSERT_TRUE(link::send_screen(keeper_, m));
    }

    // Reads what the program sends until one message satisfies `until`, the
    // link closes or the time is up. Pings are not sent, so none is answered.
    bool wait_for(const std::function<bool(const link::Message&)>& until, int timeout_ms = 10'000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            link::Message m;
            switch (link::receive_from_program(keeper_, m)) {
            case link::Received::Message:
                if (until(m)) return true;
                continue;
            case link::Received::Gone: return false;
            case link::Received::Nothing: break;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                    .count();
            if (left <= 0) return false;
            pollfd p{keeper_, POLLIN, 0};
            poll(&p, 1, static_cast<int>(left));
        }
    }

    int keeper_ = -1, program_end_ = -1;
    SharedImage image_, snapshot_;
};

bool is_present_of(const link::Message& m, bool whole) {
    if (m.kind != link::Kind::Present) return false;
    for (uint32_t i = 0; i < m.present.count; ++i) {
        const int32_t* r = m.present.rects[i];
        const bool covers = r[0] == 0 && r[1] == 0 && r[2] == kWidth && r[3] == kHeight;
        if (covers == whole) return true;
    }
    return false;
}

TEST_F(KeeperChild, TheSaverDrawsIntoTheImageAndEndsWithReleased) {
    ProgramRun run;
    run.write_file("control.ini", control_ini("ScreenSaver.Pelorin", {"EraseFlag=1", "PWProtected=0"}));
    start(run, {"/s"});

    // The pointer is hidden over the saver from its first frame on.
    bool hidden = false, presented = false, hidden_at_first_frame = false;
    const auto note_cursor = [&](const link::Message& m) {
        hidden |= m.kind == link::Kind::Cursor &&
                  m.small.value == static_cast<uint32_t>(pelorin::backend::PointerShape::Hidden);
        if (m.kind == link::Kind::Present && !presented) hidden_at_first_frame = hidden;
        presented |= m.kind == link::Kind::Present;
    };
    ASSERT_TRUE(wait_for([&](const link::Message& m) {
        note_cursor(m);
        return is_present_of(m, true);
    })) << "no present of the whole screen";
    // A tick: the ball's block alone.
    ASSERT_TRUE(wait_for([&](const link::Message& m) {
        note_cursor(m);
        return is_present_of(m, false);
    }));
    EXPECT_TRUE(hidden_at_first_frame);
    // The kept desktop, pixel for pixel, wherever the ball is not.
    int same = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) same += image_.row(y)[x] == desktop(x, y);
    EXPECT_GT(same, kWidth * kHeight * 3 / 4);

    link::InputMessage key;
    key.input = link::InputKind::KeyDown;
    key.vk = 0x41;
    key.text[0] = 'a';
    ASSERT_TRUE(link::send_input(keeper_, key));
    EXPECT_TRUE(wait_for([](const link::Message& m) { return m.kind == link::Kind::Released; }));
    const auto r = run.wait(10);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

TEST_F(KeeperChild, ALinkThatIsNoneIsSaidAndIgnored) {
    // The program then runs as without a keeper: here headless, its script
    // ending the saver.
    ProgramRun run;
    run.set_script("wait 100\nkey a\nwait 100\n");
    run.set_env(link::kVariable, "7 123 456 320 240");
    const auto r = run.run({"/s"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("PELORIN_KEEPER='7 123 456 320 240' is ignored"), std::string::npos) << r.err;
}

} // namespace
