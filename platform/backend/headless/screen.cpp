/*
 * Keeps a virtual screen in memory: each top-level window draws into a surface of its own, and
 * compose() copies the desktop and then the visible stacked windows over it into one buffer.
 * Windows belong to whoever called create(); the screen holds bare pointers to them, so a dying
 * window removes itself through forget(), and a dying screen detaches the windows that outlive it.
 * A new window is drawn only once restack() lists it. Presenting copies no pixels and only updates
 * the statistics.
 */
#include "platform/backend/headless/screen.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace pelorin::backend::headless {
namespace {

// Copies the part `from` of src so that its pixel (x, y) lands on dst at
// (x + at.x, y + at.y), clipped to both surfaces.
void blit(const Surface& src, Rect from, Surface& dst, Point at) {
    // Clipping to src comes first, then the shift and the clip to dst. A 100-wide src put at x =
    // -10 fills columns 0 to 89 of a wide enough dst, and column 0 reads src column 10.
    from = from.intersect(src.bounds());
    const Rect to = from.offset(at.x, at.y).intersect(dst.bounds());
    if (to.empty() || !src.valid() || !dst.valid()) return;
    if (src.format() != dst.format()) {
        for (int y = to.top; y < to.bottom; ++y)
            for (int x = to.left; x < to.right; ++x) dst.set(x, y, src.get(x - at.x, y - at.y));
        return;
    }
    const int bpp = bytes_per_pixel(src.format());
    const size_t bytes = static_cast<size_t>(to.width()) * bpp;
    for (int y = to.top; y < to.bottom; ++y)
        std::memcpy(dst.row(y) + static_cast<size_t>(to.left) * bpp,
                    src.row(y - at.y) + static_cast<size_t>(to.left - at.x) * bpp, bytes);
}

// Both sides are widened before the product, so it cannot overflow int. The rectangle must not
// have a negative side, which would wrap to a huge number.
uint64_t area(const Rect& r) { return static_cast<uint64_t>(r.width()) * static_cast<uint64_t>(r.height()); }

} // namespace

class ScreenWindow final : public TopLevel {
public:
    ScreenWindow(Screen& screen, const TopLevelAttributes& attributes, Format format)
        : screen_(&screen), rect_(attributes.rect), title_(attributes.title_utf8),
          surface_(format, std::max(0, attributes.rect.width()), std::max(0, attributes.rect.height())) {
        surface_.set_track_dirty(true);
    }
    ~ScreenWindow() override {
        if (screen_) screen_->forget(this);
    }

    Surface& surface() override { return surface_; }
    void present(std::span<const Rect> rects) override {
        if (screen_) screen_->record_present(this, surface_, rects);
    }
    void set_visible(bool visible) override { visible_ = visible; }
    void move(const Rect& screen_rect) override {
        // The old size is compared before rect_ is replaced; a move that keeps the size leaves the
        // surface alone.
        if (screen_rect.width() != rect_.width() || screen_rect.height() != rect_.height())
            surface_.resize(std::max(0, screen_rect.width()), std::max(0, screen_rect.height()));
        rect_ = screen_rect;
    }
    void set_title(const std::string& utf8) override { title_ = utf8; }

    // The screen goes away before its windows.
    void detach() { screen_ = nullptr; }
    const Rect& rect() const { return rect_; }
    bool visible() const { return visible_; }

private:
    Screen* screen_;
    Rect rect_;
    std::string title_;
    bool visible_ = true; // shown whenever restack lists it, until hidden
    Surface surface_;
};

// composed_ copies the member desktop_, as the parameter has been moved from by then. This relies
// on desktop_ being declared before composed_.
Screen::Screen(Surface desktop, const ColorTable& colors)
    : desktop_(std::move(desktop)), colors_(colors), composed_(desktop_) {
    // Room for a present of every dirty rectangle of a few windows, so that
    // recording a tick does not allocate.
    stats_.last_rects.reserve(DirtyRegion::kMaxRects * 4);
}

