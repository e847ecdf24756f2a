// A small session-lock client on libwayland-client, run from the test's own
// thread, that does each step when told: the fixture's tests make it keep or
// break the protocol's rules and see what the compositor makes of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pelorin::test::wl {

struct ClientOutput {
    uint32_t name = 0; // the registry's
    int width = 0;     // the mode
    int height = 0;
    int scale = 1;
};

struct ClientLockSurface {
    int output = -1;
    uint32_t serial = 0; // the last configure's
    int width = 0;
    int height = 0;
    int configures = 0;
};

struct ClientKey {
    uint32_t keysym;
    bool pressed;
};

class LockClient {
public:
    explicit LockClient(const std::string& socket_path);
    ~LockClient();
    LockClient(const LockClient&) = delete;
    LockClient& operator=(const LockClient&) = delete;

    bool connected() const;
    // A round trip: false once the compositor has ended the connection.
    bool sync();
    // The protocol error the compositor sent, or 0.
    uint32_t protocol_error() const;

    const std::vector<ClientOutput>& outputs() const;
    void lock();
    bool locked() const;
    bool finished() const;
    // A new surface made a lock surface of the output; returns its index.
    int lock_surface(int output);
    const ClientLockSurface& surface(int index) const;
    void ack(int index);
    // A buffer of width x height (0: the configured size times scale) in
    // one colour, attached, damaged whole and committed.
    void draw(int index, uint32_t xrgb, int width = 0, int height = 0, int scale = 1);
    // The same at the configured size, with only width x height at the
    // buffer's origin damaged (none at all for 0 x 0).
    void draw_damaged(int index, uint32_t xrgb, int width, int height);
    void commit_without_buffer(int index);
    void unlock();
    void destroy_lock();
    // Ends the connection at once, with no request more.
    void disconnect();

    // The seat: what the keyboard and pointer heard.
    bool has_keymap() const;
    const std::vector<ClientKey>& keys() const;
    int keyboard_focus() const; // the lock surface's index, or -1
    int pointer_focus() const;
    double pointer_x() const;
    double pointer_y() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace pelorin::test::wl
