// The real program run against the test compositor: a protected saver with
// the password "abc" locking two outputs, and the conditions its tests wait
// for.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "tests/wayland_unit/saver_run.h"
#include "tests/wayland_unit/server/lock_server.h"

namespace pelorin::test::wl {

using namespace std::chrono_literals;

inline ServerOptions two_outputs() {
    ServerOptions o;
    o.outputs = {{640, 480, 1}, {800, 600, 1}};
    return o;
}

inline bool locked(const Record& r) { return r.lock.locked_sent && r.lock.session_locked; }

// Every output that is there shows something other than black.
inline bool drawn(const Record& r) {
    for (const auto& o : r.outputs)
        if (!o.removed && o.shown.coloured_pixels() == 0) return false;
    return true;
}

// The prompt's white face covers a good part of an output; over the black
// background only the ball's highlight is white otherwise.
inline bool prompt_shown(const Record& r) {
    for (const auto& o : r.outputs) {
        const auto white = std::count_if(o.shown.pixels.begin(), o.shown.pixels.end(),
                                         [](uint32_t p) { return (p & 0xffffff) == 0xffffff; });
        if (white > 20000) return true;
    }
    return false;
}

struct KeeperLock : ::testing::Test {
    std::unique_ptr<LockServer> server;
    std::unique_ptr<SaverRun> saver;

    void start(ServerOptions options = two_outputs()) {
        server = std::make_unique<LockServer>(std::move(options));
        ASSERT_EQ(server->error(), "");
        saver = std::make_unique<SaverRun>(*server);
        ASSERT_TRUE(saver->started());
    }
    void start_locked(ServerOptions options = two_outputs()) {
        ASSERT_NO_FATAL_FAILURE(start(std::move(options)));
        // A keeper that ends fails the test at once, not at the timeout.
        SaverRun& run = *saver;
        server->wait_for([&](const Record& r) { return locked(r) || !run.running(); }, 15s);
        ASSERT_TRUE(locked(server->record())) << trace();
        // The ball shows once the programs run: input before is nobody's.
        ASSERT_TRUE(server->wait_for(drawn, 10s)) << trace();
    }
    std::string trace() const {
        return server->record().joined_log() + "--- standard error:\n" + saver->stderr_text();
    }
    // A key to bring the prompt up, then text and Return; the test marks the
    // unlock allowed just before the last key of the right password.
    void type_password(std::string_view text, bool right) {
        server->type("x");
        server->wait_for(prompt_shown, 10s);
        server->type(text);
        if (right) server->allow_unlock();
        server->type("\n");
    }
    void expect_no_violation() const {
        const Record r = server->record();
        EXPECT_TRUE(r.violations.empty()) << trace();
    }
};

} // namespace pelorin::test::wl
