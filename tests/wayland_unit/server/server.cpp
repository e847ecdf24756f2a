// The compositor's thread: its event loop, the tasks the test posts to it,
// and the socket in a private runtime directory.
#include "tests/wayland_unit/server/server.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>
#include <time.h>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace pelorin::test::wl {

// Runs a small Wayland compositor on its own thread and lets a test steer and watch it from
// another. Starting builds the display, socket and globals on the caller's thread, then hands them
// to the loop. From then on the test reaches the server through queued tasks, and reads results
// from a record guarded by the same mutex as the queue. Each turn of the loop dispatches requests,
// runs tasks, sends due frame callbacks, flushes events and wakes waiting tests. Stopping joins
// the thread before the wake descriptor and directory go.
uint32_t Server::now_ms() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // 12 s and 345678901 ns give 12345. The cast keeps the low 32 bits, so the value wraps after
    // about 49.7 days, as Wayland timestamps may.
    return static_cast<uint32_t>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

// Takes the mutex through update, so it must not be called from inside an update callback: the
// mutex is not recursive.
void Server::note(std::string line) {
    update([&](Record& r) { r.log.push_back(std::move(line)); });
}

void Server::violation(std::string what) {
    update([&](Record& r) {
        // The log gets its copy first, because the next line moves the text away.
        r.log.push_back("VIOLATION " + what);
        r.violations.push_back(std::move(what));
    });
}

// The server for the client listeners, which get no user data of their own.
struct ClientWatch {
    wl_listener created{};
    Server* server = nullptr;
};

struct LockServer::Impl {
    // Guards the record and the task queue. The Server holds references to this mutex and to the
    // record, so both are declared ahead of it and outlive it.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    Record record;
    std::string error;
    std::string runtime_dir;
    std::string socket_name = "wayland-test";
    std::unique_ptr<Server> server;
    std::vector<std::function<void(Server&)>> tasks; // under mutex
    // An eventfd that the test's thread writes to so that the loop's dispatch returns early.
    int wake_fd = -1;
    wl_event_source* wake_source = nullptr;
    wl_protocol_logger* logger = nullptr;
    // Atomic because the destructor sets it on the test's thread while the loop reads it.
    std::atomic<bool> stopping{false};
    ClientWatch watch;
    std::thread thread;

    bool start(ServerOptions options);
    void run();
    void run_tasks();
    int listen_socket();
};

namespace {

// Only empties the counter; run() runs the tasks after the dispatch. One read clears several
// writes, and without it the descriptor would stay readable and the loop would spin.
int on_wake(int fd, uint32_t, void*) {
    uint64_t n;
    [[maybe_unused]] auto got = read(fd, &n, sizeof n);
    return 0;
}

struct ClientGone {
    wl_listener listener{};
    Server* server;
};

void on_client_destroyed(wl_listener* listener, void*) {
    // The cast works because the listener is the first member of ClientGone.
    auto* gone = reinterpret_cast<ClientGone*>(listener);
    gone->server->update([](Record& r) { --r.clients; });
    gone->server->note("client gone");
    // Takes back the ownership that on_client_created released, and frees the watch once its last
    // use is over.
    std::unique_ptr<ClientGone> owned(gone);
}

void log_request(void* data, wl_protocol_logger_type direction, const wl_protocol_logger_message* message) {
    // The logger is told of events as well; these are left out, so the raw list holds requests
    // alone.
    if (direction != WL_PROTOCOL_LOGGER_REQUEST) return;
    auto& server = *static_cast<Server*>(data);
    std::string line = wl_resource_get_class(message->resource);
    line += "@" + std::to_string(wl_resource_get_id(message->resource)) + "." + message->message->name;
    server.update([&](Record& r) { r.requests.push_back(std::move(line)); });
}

void on_client_created(wl_listener* listener, void* data) {
    auto* watch = reinterpret_cast<ClientWatch*>(listener);
    auto gone = std::make_unique<ClientGone>();
    gone->server = watch->server;
    gone->listener.notify = on_client_destroyed;
    wl_client_add_destroy_listener(static_cast<wl_client*>(data), &gone.release()->listener);
    watch->server->update([](Record& r) { ++r.clients; });
    watch->server->note("client connected");
}

} // namespace

