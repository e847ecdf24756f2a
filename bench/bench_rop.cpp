// Raster operations through BitBlt: a 192 x 320 block from a bitmap into a
// larger one at an odd place, row by row, in each display format, for the
// saver's operations, for operations of the general truth table and for all
// 256 of them in turn; beside a memcpy of the bytes each pass reads and
// writes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/gdi/display.h"
#include "win16.h"

using namespace pelorin;
using namespace pelorin::gdi;

namespace {

constexpr int kW = 192, kH = 320, kDestW = 1024, kDestH = 768;

Format FormatOf(int64_t i) {
    return i == 0 ? Format::Planar16 : i == 1 ? Format::Indexed256 : Format::Direct;
}

const char* FormatName(int64_t i) { return i == 0 ? "16" : i == 1 ? "256" : "direct"; }

// Source, destination and a pattern brush, with something in every pixel.
class RopBench {
public:
    explicit RopBench(Format f) {
        display().configure(f, {kDestW, kDestH});
        src_ = CreateCompatibleDC(0);
        dst_ = CreateCompatibleDC(0);
        src_bitmap_ = CreateCompatibleBitmap(0, kW, kH);
        dst_bitmap_ = CreateCompatibleBitmap(0, kDestW, kDestH);
        old_src_ = SelectObject(src_, src_bitmap_);
        old_dst_ = SelectObject(dst_, dst_bitmap_);
        for (int y = 0; y < kH; y += 7)
            for (int x = 0; x < kW; x += 5) SetPixel(src_, (int16_t)x, (int16_t)y, RGB(x, y, x ^ y));
        brush_ = CreateSolidBrush(RGB(0, 128, 128));
        old_brush_ = SelectObject(dst_, brush_);
    }
    ~RopBench() {
        SelectObject(dst_, old_brush_);
        SelectObject(dst_, old_dst_);
        SelectObject(src_, old_src_);
        DeleteObject(brush_);
        DeleteObject(dst_bitmap_);
        DeleteObject(src_bitmap_);
        DeleteDC(dst_);
        DeleteDC(src_);
    }
    RopBench(const RopBench&) = delete;
    RopBench& operator=(const RopBench&) = delete;

    void blit(DWORD rop) { BitBlt(dst_, 301, 203, kW, kH, src_, 0, 0, rop); }

private:
    HDC src_, dst_;
    HBITMAP src_bitmap_, dst_bitmap_;
    HBRUSH brush_;
    HGDIOBJ old_src_, old_dst_, old_brush_;
};

int64_t BlockBytes(Format f) { return int64_t{kW} * kH * bytes_per_pixel(f); }

// A raster code from its truth table (the low word does not matter here).
DWORD Rop3(int table) { return static_cast<DWORD>(table) << 16; }

// The saver's composition passes and some without a fast path of their own.
const struct {
    const char* name;
    int table;
} kNamed[] = {
    {"SRCCOPY", 0xCC}, {"SRCAND", 0x88},    {"SRCPAINT", 0xEE}, {"MERGECOPY", 0xC0},
    {"DSna", 0x22},    {"PATINVERT", 0x5A}, {"PSDPxax", 0xB8},  {"DPSoon", 0x01},
};

void BM_Rop(benchmark::State& state) {
    RopBench b(FormatOf(state.range(0)));
    const auto& rop = kNamed[state.range(1)];
    for (auto _ : state) b.blit(Rop3(rop.table));
    state.SetBytesProcessed(state.iterations() * BlockBytes(FormatOf(state.range(0))));
    state.SetLabel(std::string(FormatName(state.range(0))) + " " + rop.name);
}
BENCHMARK(BM_Rop)
    ->ArgsProduct({{0, 1, 2}, benchmark::CreateDenseRange(0, 7, 1)})
    ->ArgNames({"format", "rop"});

// Every code once per iteration: the bytes of 256 passes.
void BM_EveryRop3(benchmark::State& state) {
    RopBench b(FormatOf(state.range(0)));
    for (auto _ : state)
        for (int t = 0; t < 256; ++t) b.blit(Rop3(t));
    state.SetBytesProcessed(state.iterations() * 256 * BlockBytes(FormatOf(state.range(0))));
    state.SetLabel(FormatName(state.range(0)));
}
BENCHMARK(BM_EveryRop3)->DenseRange(0, 2)->ArgName("format");

// The yardstick: the block's rows copied by memcpy between the same sizes.
void BM_RopMemcpy(benchmark::State& state) {
    const int bpp = bytes_per_pixel(FormatOf(state.range(0)));
    const size_t row = static_cast<size_t>(kW) * bpp, dest_row = static_cast<size_t>(kDestW) * bpp;
    std::vector<uint8_t> src(row * kH, 1), dst(dest_row * kDestH, 2);
    for (auto _ : state) {
        for (int y = 0; y < kH; ++y)
            std::memcpy(dst.data() + (203 + y) * dest_row + 301 * bpp, src.data() + y * row, row);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * BlockBytes(FormatOf(state.range(0))));
    state.SetLabel(FormatName(state.range(0)));
}
BENCHMARK(BM_RopMemcpy)->DenseRange(0, 2)->ArgName("format");

} // namespace