void Screen::reset_stats() {
    // The vector is set aside and put back because a fresh PresentStats would lose the room
    // reserved by the constructor.
    std::vector<Rect> keep = std::move(stats_.last_rects);
    keep.clear();
    stats_ = PresentStats{};
    stats_.last_rects = std::move(keep);
}

Screen::~Screen() {
    for (ScreenWindow* w : live_) w->detach();
}

std::unique_ptr<TopLevel> Screen::create(const TopLevelAttributes& attributes) {
    auto w = std::make_unique<ScreenWindow>(*this, attributes, desktop_.format());
    // The window starts out with what the screen shows at its place: for a window at (100, 50),
    // screen pixel (100, 50) lands on its pixel (0, 0).
    blit(compose(), attributes.rect, w->surface(), {-attributes.rect.left, -attributes.rect.top});
    live_.push_back(w.get());
    return w;
}

ScreenWindow* Screen::live_window(const TopLevel* t) const {
    // Only addresses are compared, so a pointer that is not among the live windows gives null
    // without being followed.
    const auto it = std::find(live_.begin(), live_.end(), t);
    return it == live_.end() ? nullptr : *it;
}

void Screen::restack(std::span<TopLevel* const> bottom_to_top) {
    // The new list replaces the old one whole: a live window left out of it is no longer drawn,
    // and pointers that are not live windows are skipped.
    stack_.clear();
    for (TopLevel* t : bottom_to_top)
        if (ScreenWindow* w = live_window(t)) stack_.push_back(w);
}

void Screen::forget(const ScreenWindow* w) {
    std::erase(live_, w);
    std::erase(stack_, w);
}

const Surface& Screen::compose() {
    // The desktop covers the whole buffer first, which wipes whatever the last call left there.
    blit(desktop_, desktop_.bounds(), composed_, {0, 0});
    for (ScreenWindow* w : stack_) {
        if (!w->visible()) continue;
        const Rect& r = w->rect();
        blit(w->surface(), {0, 0, r.width(), r.height()}, composed_, {r.left, r.top});
    }
    return composed_;
}

bool Screen::shows_more_than_background() {
    const Surface& now = compose();
    const int w = now.width(), h = now.height();
    // The background is the desktop where most of the screen shows it, else black.
    long as_desktop = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) as_desktop += now.get(x, y) == desktop_.get(x, y);
    // More than half is needed: on 640x480, 307200 pixels, at least 153601 must match the desktop.
    const bool over_desktop = as_desktop * 2 > static_cast<long>(w) * h;
    // Over the desktop stored values are compared as they are; otherwise the value is turned into
    // a colour first, so that any value shown as black counts as background.
    const auto changed = [&](int x, int y) {
        const uint32_t p = now.get(x, y);
        return over_desktop ? p != desktop_.get(x, y)
                            : rgb_in(now.format(), colors_.system_palette(), p) != Rgb{0, 0, 0};
    };
    // Something in view, and nothing of it cut by an edge of the screen.
    bool any = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!changed(x, y)) continue;
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) return false;
            any = true;
        }
    return any;
}

void Screen::record_present(const TopLevel* target, const Surface& surface, std::span<const Rect> rects) {
    PresentStats& s = stats_;
    ++s.presents;
    s.last_target = target;
    // The last_ fields describe this present alone, while the others add up or keep the maximum.
    // Overlapping rectangles count their shared pixels once for each, and a present with nothing
    // left after clipping still counts as a present.
    s.last_rects.clear();
    s.last_pixels = 0;
    for (const Rect& r : rects) {
        const Rect clipped = r.intersect(surface.bounds());
        if (clipped.empty()) continue;
        s.last_rects.push_back(clipped);
        s.last_pixels += area(clipped);
    }
    s.rects += s.last_rects.size();
    s.pixels += s.last_pixels;
    s.max_pixels = std::max(s.max_pixels, s.last_pixels);
}

} // namespace pelorin::backend::headless