int LockServer::Impl::listen_socket() {
    const std::string path = runtime_dir + "/" + socket_name;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path and its null must fit sun_path. Here it is 22 characters of directory, a slash and
    // 12 of name: 35, or 36 bytes with the null.
    if (path.size() >= sizeof addr.sun_path) return -1;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool LockServer::Impl::start(ServerOptions options) {
    char dir[] = "/tmp/pelorin-wl-XXXXXX";
    // The assignment binds tighter than the comma, so this sets the error and returns false; the
    // later steps fail the same way.
    if (!mkdtemp(dir)) return error = "mkdtemp failed", false;
    // Stored at once, so the destructor removes the directory even if a later step fails.
    runtime_dir = dir;
    chmod(dir, 0700);
    server = std::make_unique<Server>(std::move(options), mutex, record);
    Server& s = *server;
    s.display = wl_display_create();
    if (!s.display) return error = "wl_display_create failed", false;
    s.loop = wl_display_get_event_loop(s.display);
    const int sock = listen_socket();
    // wl_display_add_socket would take its directory from XDG_RUNTIME_DIR, so a socket already
    // listening in the private directory is handed over instead.
    if (sock < 0 || wl_display_add_socket_fd(s.display, sock) != 0) return error = "no socket", false;
    wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    wake_source = wl_event_loop_add_fd(s.loop, wake_fd, WL_EVENT_READABLE, on_wake, nullptr);
    watch.server = &s;
    watch.created.notify = on_client_created;
    // Added before the loop runs, so the first client is counted too.
    wl_display_add_client_created_listener(s.display, &watch.created);
    logger = wl_display_add_protocol_logger(s.display, log_request, &s);
    if (wl_display_init_shm(s.display) != 0) return error = "wl_display_init_shm failed", false;
    if (!add_compositor_global(s)) return error = "no wl_compositor", false;
    for (const auto& spec : s.options.outputs) add_output_global(s, spec);
    if (s.options.offer_xdg_output && !add_xdg_output_global(s)) return error = "no xdg_output", false;
    if (!add_seat_global(s, error)) return false;
    if (s.options.offer_session_lock && !add_session_lock_global(s)) return error = "no session lock", false;
    // Comes last: until here the caller's thread alone touches the display, and afterwards the
    // loop's thread does.
    thread = std::thread([this] { run(); });
    return true;
}

void LockServer::Impl::run_tasks() {
    std::vector<std::function<void(Server&)>> due;
    {
        std::lock_guard guard(mutex);
        // The queue is emptied under the mutex but run without it, because tasks call note and
        // update, which lock it themselves.
        due.swap(tasks);
    }
    for (auto& task : due) task(*server);
}

void LockServer::Impl::run() {
    Server& s = *server;
    // Frame callbacks are done once a refresh, as an output would have them.
    auto last_frames = std::chrono::steady_clock::now();
    while (!stopping) {
        // Waits at most 8 ms, so frame callbacks stay close to their interval even when no client
        // sends anything.
        wl_event_loop_dispatch(s.loop, 8);
        run_tasks();
        const auto now = std::chrono::steady_clock::now();
        if (now - last_frames >= s.options.frame_interval) {
            send_frame_callbacks(s);
            last_frames = now;
        }
        // Sends out the events queued by the requests, tasks and callbacks of this turn.
        wl_display_flush_clients(s.display);
        // Changes to the record do not notify by themselves; waiting tests check their condition
        // again once a turn.
        changed.notify_all();
    }
    // A task queued just before the stop still runs, or its caller would wait forever.
    run_tasks();
    // Clients go first, since destroying their keyboards and pointers runs handlers that edit the
    // seat's lists.
    wl_display_destroy_clients(s.display);
    release_seat(s);
    release_outputs(s);
    // The display frees neither the loop's sources nor its loggers.
    wl_event_source_remove(wake_source);
    wl_protocol_logger_destroy(logger);
    wl_display_destroy(s.display);
    s.display = nullptr;
}

LockServer::LockServer(ServerOptions options) : impl_(std::make_unique<Impl>()) {
    // When start fails, no thread ran to tear the display down, so it is done here. The object
    // stays usable for reading error().
    if (!impl_->start(std::move(options)) && impl_->server && impl_->server->display) {
        if (impl_->wake_source) wl_event_source_remove(impl_->wake_source);
        if (impl_->logger) wl_protocol_logger_destroy(impl_->logger);
        release_seat(*impl_->server);
        wl_display_destroy(impl_->server->display);
        impl_->server->display = nullptr;
    }
}

LockServer::~LockServer() {
    // Set before the wake-up write, so the loop finds it when its dispatch returns.
    impl_->stopping = true;
    if (impl_->wake_fd >= 0) {
        uint64_t one = 1;
        [[maybe_unused]] auto put = write(impl_->wake_fd, &one, sizeof one);
    }
    // The descriptor is closed after the join, as the loop watches it until its end.
    if (impl_->thread.joinable()) impl_->thread.join();
    if (impl_->wake_fd >= 0) close(impl_->wake_fd);
    if (!impl_->runtime_dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(impl_->runtime_dir, ignored);
    }
}

const std::string& LockServer::error() const { return impl_->error; }
const std::string& LockServer::runtime_dir() const { return impl_->runtime_dir; }
const std::string& LockServer::socket_name() const { return impl_->socket_name; }
std::string LockServer::socket_path() const { return impl_->runtime_dir + "/" + impl_->socket_name; }

Record LockServer::record() const {
    std::lock_guard guard(impl_->mutex);
    // Returns a copy made under the mutex, so the test can read it while the compositor goes on.
    return impl_->record;
}

// The condition is tested before any waiting, and the result is its last value, also at the
// timeout. It runs with the mutex held, so it must not call record() on the same server.
bool LockServer::wait_for(const std::function<bool(const Record&)>& pred,
                          std::chrono::milliseconds timeout) const {
    std::unique_lock guard(impl_->mutex);
    return impl_->changed.wait_for(guard, timeout, [&] { return pred(impl_->record); });
}

// Blocks until the task has run on the compositor's thread, and does nothing if that thread was
// not started. A task must not use it itself: the thread would wait for its own queue.
void LockServer::call(std::function<void(Server&)> task) const {
    if (!impl_->thread.joinable()) return;
    std::promise<void> done;
    auto finished = done.get_future();
    {
        std::lock_guard guard(impl_->mutex);
        // Capturing the task and the promise by reference works because this call does not return
        // before the promise is set.
        impl_->tasks.push_back([&](Server& s) {
            task(s);
            done.set_value();
        });
    }
    uint64_t one = 1;
    [[maybe_unused]] auto put = write(impl_->wake_fd, &one, sizeof one);
    finished.wait();
}

} // namespace pelorin::test::wl
