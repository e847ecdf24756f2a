// Who hears the input: while a program shows a window over its saver (the
// prompt, the notice) every key and button goes to it; otherwise to the
// program of the output under the pointer. Positions are in the image's
// device pixels.
#include "platform/keeper_wayland/keeper_class.h"

namespace pelorin::keeper_wayland {

Screen* Keeper::input_target() {
    if (prompt_screen_) return prompt_screen_;
    if (pointer_screen_) return pointer_screen_;
    for (auto& s : screens_)
        if (!s->leaving && s->link_open) return s.get();
    return nullptr;
}

// The pointer shows the shape that the program it goes to asks for.
void Keeper::show_shape() {
    const Screen* t = input_target();
    seat_.show_shape(t ? t->shape : backend::PointerShape::Hidden);
}

void Keeper::on_motion(wl_surface* surface, double sx, double sy) {
    Screen* under = screen_of(surface);
    if (!under || !under->image.valid()) return;
    under->pointer =
        device_point(sx, sy, under->surface->logical_size(), {under->image.width(), under->image.height()});
    if (pointer_screen_ != under) {
        pointer_screen_ = under;
        show_shape();
    }
    Screen* target = input_target();
    if (!target || !target->image.valid() || !target->surface) return;
    // Over another output than the prompt's, the pointer is at the prompt
    // output's nearest edge for its program, from where the outputs lie.
    if (target != under && under->info && target->info) {
        const Point from = under->info->logical_position(), to = target->info->logical_position();
        target->pointer =
            device_point(sx + from.x - to.x, sy + from.y - to.y, target->surface->logical_size(),
                         {target->image.width(), target->image.height()});
    }
    link::InputMessage m;
    m.input = link::InputKind::Motion;
    send_input(*target, m);
}

void Keeper::on_button(backend::Button b, bool down) {
    Screen* target = input_target();
    if (!target) return;
    link::InputMessage m;
    m.input = down ? link::InputKind::ButtonDown : link::InputKind::ButtonUp;
    m.button = static_cast<uint32_t>(b);
    send_input(*target, m);
}

void Keeper::on_key(const backend::KeyInfo& key, bool down) {
    Screen* target = input_target();
    if (!target) return;
    link::InputMessage m;
    m.input = down ? link::InputKind::KeyDown : link::InputKind::KeyUp;
    link::set_key(m, key);
    send_input(*target, m);
}

// A child that cannot keep up loses input, never the keeper its sleep.
void Keeper::send_input(Screen& s, link::InputMessage& m) {
    m.x = s.pointer.x;
    m.y = s.pointer.y;
    if (s.link_open) link::send_input(s.child.link_fd(), m);
}

} // namespace pelorin::keeper_wayland
