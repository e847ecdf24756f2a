#include "platform/user/lock.h"

#include <cstdio>
#include <string>

#include "platform/core/runtime.h"
#include "platform/gdi/display.h"
#include "platform/user/window.h"

namespace pelorin::user::lock {
namespace {

HWND g_saver = 0;
backend::InputHold g_hold = backend::InputHold::Refused;
bool g_failed = false;

// Reads the stored password once, so that a control.ini that later cannot
// be read still gives it (the profile service answers with what it read
// last), and the lock does not open to an empty entry.
void read_stored_password() {
    const std::string section = program_string(ProgramString::PasswordSection);
    const std::string key = program_string(ProgramString::PasswordKey);
    const std::string file = program_string(ProgramString::ProfileFile);
    char stored[21];
    GetPrivateProfileString(section.c_str(), key.c_str(), "", stored, sizeof stored, file.c_str());
    volatile char* wipe = stored;
    for (size_t i = 0; i < sizeof stored; ++i) wipe[i] = 0;
}

bool covers_screen(const Rect& r) {
    const Size s = gdi::display().size();
    return r.left <= 0 && r.top <= 0 && r.right >= s.width && r.bottom >= s.height;
}

bool holds_for_itself(backend::InputHold h) {
    return h == backend::InputHold::Held || h == backend::InputHold::XOnly;
}

// A locked saver that loses its display has lost its lock.
int status_when_display_lost() {
    if (!saver_locks()) return 0;
    std::fprintf(stderr, "pelorin.scr: the password-protected saver lost its hold of the screen\n");
    return 1;
}

void refuse(const char* why) {
    g_failed = true;
    std::fprintf(stderr, "pelorin.scr: the password-protected saver does not start: %s\n", why);
}

} // namespace

backend::Role role_for(const Window& w) {
    if ((w.style & WS_POPUP) && (w.exstyle & WS_EX_TOPMOST) && covers_screen(w.rect))
        return backend::Role::Saver;
    return find(g_saver) ? backend::Role::OverSaver : backend::Role::Popup;
}

bool begin_saver(HWND saver) {
    backend::Backend* b = current_backend();
    if (!b) return false;
    std::string why;
    const backend::InputHold hold = b->hold_input(true, why);
    const bool locks = program_protection().on();
    if (locks) read_stored_password();
    switch (hold) {
    case backend::InputHold::Held:
    case backend::InputHold::HeldByHost: break;
    case backend::InputHold::XOnly:
        if (!locks) break;
        b->hold_input(false, why);
        refuse("under Wayland the screen cannot be held");
        return false;
    case backend::InputHold::Refused:
        if (locks)
            refuse(why.c_str());
        else
            std::fprintf(stderr, "pelorin.scr: the screen saver does not start: %s\n", why.c_str());
        return false;
    }
    g_saver = saver;
    g_hold = hold;
    set_display_lost_status(status_when_display_lost);
    return true;
}

void forget(HWND hwnd) {
    if (!hwnd || hwnd != g_saver) return;
    // A saver that goes without DestroyWindow was never made: a protected
    // one has failed to lock, and its program's 0 is no unlock.
    const Window* w = find(hwnd);
    if (w && !w->destroying && program_protection().on()) refuse("its window cannot be made");
    g_saver = 0;
    if (backend::Backend* b = current_backend(); b && holds_for_itself(g_hold)) {
        std::string why;
        b->hold_input(false, why);
    }
    g_hold = backend::InputHold::Refused;
}

bool saver_locks() { return find(g_saver) && holds_for_itself(g_hold) && program_protection().on(); }

bool obeys(backend::Ending ending) {
    if (ending == backend::Ending::Close || !saver_locks()) return true;
    std::fprintf(stderr, "pelorin.scr: %s ignored: the saver is locked\n",
                 ending == backend::Ending::Interrupt ? "SIGINT" : "SIGHUP");
    return false;
}

int exit_status(int program_status) { return g_failed ? 1 : program_status; }

} // namespace pelorin::user::lock
