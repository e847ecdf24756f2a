// What the test compositor saw and sent, as plain data the test reads: the
// ordered log, the broken rules, the session lock's state and what each
// output shows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin::test::wl {

// A committed buffer's pixels, 0xAARRGGBB as wl_shm keeps them.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    // Black whatever the alpha byte holds: the colour is what shows.
    int coloured_pixels() const {
        return static_cast<int>(
            std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xffffff) != 0; }));
    }
};

struct OutputRecord {
    int width = 0; // the mode, in device pixels
    int height = 0;
    int scale = 1;
    bool removed = false;
    bool has_lock_surface = false; // a live one
    int lock_commits = 0;
    int undamaged_commits = 0; // a commit that names no changed pixel
    int partial_commits = 0;   // one that names less than half of them
    Image shown;               // the lock surface's last committed buffer
};

struct LockRecord {
    int locks_requested = 0;
    bool locked_sent = false;
    bool finished_sent = false;
    // The compositor's view: on from `locked` until the client unlocks or
    // the compositor ends the lock with `finished`.
    bool session_locked = false;
    bool unlocked_by_client = false;
    bool client_gone_while_locked = false;
    // Set by the test as it sends the last key of the right password.
    bool unlock_allowed = false;
};

struct Record {
    // Requests ("lock", "get_lock_surface output=0") and events sent
    // ("-> configure output=0 serial=3 640x480"), in order.
    std::vector<std::string> log;
    // Every request of every client as it came, "wl_surface@12.commit": the
    // raw order, beside the log's account of it.
    std::vector<std::string> requests;
    // Each rule the client broke, said in words.
    std::vector<std::string> violations;
    LockRecord lock;
    std::vector<OutputRecord> outputs;
    int clients = 0;   // connected now
    int keyboards = 0; // wl_keyboard objects made
    int pointers = 0;
    bool cursor_hidden = false; // the last set_cursor had no surface

    // Lines that are words, or start with them and a space: "lock" is not
    // "lock.destroy".
    static bool starts(const std::string& line, std::string_view words) {
        return line.compare(0, words.size(), words) == 0 &&
               (line.size() == words.size() || line[words.size()] == ' ');
    }
    int count(std::string_view words) const {
        return static_cast<int>(std::count_if(log.begin(), log.end(),
                                              [&](const std::string& line) { return starts(line, words); }));
    }
    // The position of the first such line, or -1.
    int first(std::string_view words) const {
        for (size_t i = 0; i < log.size(); ++i)
            if (starts(log[i], words)) return static_cast<int>(i);
        return -1;
    }
    std::string joined_log() const {
        std::string out;
        for (const auto& line : log) out += line + "\n";
        return out;
    }
};

} // namespace pelorin::test::wl
