// The signal pipe gives back the handling it found, and leaves alone what
// the process set while it lived: an ending program ignores a late SIGTERM.
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

#include "platform/core/signal_pipe.h"

namespace {

using pelorin::SignalPipe;

void (*handler_of(int s))(int) {
    struct sigaction now {};
    sigaction(s, nullptr, &now);
    return now.sa_handler;
}

TEST(SignalPipe, GoingItRestoresWhatItFoundUnlessTheProcessChangedIt) {
    std::signal(SIGUSR1, SIG_IGN);
    std::signal(SIGUSR2, SIG_DFL);
    {
        std::optional<SignalPipe> pipe;
        pipe.emplace(std::initializer_list<int>{SIGUSR1, SIGUSR2});
        ASSERT_TRUE(pipe->ok());
        raise(SIGUSR1);
        const auto taken = pipe->take();
        ASSERT_EQ(taken.count, 1u);
        EXPECT_EQ(taken.signals[0], SIGUSR1);
        pipe.reset();
        EXPECT_EQ(handler_of(SIGUSR1), SIG_IGN);
        EXPECT_EQ(handler_of(SIGUSR2), SIG_DFL);
    }
    {
        SignalPipe pipe{SIGUSR2};
        std::signal(SIGUSR2, SIG_IGN); // the program's end: from now on ignored
    }
    EXPECT_EQ(handler_of(SIGUSR2), SIG_IGN);
    std::signal(SIGUSR1, SIG_DFL);
    std::signal(SIGUSR2, SIG_DFL);
}

} // namespace
