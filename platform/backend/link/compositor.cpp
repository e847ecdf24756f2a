#include "platform/backend/link/compositor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <sys/mman.h>

#include "platform/backend/link/window.h"
#include "platform/core/start_clock.h"

namespace pelorin::backend::linked {

namespace {

constexpr size_t kRoomForWindows = 16;

uint32_t word_of(Rgb c) { return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; }

Rgb rgb_of_word(uint32_t v) {
    return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// Whether eight words differ anywhere: no branch inside, so it vectorises.
bool block_differs(const uint32_t* a, const uint32_t* b) {
    uint32_t d = 0;
    for (int k = 0; k < 8; ++k) d |= a[k] ^ b[k];
    return d != 0;
}

// The first and last places where two rows of n words differ (n when
// they are the same), eight words at a time where they agree.
int first_difference(const uint32_t* a, const uint32_t* b, int n) {
    int x = 0;
    while (x + 8 <= n && !block_differs(a + x, b + x)) x += 8;
    while (x < n && a[x] == b[x]) ++x;
    return x;
}

int last_difference(const uint32_t* a, const uint32_t* b, int n) {
    int x = n;
    while (x >= 8 && !block_differs(a + x - 8, b + x - 8)) x -= 8;
    while (x > 0 && a[x - 1] == b[x - 1]) --x;
    return x - 1;
}

// A block's rows are rarely in the cache when a tick compares them: the
// rows a little ahead are asked for while this one is compared.
constexpr int kRowsAhead = 6;

void prefetch_span(const void* p, size_t bytes) {
    const auto* c = static_cast<const char*>(p);
    for (size_t i = 0; i < bytes; i += 64) __builtin_prefetch(c + i);
}

bool same_layout(const link::ImageLayout& a, const link::ImageLayout& b) {
    return a.id == b.id && a.width == b.width && a.height == b.height && a.stride == b.stride;
}

} // namespace

Compositor::Compositor(const ColorTable& colors, int fd) : colors_(colors), fd_(fd) {
    live_.reserve(kRoomForWindows);
    stack_.reserve(kRoomForWindows);
    shown_.reserve(kRoomForWindows);
    next_.reserve(kRoomForWindows);
    shown_rects_.reserve(kRoomForWindows);
    areas_.reserve(4 * kRoomForWindows);
    damage_.reserve(4 * kRoomForWindows);
}

Compositor::~Compositor() {
    for (LinkWindow* w : live_) w->detach();
}

bool Compositor::attach(const link::ScreenMessage& screen, UniqueFd (&files)[2], bool recompose,
                        std::string& why) {
    const link::ImageLayout& image = screen.image;
    const link::ImageLayout& snapshot = screen.snapshot;
    UniqueFd image_file, snapshot_file;
    if (image.id == link::kPassedFd) {
        image_file = std::move(files[0]);
        snapshot_file = std::move(files[1]);
    } else {
        snapshot_file = std::move(files[0]);
    }
    // The new segments are attached before the old ones go: a segment
    // marked for removal lives only while someone has it attached.
    SharedImage fresh;
    if (!fresh.attach(image, std::move(image_file), false)) {
        why = "the screen image cannot be attached";
        return false;
    }
    // A passed file is a new one each time; a segment already attached is
    // kept. Windows and bitmaps that show the old desktop keep it.
    const bool same = snapshot.id >= 0 && desktop_ && same_layout(desktop_->layout(), snapshot);
    if (snapshot.id != -1 && !same) {
        auto desktop = std::make_shared<Desktop>();
        if (desktop->attach(snapshot, std::move(snapshot_file))) {
            desktop_ = std::move(desktop);
        } else {
            std::fprintf(stderr, "pelorin.scr: the desktop snapshot cannot be attached; it shows black\n");
            desktop_.reset();
        }
    } else if (snapshot.id == -1) {
        desktop_.reset();
    }
    image_ = std::move(fresh);
    screen_ = {0, 0, image_.width(), image_.height()};
    row_buffer_.assign(static_cast<size_t>(image_.width()), 0);
    image_mapped_.assign(static_cast<size_t>(image_.height()), 0);
    // Over the snapshot that the keeper shows, only what differs from it
    // need be written and sent, from the first present on.
    const bool over_snapshot = screen.shows_snapshot && desktop_ && !recompose;
    image_holds_.assign(static_cast<size_t>(image_.height()), over_snapshot ? 0 : 1);
    if (over_snapshot) keeper_shows_image_ = true;
    if (recompose) {
        refresh_colors();
        damage_.clear();
        compose_image(screen_);
        damage_.push_back(screen_);
        send();
    }
    return true;
}

std::unique_ptr<TopLevel> Compositor::create(const TopLevelAttributes& attributes) {
    auto w = std::make_unique<LinkWindow>(*this, attributes, colors_.format());
    fill_beneath(w->surface(), attributes.rect);
    live_.push_back(w.get());
    return w;
}

void Compositor::restack(std::span<TopLevel* const> bottom_to_top) {
    stack_.clear();
    for (TopLevel* t : bottom_to_top) {
        const auto it = std::find(live_.begin(), live_.end(), t);
        if (it != live_.end()) stack_.push_back(*it);
    }
    changed();
}

void Compositor::forget(const LinkWindow* w) {
    std::erase(live_, w);
    std::erase(stack_, w);
    changed();
}

void Compositor::add_area(const Rect& r) {
    const Rect a = r.intersect(screen_);
    if (!a.empty() && std::find(areas_.begin(), areas_.end(), a) == areas_.end()) areas_.push_back(a);
}

// What the image shows changes only here: what the windows that went or
// moved uncover, where the moved ones are now (they keep their pixels, as
// a moved X window does), and where the order of windows changed. A window
// just shown changes nothing yet: as a newly mapped X window, it shows what
// was beneath it until its first present, which the platform makes at once.
void Compositor::changed() {
    next_.clear();
    for (const LinkWindow* w : stack_)
        if (w->visible()) next_.push_back({w, w->placed()});
    const auto find_in = [](const std::vector<Shown>& v, const LinkWindow* w) {
        return std::find_if(v.begin(), v.end(), [w](const Shown& s) { return s.window == w; });
    };
    areas_.clear();
    for (const Shown& was : shown_)
        if (auto now = find_in(next_, was.window); now == next_.end() || now->rect != was.rect)
            add_area(was.rect);
    for (const Shown& now : next_)
        if (auto was = find_in(shown_, now.window); was != shown_.end() && was->rect != now.rect)
            add_area(now.rect);
    // The windows in both, in the old order and in the new.
    auto a = shown_.begin(), b = next_.begin();
    for (;;) {
        while (a != shown_.end() && find_in(next_, a->window) == next_.end()) ++a;
        while (b != next_.end() && find_in(shown_, b->window) == shown_.end()) ++b;
        if (a == shown_.end() || b == next_.end()) break;
        if (a->window != b->window) {
            for (const Shown& s : next_)
                if (find_in(shown_, s.window) != shown_.end()) add_area(s.rect);
            break;
        }
        ++a, ++b;
    }
    set_shown(next_);
    if (areas_.empty()) return;
    refresh_colors();
    damage_.clear();
    for (const Rect& r : areas_) {
        compose_image(r);
        damage_.push_back(r);
    }
    send();
}

void Compositor::set_shown(std::vector<Shown>& next) {
    shown_.swap(next);
    shown_rects_.clear();
    bool over_saver = false;
    for (const Shown& s : shown_) {
        shown_rects_.push_back(s.rect);
        over_saver = over_saver || s.window->role() == Role::OverSaver;
    }
    // The keeper gives a program that shows a prompt every key and button,
    // and lets no other program open one meanwhile.
    if (over_saver != over_saver_) {
        over_saver_ = over_saver;
        link::send_over_saver(fd_, over_saver);
    }
    if (!trace_.on()) return;
    std::vector<WindowTrace::Entry> entries;
    for (const Shown& s : shown_) entries.push_back({s.window->role(), s.rect});
    trace_.write(entries);
}

void Compositor::present(const LinkWindow& w, std::span<const Rect> rects) {
    const auto it =
        std::find_if(shown_.begin(), shown_.end(), [&](const Shown& s) { return s.window == &w; });
    if (it == shown_.end() || !image_.valid()) return;
    const size_t i = static_cast<size_t>(it - shown_.begin());
    const Shown& s = *it;
    const auto above = std::span<const Rect>(shown_rects_).subspan(i + 1);
    refresh_colors();
    damage_.clear();
    changes_.clear();
    black_.clear();
    for (const Rect& r : rects) {
        const Rect area = r.offset(s.rect.left, s.rect.top).intersect(s.rect).intersect(screen_);
        Rect changed;
        uncovered_.for_each(area, above, [&](const Rect& piece) {
            if (keeper_shows_image_) {
                put_window_changes(s, piece);
                return;
            }
            put_window(s, piece);
            changed = changed.unite(piece);
        });
        if (!changed.empty()) damage_.push_back(changed);
    }
    // Only what differs from what the image held goes to the keeper: a
    // fill or a text marks all it covers, changed or not.
    for (const Rect& c : changes_.rects()) damage_.push_back(c);
    uint32_t black = 0;
    for (const Rect& b : black_.rects()) {
        black |= 1u << damage_.size();
        damage_.push_back(b);
    }
    // Nothing sent, the screen shows the frame already (the snapshot).
    const bool first = w.role() == Role::Saver && !first_frame_ms_;
    if (first) first_frame_ms_ = ms_since_start();
    send(black);
    if (first) map_all_rows();
}

// Once the first frame has gone, before the saver's first tick: the ball
// reaches every row in time, and a page fault a row at a time would cost
// each tick more than one call costs now.
void Compositor::map_all_rows() {
    for (int y = 0; y < screen_.bottom; ++y)
        if (!image_mapped_[static_cast<size_t>(y)]) map_rows_from(y);
}

void Compositor::send(uint32_t black) {
    if (damage_.empty()) return;
    link::send_present(fd_, damage_, black);
    keeper_shows_image_ = true;
}

// Top window first, each where none above it hides it; the desktop where
// no window is. Every pixel of the area is written once.
template <class PutWindow, class PutDesktop>
void Compositor::compose(const Rect& area, PutWindow&& put_window, PutDesktop&& put_desktop) {
    const std::span<const Rect> rects(shown_rects_);
    for (size_t i = shown_.size(); i-- > 0;) {
        const Shown& s = shown_[i];
        uncovered_.for_each(area.intersect(s.rect), rects.subspan(i + 1),
                            [&](const Rect& piece) { put_window(s, piece); });
    }
    uncovered_.for_each(area, rects, put_desktop);
}

void Compositor::compose_image(const Rect& area) {
    if (!image_.valid()) return;
    compose(
        area, [this](const Shown& s, const Rect& piece) { put_window(s, piece); },
        [this](const Rect& piece) { put_desktop(piece); });
}

// A new window starts with what the screen shows beneath it, in the
// display's format: the shown windows' own values, the desktop converted.
void Compositor::fill_beneath(Surface& dst, const Rect& screen_rect) {
    if (!dst.valid()) return;
    const Point origin{screen_rect.left, screen_rect.top};
    const int bpp = bytes_per_pixel(dst.format());
    if (shows_desktop_whole(dst, screen_rect)) {
        dst.show_backdrop(desktop_, origin);
        return;
    }
    const Rect area =
        Rect{origin.x, origin.y, origin.x + dst.width(), origin.y + dst.height()}.intersect(screen_);
    compose(
        area,
        [&](const Shown& s, const Rect& piece) {
            const Surface& src = s.window->pixels();
            const size_t bytes = static_cast<size_t>(piece.width()) * bpp;
            for (int y = piece.top; y < piece.bottom; ++y)
                std::memcpy(dst.row(y - origin.y) + static_cast<size_t>(piece.left - origin.x) * bpp,
                            src.row(y - s.rect.top) + static_cast<size_t>(piece.left - s.rect.left) * bpp,
                            bytes);
        },
        [&](const Rect& piece) { put_desktop_into(dst, origin, piece); });
}

// A direct-colour window on the screen with no window over the desktop
// beneath it shows the desktop alone: its rows take it when they are
// written, not before.
bool Compositor::shows_desktop_whole(const Surface& s, const Rect& screen_rect) const {
    if (!desktop_ || s.format() != Format::Direct) return false;
    const Rect placed{screen_rect.left, screen_rect.top, screen_rect.left + s.width(),
                      screen_rect.top + s.height()};
    if (placed.intersect(screen_) != placed) return false;
    for (const Rect& r : shown_rects_)
        if (!r.intersect(placed).empty()) return false;
    return true;
}

const uint8_t* Compositor::window_row(const Surface& src, int y, int x, int n) {
    return src.peek(y, x, n, reinterpret_cast<uint8_t*>(row_buffer_.data()));
}

bool Compositor::shows_desktop_beneath(const Shown& s, int y) const {
    const Surface& src = s.window->pixels();
    return src.row_kind(y) == RowKind::Backdrop && desktop_ && src.backdrop() == desktop_.get() &&
           src.backdrop_at() == Point{s.rect.left, s.rect.top};
}

void Compositor::take_image_row(int y, int left, int right) {
    const bool held = image_holds_[static_cast<size_t>(y)];
    // A row taken here is written whole; one held is written whole only
    // from edge to edge (a block's span faults in a page or two instead).
    if (!image_mapped_[static_cast<size_t>(y)] && (!held || (left <= 0 && right >= screen_.right)))
        map_rows_from(y);
    if (held) return;
    image_holds_[static_cast<size_t>(y)] = 1;
    if (left > 0 || right < screen_.right) copy_desktop_row(image_.row(y), y, 0, screen_.width());
}

// Rows are written in runs (a block, the whole screen): one call maps the
// pages of the next rows alike (all taken, or all held), far cheaper than a
// fault for each.
void Compositor::map_rows_from(int y) {
    constexpr int kRowsAtOnce = 64;
    const uint8_t held = image_holds_[static_cast<size_t>(y)];
    int end = y;
    while (end < screen_.bottom && end - y < kRowsAtOnce && !image_mapped_[static_cast<size_t>(end)] &&
           image_holds_[static_cast<size_t>(end)] == held)
        image_mapped_[static_cast<size_t>(end++)] = 1;
    madvise(image_.row(y), static_cast<size_t>(image_.stride()) * static_cast<size_t>(end - y),
            MADV_POPULATE_WRITE);
}

void Compositor::refresh_colors() {
    const Format f = colors_.format();
    if (f == Format::Direct) return;
    if (rgb_built_ && rgb_format_ == f && rgb_generation_ == colors_.palette_generation()) return;
    for (uint32_t i = 0; i < rgb_.size(); ++i) rgb_[i] = word_of(colors_.rgb_of(i));
    rgb_built_ = true;
    rgb_format_ = f;
    rgb_generation_ = colors_.palette_generation();
}

void Compositor::put_window(const Shown& s, const Rect& piece) {
    const Surface& src = s.window->pixels();
    const int n = piece.width();
    const int x0 = piece.left - s.rect.left;
    for (int y = piece.top; y < piece.bottom; ++y) {
        take_image_row(y, piece.left, piece.right);
        uint32_t* out = image_.row(y) + piece.left;
        const int sy = y - s.rect.top;
        if (src.row_kind(sy) == RowKind::Zero) {
            std::memset(out, 0, static_cast<size_t>(n) * 4);
            continue;
        }
        const uint8_t* in = window_row(src, sy, x0, n);
        if (src.format() == Format::Direct) {
            const auto* words = reinterpret_cast<const uint32_t*>(in);
            for (int x = 0; x < n; ++x) out[x] = words[x] & 0x00FFFFFFu;
        } else {
            for (int x = 0; x < n; ++x) out[x] = rgb_[in[x]];
        }
    }
}

// Row y of the piece, in the image and in the window's memory, on its way
// to the cache.
void Compositor::prefetch_row(const Shown& s, const Rect& piece, int y) const {
    prefetch_span(image_.row(y) + piece.left, static_cast<size_t>(piece.width()) * 4);
    const Surface& src = s.window->pixels();
    const int bpp = bytes_per_pixel(src.format());
    if (src.row_kind(y - s.rect.top) == RowKind::Memory)
        prefetch_span(src.row(y - s.rect.top) + static_cast<size_t>(piece.left - s.rect.left) * bpp,
                      static_cast<size_t>(piece.width()) * bpp);
}

// The same pixels as put_window; each row is compared first from its ends
// inwards, and only the span between the first and the last difference is
// written and noted.
void Compositor::put_window_changes(const Shown& s, const Rect& piece) {
    const Surface& src = s.window->pixels();
    const int n = piece.width();
    const bool direct = src.format() == Format::Direct;
    const int x0 = piece.left - s.rect.left;
    for (int y = piece.top; y < piece.bottom; ++y) {
        if (y + kRowsAhead < piece.bottom) prefetch_row(s, piece, y + kRowsAhead);
        uint32_t* out = image_.row(y) + piece.left;
        const bool held = image_holds_[static_cast<size_t>(y)];
        if (!held && shows_desktop_beneath(s, y - s.rect.top)) {
            // The screen shows this already, and the image need not.
            changes_.close();
            continue;
        }
        if (!held && n == screen_.width() && src.row_kind(y - s.rect.top) == RowKind::Zero) {
            // Black whole over the snapshot: the image's untouched pages
            // are black already, and the keeper fills the row without
            // reading them.
            image_holds_[static_cast<size_t>(y)] = 1;
            changes_.close();
            black_.row(y, piece.left, piece.right);
            continue;
        }
        take_image_row(y, piece.left, piece.right);
        const uint8_t* values = window_row(src, y - s.rect.top, x0, n);
        const auto* words = reinterpret_cast<const uint32_t*>(values);
        int left = 0, right = n;
        if (!held && n == screen_.width()) {
            // Written whole over the snapshot: all of it goes.
        } else if (direct) {
            // The stored words are the colours: compared as they are, in
            // blocks (bits above the colour count as a change, harmlessly).
            left = first_difference(words, out, n);
            if (left < n) right = last_difference(words, out, n) + 1;
        } else {
            while (left < n && rgb_[values[left]] == out[left]) ++left;
            while (right > left && rgb_[values[right - 1]] == out[right - 1]) --right;
        }
        if (left == n) {
            changes_.close();
            continue;
        }
        if (direct)
            for (int x = left; x < right; ++x) out[x] = words[x] & 0x00FFFFFFu;
        else
            for (int x = left; x < right; ++x) out[x] = rgb_[values[x]];
        changes_.row(y, piece.left + left, piece.left + right);
    }
    changes_.close();
}

// The snapshot's words as the server gave them may carry bits above the
// colour: they are masked where they are read.
void Compositor::copy_desktop_row(uint32_t* out, int y, int left, int width) const {
    if (desktop_)
        desktop_->fill_row(left, y, width, out);
    else
        std::memset(out, 0, static_cast<size_t>(width) * 4);
}

void Compositor::put_desktop(const Rect& piece) {
    for (int y = piece.top; y < piece.bottom; ++y) {
        take_image_row(y, piece.left, piece.right);
        copy_desktop_row(image_.row(y) + piece.left, y, piece.left, piece.width());
    }
}

// In the direct format a stored value is the colour's word: rows copy.
void Compositor::put_desktop_words(Surface& dst, Point origin, const Rect& piece) {
    for (int y = piece.top; y < piece.bottom; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(dst.row(y - origin.y)) + (piece.left - origin.x);
        copy_desktop_row(out, y, piece.left, piece.width());
    }
}

void Compositor::put_desktop_into(Surface& dst, Point origin, const Rect& piece) {
    if (dst.format() == Format::Direct) {
        put_desktop_words(dst, origin, piece);
        return;
    }
    // Black is 0 in every format; desktops repeat their colours in runs.
    uint32_t last_rgb = 0, last_value = 0;
    uint32_t* words = row_buffer_.data();
    for (int y = piece.top; y < piece.bottom; ++y) {
        copy_desktop_row(words, y, piece.left, piece.width());
        for (int x = piece.left; x < piece.right; ++x) {
            const uint32_t rgb = words[x - piece.left];
            if (rgb != last_rgb) {
                last_rgb = rgb;
                last_value = colors_.nearest(rgb_of_word(rgb));
            }
            dst.set(x - origin.x, y - origin.y, last_value);
        }
    }
}

} // namespace pelorin::backend::linked
