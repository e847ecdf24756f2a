// A top-level window of the program on the X server: the saver's
// override-redirect window over the whole screen, a popup above it, an
// ordinary managed window (configure mode), or the foreign window of an
// embedding screen saver.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/x11/backing.h"
#include "platform/backend/x11/context.h"
#include "platform/core/backend.h"

namespace pelorin::backend::x11 {

class X11TopLevel final : public TopLevel {
public:
    // The window for attributes, unmapped, its surface holding what the screen
    // shows beneath it. Null with why when it cannot be made.
    static std::unique_ptr<X11TopLevel> create(const std::shared_ptr<Context>& ctx,
                                               const TopLevelAttributes& attributes, std::string& why);
    X11TopLevel(std::shared_ptr<Context> ctx, Role role, Window xid, bool foreign, bool unmanaged, Rect rect);
    ~X11TopLevel() override;

    Surface& surface() override { return backing_.surface(); }
    void present(std::span<const Rect> rects) override;
    void set_visible(bool visible) override;
    void move(const Rect& screen_rect) override;
    void set_title(const std::string& utf8) override;
    void set_icon(const Surface& icon) override;

    Window xid() const { return xid_; }
    Role role() const { return role_; }
    bool unmanaged() const { return unmanaged_; }
    bool foreign() const { return foreign_; }
    bool visible() const { return visible_; }
    // Where the window is, for the guard to keep it there.
    StackGuard::Placed placed() const;
    bool on_completion(ShmSeg segment) { return backing_.on_completion(segment); }
    // Presents do not wait for the server: the backend settles every window
    // before the program runs again.
    void settle() { backing_.settle(); }
    bool busy() const { return backing_.busy(); }
    // Whether an exposure that the server reported at `serial` is already
    // repaired by a later present of the whole window.
    bool repaired_since(unsigned long serial) const { return serial < whole_present_serial_; }
    // The screen changed size: the saver window covers the new screen (the
    // backing follows when the platform moves the window).
    void cover_screen(Size size);
    void apply_cursor();

private:
    void wait_mapped();
    void show_saver();

    std::shared_ptr<Context> ctx_;
    Role role_;
    Window xid_;
    bool foreign_;
    bool unmanaged_; // override-redirect: placed and stacked by us alone
    Rect rect_;
    GC gc_ = nullptr;
    bool visible_ = false;
    unsigned long whole_present_serial_ = 0;
    Backing backing_;
};

} // namespace pelorin::backend::x11
