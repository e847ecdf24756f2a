// The screen image and the program's top-level windows composed into it, in
// the platform's z-order over the frozen desktop, as the keeper shows it.
// Every write into the image is followed by one Present naming what
// changed; the composition touches only the rectangles it is given, and
// after the windows exist it never allocates.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/backend/link/desktop.h"
#include "platform/backend/link/uncovered.h"
#include "platform/backend/link/window_trace.h"
#include "platform/core/backend.h"
#include "platform/core/changed_spans.h"
#include "platform/core/colors.h"
#include "platform/core/link_protocol.h"
#include "platform/core/shared_image.h"

namespace pelorin::backend::linked {

class LinkWindow;

class Compositor {
public:
    // Presents go to the keeper over fd; stored values show in colors.
    Compositor(const ColorTable& colors, int fd);
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // The image that a Screen message names (attached read-write) and the
    // desktop snapshot (read-only; none, or one that cannot be attached,
    // shows black), with the memory files that came with it. With
    // recompose, the whole screen is composed into the new image and
    // presented. Where the screen shows the snapshot, the image is written
    // only as it comes to differ. False, with why, when the image cannot be
    // had.
    bool attach(const link::ScreenMessage& screen, UniqueFd (&files)[2], bool recompose, std::string& why);
    Size size() const { return {screen_.width(), screen_.height()}; }

    std::unique_ptr<TopLevel> create(const TopLevelAttributes& attributes);
    void restack(std::span<TopLevel* const> bottom_to_top);

    // Called by the windows: one went, one was shown, hidden or moved, one
    // presents these rectangles of its surface.
    void forget(const LinkWindow* w);
    void changed();
    void present(const LinkWindow& w, std::span<const Rect> rects);

    // When the saver window's first frame went to the keeper, or was found
    // on the screen already (ms_since_start).
    std::optional<double> first_frame_ms() const { return first_frame_ms_; }
    // Which of the keeper's monitors this program draws, for the trace.
    void set_output(uint32_t n) { trace_.set_output(n); }

private:
    struct Shown {
        const LinkWindow* window = nullptr;
        Rect rect; // its pixels on the screen
    };

    template <class PutWindow, class PutDesktop>
    void compose(const Rect& area, PutWindow&& put_window, PutDesktop&& put_desktop);
    void compose_image(const Rect& area);
    void fill_beneath(Surface& s, const Rect& screen_rect);
    void put_window(const Shown& s, const Rect& piece);
    // put_window that notes in changes_ the rows and spans it changed.
    void put_window_changes(const Shown& s, const Rect& piece);
    void put_desktop(const Rect& piece);
    void put_desktop_into(Surface& dst, Point origin, const Rect& piece);
    void put_desktop_words(Surface& dst, Point origin, const Rect& piece);
    void copy_desktop_row(uint32_t* out, int y, int left, int width) const;
    bool shows_desktop_whole(const Surface& s, const Rect& screen_rect) const;
    // The window's row y from x, n pixels: its memory, or the row buffer.
    const uint8_t* window_row(const Surface& src, int y, int x, int n);
    // The window's row y (its own coordinates) shows the desktop where it lies.
    bool shows_desktop_beneath(const Shown& s, int y) const;
    // Image row y is about to be written from left to right: where it holds
    // nothing yet, the desktop goes in first unless all of it is written.
    void take_image_row(int y, int left, int right);
    void map_rows_from(int y);
    void map_all_rows();
    void prefetch_row(const Shown& s, const Rect& piece, int y) const;
    void refresh_colors();
    void add_area(const Rect& r);
    // black: bit i where damage_[i] is black and was never written.
    void send(uint32_t black = 0);
    void set_shown(std::vector<Shown>& next);

    const ColorTable& colors_;
    int fd_;
    SharedImage image_;
    std::shared_ptr<Desktop> desktop_; // none: the desktop shows black
    // One row of the screen's width, for window rows not in memory.
    std::vector<uint32_t> row_buffer_;
    // Per row of the image, whether it holds what the screen shows: a row
    // that no present named, where the keeper shows the snapshot, holds
    // nothing until it is written.
    std::vector<uint8_t> image_holds_;
    std::vector<uint8_t> image_mapped_; // per row: its pages are mapped
    Rect screen_;
    std::vector<LinkWindow*> live_;
    std::vector<LinkWindow*> stack_;  // bottom to top, as the platform gave it
    std::vector<Shown> shown_, next_; // what the image shows, bottom to top
    std::vector<Rect> shown_rects_;   // their rectangles, for the covers
    std::vector<Rect> areas_, damage_;
    ChangedSpans changes_;
    ChangedSpans black_; // rows black whole over the snapshot, never written
    // Until the keeper first hears of a present, its cover shows its own
    // copy of the desktop, not the image: everything presented is sent.
    bool keeper_shows_image_ = false;
    Uncovered uncovered_;
    // Stored values to 0x00RRGGBB in 16 and 256 colours, for one palette.
    std::array<uint32_t, 256> rgb_{};
    bool rgb_built_ = false;
    Format rgb_format_ = Format::Direct;
    uint32_t rgb_generation_ = 0;
    std::optional<double> first_frame_ms_;
    bool over_saver_ = false; // a window over the saver shows, as the keeper last heard
    WindowTrace trace_;
};

} // namespace pelorin::backend::linked
