// One tick's present under the keeper: a 192 x 320 block of the saver window
// composed into a 1920 x 1080 shared screen image (a prompt above it) and
// its Present sent over the link, in each display format; in 256 colours
// the palette moves on every tick, as the ball's does. Nothing may allocate.
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include "bench/alloc_count.h"
#include "platform/backend/link/link.h"
#include "platform/core/link_protocol.h"
#include "platform/core/shared_image.h"

using namespace pelorin;

namespace {

constexpr int kW = 192, kH = 320;

Format format_of(int64_t i) {
    return i == 0 ? Format::Planar16 : i == 1 ? Format::Indexed256 : Format::Direct;
}

void BM_LinkPresentTick(benchmark::State& state) {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) {
        state.SkipWithError("no socket pair");
        return;
    }
    SharedImage image;
    if (!image.create(1920, 1080)) {
        state.SkipWithError("no shared memory");
        return;
    }
    image.mark_removed();
    link::ScreenMessage screen;
    screen.image = image.layout();
    link::send_screen(sv[0], screen);
    ColorTable colors;
    colors.configure(format_of(state.range(0)));
    std::string error;
    auto backend = backend::make_link_backend(sv[1], {}, colors, error);
    if (!backend) {
        state.SkipWithError(error.c_str());
        return;
    }
    backend::TopLevelAttributes attributes;
    attributes.role = backend::Role::Saver;
    attributes.rect = {0, 0, 1920, 1080};
    auto saver = backend->create_toplevel(attributes);
    attributes.role = backend::Role::OverSaver;
    attributes.rect = {800, 400, 1200, 600};
    auto prompt = backend->create_toplevel(attributes);
    saver->set_visible(true);
    prompt->set_visible(true);
    backend::TopLevel* order[] = {saver.get(), prompt.get()};
    backend->restack(order);
    link::Message m;
    while (link::receive_from_program(sv[0], m) == link::Received::Message) {}

    int x = 300;
    uint8_t level = 0;
    allocationCount = 0;
    for (auto _ : state) {
        countingAllocations = true;
        if (colors.format() == Format::Indexed256)
            colors.set_system_entry(kFirstPaletteSlot, {level++, 0, 0});
        const Rect block{x, 300, x + kW, 300 + kH};
        saver->present({&block, 1});
        countingAllocations = false;
        link::receive_from_program(sv[0], m);
        x = 300 + (x + 7) % 900;
    }
    state.counters["allocations"] = static_cast<double>(allocationCount);
    if (allocationCount) state.SkipWithError("the present allocated");
    state.SetBytesProcessed(state.iterations() * 4LL * kW * kH);
    prompt.reset();
    saver.reset();
    backend.reset();
    close(sv[0]);
}
BENCHMARK(BM_LinkPresentTick)->Arg(0)->Arg(1)->Arg(2);

} // namespace
