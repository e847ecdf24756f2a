// The outputs as they come, change and go, and the image each program
// draws into at its output's size in device pixels.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/keeper_wayland/keeper_class.h"

namespace pelorin::keeper_wayland {

namespace {
constexpr size_t kMaxScreens = 16;
constexpr auto kReshowAfter = std::chrono::milliseconds(250);
} // namespace

void Keeper::on_output_added(uint32_t global, wl_output* output) {
    if (screens_.size() >= kMaxScreens) {
        destroy_proxy(output);
        return;
    }
    auto s = std::make_unique<Screen>();
    s->global = global;
    s->number = next_number_++;
    Screen* raw = s.get();
    s->info = std::make_unique<OutputInfo>(output, globals_.xdg_output_manager(),
                                           [this, raw] { on_output_changed(*raw); });
    screens_.push_back(std::move(s));
}

// An output that went: its program is killed, whatever it held; neither its
// status nor an unlock it reported counts.
void Keeper::on_output_removed(uint32_t global) {
    auto it =
        std::find_if(screens_.begin(), screens_.end(), [&](const auto& s) { return s->global == global; });
    if (it == screens_.end()) return;
    Screen& gone = **it;
    gone.leaving = true;
    gone.restart_at.reset();
    if (prompt_screen_ == &gone) on_over_saver(gone, false);
    if (pointer_screen_ == &gone) pointer_screen_ = nullptr;
    gone.surface.reset();
    gone.info.reset();
    if (gone.child.running())
        gone.child.signal(SIGKILL);
    else
        remove_screen(gone);
}

void Keeper::remove_screen(Screen& s) {
    if (prompt_screen_ == &s) prompt_screen_ = nullptr;
    if (pointer_screen_ == &s) pointer_screen_ = nullptr;
    std::erase_if(screens_, [&](const std::unique_ptr<Screen>& o) { return o.get() == &s; });
    show_shape();
}

void Keeper::on_output_changed(Screen& s) {
    if (s.leaving || finished_) return;
    if (!s.surface) {
        if (holding_) show_surface(s);
        return;
    }
    s.surface->set_output_scale(s.info->scale());
}

void Keeper::show_surface(Screen& s) {
    // A lock the compositor ended takes no surfaces; the run ends with it.
    if (path_ == Path::SessionLock && !lock_.get()) return;
    Surface::Events events;
    events.resized = [this, &s] { on_resized(s); };
    // Closed while the output stays: the compositor took it away; a new one
    // covers the output again, unless the output goes meanwhile.
    events.closed = [&s] { s.reshow_at = Clock::now() + kReshowAfter; };
    s.surface = std::make_unique<Surface>(globals_, std::move(events));
    s.surface->set_output_scale(std::max(1, s.info->scale()));
    if (!s.surface->show(path_, s.info->output(), lock_.get(), s.info->logical_size()))
        std::fprintf(stderr, "pelorin.scr: no surface for an output\n");
}

// The first configure, or a new size or scale: an image of the output's
// device size, holding what the old one held where both reach; the program
// starts, or hears of its new image.
void Keeper::on_resized(Screen& s) {
    const Size size = s.surface->device_size();
    const uint32_t dpi = dpi_milli_for_scale(s.surface->output_scale(), s.surface->scale120());
    const bool news = !s.image.valid() || s.image.width() != size.width || s.image.height() != size.height;
    if (news && !make_image(s, size)) return;
    s.surface->use_image(s.image.fd(), s.image.width(), s.image.height(), s.image.stride());
    s.surface->set_black(s.blank);
    // A surface shown again over the same image is no news to its program.
    const bool told = news || dpi != s.dpi_milli;
    s.dpi_milli = dpi;
    if (!s.started)
        start_child(s);
    else if (told)
        tell_screen(s);
}

bool Keeper::make_image(Screen& s, Size size) {
    SharedImage next;
    if (!next.create(size.width, size.height, SharedImage::Memory::File)) {
        std::fprintf(stderr, "pelorin.scr: no shared memory for a screen of %dx%d%s\n", size.width,
                     size.height, s.image.valid() ? "; the image stays as it was" : "");
        return false;
    }
    if (s.image.valid()) {
        const int w = std::min(size.width, s.image.width());
        const int h = std::min(size.height, s.image.height());
        for (int y = 0; y < h; ++y) std::memcpy(next.row(y), s.image.row(y), static_cast<size_t>(w) * 4);
        ++s.serial;
    }
    // The child keeps its own mapping of the old one until it takes the new.
    s.image = std::move(next);
    return true;
}

Screen* Keeper::screen_of(wl_surface* surface) {
    for (auto& s : screens_)
        if (!s->leaving && s->surface && s->surface->surface() == surface) return s.get();
    return nullptr;
}

} // namespace pelorin::keeper_wayland
