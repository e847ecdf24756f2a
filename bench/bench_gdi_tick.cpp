// One animation tick with the desktop kept (four 192 x 320 transfers) against
// a memcpy of the same bytes, in each display format.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/display.h"
#include "win16.h"

using namespace pelorin;
using namespace pelorin::gdi;

namespace {

// Times the drawing of one moving sprite frame: the desktop snapshot goes into a scratch bitmap,
// the mask is combined by SRCAND and the image by SRCPAINT, then the result goes to the window. A
// second benchmark copies as many bytes in plain rows. Both pick the display format from the same
// argument and report bytes per second, so their rates can be compared directly.
constexpr int kW = 192, kH = 320;

Format format_of(int64_t i) {
    return i == 0 ? Format::Planar16 : i == 1 ? Format::Indexed256 : Format::Direct;
}

void BM_AnimationTick(benchmark::State& state) {
    // The display gets its format first, because the window surface and the compatible bitmaps
    // follow it.
    display().configure(format_of(state.range(0)), {1024, 768});
    Surface window(display().format(), 1024, 768);
    window.set_track_dirty(true);
    HDC image = CreateCompatibleDC(0), mask = CreateCompatibleDC(0), scratch = CreateCompatibleDC(0),
        snapshot = CreateCompatibleDC(0);
    HBITMAP bi = CreateCompatibleBitmap(0, kW, kH), bm = CreateCompatibleBitmap(0, kW, kH),
            bs = CreateCompatibleBitmap(0, kW, kH), bd = CreateCompatibleBitmap(0, 1024, 768);
    int x = 300, y = 300;
    for (auto _ : state) {
        HDC dc = open_window_dc(&window, {}, window.bounds());
        HGDIOBJ a = SelectObject(image, bi), b = SelectObject(mask, bm), c = SelectObject(scratch, bs),
                d = SelectObject(snapshot, bd);
        BitBlt(scratch, 0, 0, kW, kH, snapshot, x - 64, y - 128, SRCCOPY);
        StretchBlt(scratch, 0, 0, kW, kH, mask, 0, 0, kW, kH, SRCAND);
        StretchBlt(scratch, 0, 0, kW, kH, image, 0, 0, kW, kH, SRCPAINT);
        BitBlt(dc, x - 64, y - 128, kW, kH, scratch, 0, 0, SRCCOPY);
        // The old objects go back so that no bitmap is still selected in a DC when it is deleted
        // after the loop.
        SelectObject(snapshot, d);
        SelectObject(scratch, c);
        SelectObject(mask, b);
        SelectObject(image, a);
        close_window_dc(dc);
        window.dirty().clear();
        // x stays within 300 to 499 (300, 407, 314, 421), so the block's left edge lies between
        // 236 and 435 and is never clipped.
        x = 300 + (x + 7) % 200;
    }
    state.SetBytesProcessed(state.iterations() * 4LL * kW * kH * bytes_per_pixel(display().format()));
    for (HDC h : {image, mask, scratch, snapshot}) DeleteDC(h);
    for (HBITMAP h : {bi, bm, bs, bd}) DeleteObject(h);
}
BENCHMARK(BM_AnimationTick)->Arg(0)->Arg(1)->Arg(2);

// The yardstick: the same bytes moved by memcpy, row by row.
void BM_TickBytesMemcpy(benchmark::State& state) {
    const size_t row = static_cast<size_t>(kW) * bytes_per_pixel(format_of(state.range(0)));
    std::vector<uint8_t> a(row * kH * 4, 1), b(row * kH * 4, 2);
    for (auto _ : state) {
        for (int i = 0; i < 4 * kH; ++i) std::memcpy(b.data() + i * row, a.data() + i * row, row);
        // Keeps the compiler from dropping copies whose result is not read.
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 4LL * kH * row);
}
BENCHMARK(BM_TickBytesMemcpy)->Arg(0)->Arg(1)->Arg(2);

} // namespace
