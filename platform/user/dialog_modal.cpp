// Modal dialogs: DialogBox, its loop, and EndDialog.
#include <cstdlib>

#include "platform/core/api_guard.h"
#include "platform/core/runtime.h"
#include "platform/kernel/resources.h"
#include "platform/user/dialog.h"

namespace pelorin::user::dialog {

namespace {

// Runs a dialog from template lookup to result while its owner is disabled. DialogBox finds the
// template by number, creates the window, sends WM_INITDIALOG and only then enters the loop in
// run_modal. EndDialog merely records the result and sets a flag; the loop notices the flag, and
// end_modal restores the owner and destroys the window. Failure before the loop answers -1.
const RESDIALOG* find_template(LPCSTR name) {
    if (!name) return nullptr;
    WORD id = 0;
    if (IS_INTRESOURCE(name)) {
        id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    } else if (name[0] == '#') {
        char* end = nullptr;
        long n = std::strtol(name + 1, &end, 10);
        if (end == name + 1 || *end || n <= 0 || n > 0xFFFF) return nullptr;
        id = static_cast<WORD>(n);
    } else {
        return nullptr;
    }
    const RESOURCES& res = kernel::program_resources();
    for (WORD i = 0; res.dialogs && i < res.dialogCount; ++i)
        if (res.dialogs[i].id == id) return &res.dialogs[i];
    return nullptr;
}

void end_modal(HWND dialog, HWND owner, bool owner_was_enabled) {
    // Read first, because enabling the owner and destroying the dialog can both move the
    // activation.
    bool was_active = active_window() == dialog;
    // The owner is enabled before the dialog goes, so that it can take the activation. One that
    // was already disabled beforehand stays so.
    if (owner_was_enabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    // A dialog that refused to let the activation go still hands it back.
    Window* o = find(owner);
    if (was_active && o && o->visible && o->enabled() && active_window() != owner) activate(owner);
}

} // namespace

int16_t run_modal(HWND dialog, HWND owner, int16_t filter) {
    auto s = state_of(dialog);
    if (!s) return -1;
    bool owner_was_enabled = owner && IsWindowEnabled(owner);
    if (owner_was_enabled) EnableWindow(owner, FALSE);
    // If the dialog was ended during WM_INITDIALOG, it is never shown and the loop below does not
    // run.
    if (!s->ended && IsWindow(dialog) && !find(dialog)->visible) ShowWindow(dialog, SW_SHOWNORMAL);
    bool quit = false;
    WPARAM quit_code = 0;
    try {
        while (!s->ended && IsWindow(dialog) && !terminating()) {
            MSG msg;
            if (!wait_message(msg, 0, 0, 0)) break;
            if (msg.message == WM_QUIT) {
                quit = true;
                quit_code = msg.wParam;
                break;
            }
            if (CallMsgFilter(&msg, filter)) continue;
            // Messages for windows outside the dialog, such as a repaint of the owner, still have
            // to be delivered.
            if (!handle_message(dialog, msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    } catch (...) {
        // The owner is not left disabled behind a dialog that failed.
        end_modal(dialog, owner, owner_was_enabled);
        throw;
    }
    end_modal(dialog, owner, owner_was_enabled);
    // This loop took WM_QUIT off the queue, so it is posted again for the loop outside.
    if (quit) PostQuitMessage(static_cast<int16_t>(quit_code));
    // A loop that ended without EndDialog (the program is ending) answers as Cancel does.
    return s->ended ? s->result : 0;
}

} // namespace pelorin::user::dialog

using namespace pelorin;
using namespace pelorin::user;

int16_t DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) try {
    const RESDIALOG* t = dialog::find_template(templateName);
    if (!t || !current_backend()) return -1;
    Window* o = find(owner);
    // An owner given as a child control is replaced by its top-level window, which is the one to
    // disable.
    HWND root = o ? root_of(o)->hwnd : 0;
    HWND dlg = dialog::create_from_template(*t, instance, root, proc);
    if (!dlg) return -1;
    try {
        dialog::initialise(dlg, 0);
    } catch (...) {
        DestroyWindow(dlg);
        throw;
    }
    return dialog::run_modal(dlg, root, MSGF_DIALOGBOX);
}
PELORIN_API_CATCH(-1)

void EndDialog(HWND hwnd, int16_t result) try {
    auto s = dialog::state_of(hwnd);
    if (!s) return;
    // The window stays alive until the running handler returns to the loop, so a dialog procedure
    // can go on using it after this call.
    s->ended = true;
    s->result = result;
}
PELORIN_API_CATCH()
