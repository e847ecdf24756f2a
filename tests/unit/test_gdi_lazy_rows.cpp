// Large surfaces keep rows out of memory until they are needed: a row never
// written, cleared whole or copied whole from such a row, or showing a
// backdrop. Whatever is done to them, every pixel reads as it would in a
// surface that holds all its rows in memory, and the rows that nobody wrote
// stay out of it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/gdi_fixture.h"

using namespace pelorin;
using namespace pelorin::gdi;
using pelorin::testing::DisplayFormat;
using pelorin::testing::MemoryDc;
using pelorin::testing::WindowDc;

namespace {

constexpr int kW = 640, kH = 480; // 1.2 MB of direct colour: kept lazily
constexpr int kPictureW = 600, kPictureH = 470;

// A picture a little smaller than the surfaces: what lies past it is black.
class Picture final : public Backdrop {
public:
    static uint32_t at(int x, int y) {
        if (x < 0 || y < 0 || x >= kPictureW || y >= kPictureH) return 0;
        return (static_cast<uint32_t>(x) * 7919u + static_cast<uint32_t>(y) * 104729u) & 0x00FFFFFFu;
    }
    void fill_row(int x, int y, int width, uint32_t* out) const override {
        for (int i = 0; i < width; ++i) out[i] = at(x + i, y);
    }
};

// The same surfaces twice: lazy ones, and ones over memory of the test's own,
// which hold every row.
struct Pair {
    std::vector<uint32_t> memory;
    Surface lazy, eager;
    Pair() : memory(static_cast<size_t>(kW) * kH), lazy(Format::Direct, kW, kH) {
        eager = Surface(Format::Direct, kW, kH, reinterpret_cast<uint8_t*>(memory.data()), kW * 4);
    }
};

// Compared through peek, which leaves the rows where they are (get() would
// bring each into memory).
void expect_same(const Pair& p, const std::string& step) {
    std::vector<uint32_t> scratch(kW);
    for (int y = 0; y < kH; ++y) {
        const auto* lazy = reinterpret_cast<const uint32_t*>(
            p.lazy.peek(y, 0, kW, reinterpret_cast<uint8_t*>(scratch.data())));
        for (int x = 0; x < kW; ++x)
            if (lazy[x] != p.eager.get(x, y)) {
                ADD_FAILURE() << step << ": differs at " << x << "," << y;
                return;
            }
    }
}

int rows_in_memory(const Surface& s) {
    int n = 0;
    for (int y = 0; y < s.height(); ++y) n += s.row_kind(y) == RowKind::Memory;
    return n;
}

TEST(GdiLazyRows, EveryStepReadsAsSurfacesInMemoryWould) {
    auto picture = std::make_shared<Picture>();
    Pair a, b;
    ASSERT_FALSE(a.eager.has_lazy_rows());
    EXPECT_EQ(rows_in_memory(a.lazy), 0) << "a new large surface";
    // Each step, and how many rows of a and b are in memory after it (-1:
    // not counted): only rows written in part or with a colour, and copies
    // of those, take memory, and a copy of a picture from another place.
    struct Step {
        const char* name;
        std::function<void(Surface& a, Surface& b)> run;
        int a_rows, b_rows;
    };
    const Step steps[] = {
        {"a shows the picture",
         [&](Surface& s, Surface&) {
             s.show_backdrop(picture, {3, 5});
         },
         0, 0},
        {"rows of a cleared whole",
         [](Surface& s, Surface&) {
             s.fill({0, 10, kW, 20}, 0);
         },
         0, 0},
        {"a block written",
         [](Surface& s, Surface&) {
             s.fill({5, 30, 50, 40}, 0x123456);
         },
         10, 0},
        {"a pixel set", [](Surface& s, Surface&) { s.set(600, 470, 0xFEDCBA); }, 11, 0},
        {"b copies a whole", [](Surface& s, Surface& t) { t.copy_rows(s, 0, kH, 0); }, 11, 11},
        {"rows of b filled whole",
         [](Surface&, Surface& t) {
             t.fill({0, 100, kW, 110}, 0xABCDEF);
         },
         11, 21},
        {"b copies rows of a from below", [](Surface& s, Surface& t) { t.copy_rows(s, 200, 300, 7); }, 11,
         121},
        {"b copies rows of a past its end", [](Surface& s, Surface& t) { t.copy_rows(s, 400, kH, 60); }, 11,
         -1},
        {"a copies b back", [](Surface& s, Surface& t) { s.copy_rows(t, 0, kH, 0); }, -1, -1},
        {"a shows the picture from elsewhere",
         [&](Surface& s, Surface&) {
             s.show_backdrop(picture, {-9, 2});
         },
         0, -1},
        {"b copies a, whose picture lies elsewhere", [](Surface& s, Surface& t) { t.copy_rows(s, 0, kH, 0); },
         0, 0},
        {"rows of a cleared whole again",
         [](Surface& s, Surface&) {
             s.fill({0, 0, kW, 50}, 0);
         },
         0, 0},
        {"a written, then copied whole",
         [](Surface& s, Surface&) {
             s.fill({0, 60, 1, 62}, 0x00FF00);
             s = Surface(s);
         },
         2, 0},
    };
    for (const Step& step : steps) {
        step.run(a.lazy, b.lazy);
        step.run(a.eager, b.eager);
        expect_same(a, std::string("a after ") + step.name);
        expect_same(b, std::string("b after ") + step.name);
        if (step.a_rows >= 0) {
            EXPECT_EQ(rows_in_memory(a.lazy), step.a_rows) << "a after " << step.name;
        }
        if (step.b_rows >= 0) {
            EXPECT_EQ(rows_in_memory(b.lazy), step.b_rows) << "b after " << step.name;
        }
    }
}

TEST(GdiLazyRows, ReadingALazyRowGivesItNoMemoryAndWritingPartOfOneFillsItFirst) {
    auto picture = std::make_shared<Picture>();
    Surface s(Format::Direct, kW, kH);
    s.show_backdrop(picture, {0, 0});
    std::vector<uint8_t> scratch(kW * 4);
    const auto* peeked = reinterpret_cast<const uint32_t*>(s.peek(40, 10, 20, scratch.data()));
    for (int i = 0; i < 20; ++i) ASSERT_EQ(peeked[i], Picture::at(10 + i, 40));
    EXPECT_EQ(s.row_kind(40), RowKind::Backdrop);
    s.set(100, 40, 0x0000FF);
    EXPECT_EQ(s.row_kind(40), RowKind::Memory);
    EXPECT_EQ(s.get(99, 40), Picture::at(99, 40));
    EXPECT_EQ(s.get(100, 40), 0x0000FFu);
    // A row cleared after it was written reads as zero everywhere.
    s.fill(s.bounds(), 0);
    EXPECT_EQ(s.row_kind(40), RowKind::Zero);
    EXPECT_EQ(s.get(99, 40), 0u);
    s.set(0, 40, 1);
    EXPECT_EQ(s.get(100, 40), 0u) << "the row's old pixels are gone from memory too";
}

// The saver's own calls on a full-screen window: the snapshot taken, the
// background erased (black or the snapshot), a block composed from the
// snapshot. The window's rows and the snapshot bitmap's stay out of memory
// until the block reads the bitmap's and writes the window's.
TEST(GdiLazyRows, TheSaversStartTouchesOnlyTheRowsItDraws) {
    DisplayFormat display_format(Format::Direct);
    auto picture = std::make_shared<Picture>();
    for (const bool keep_desktop : {false, true}) {
        SCOPED_TRACE(keep_desktop ? "over the desktop" : "over black");
        WindowDc window(Format::Direct, kW, kH);
        window.surface.show_backdrop(picture, {0, 0});
        MemoryDc snapshot(kW, kH), scratch(192, 320);
        BitBlt(snapshot.dc, 0, 0, kW, kH, window.dc, 0, 0, SRCCOPY);
        if (keep_desktop) {
            BitBlt(window.dc, 0, 0, kW, kH, snapshot.dc, 0, 0, SRCCOPY);
        } else {
            const RECT all{0, 0, kW, kH};
            FillRect(window.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        EXPECT_EQ(rows_in_memory(window.surface), 0);
        EXPECT_EQ(rows_in_memory(snapshot.surface()), 0);
        BitBlt(scratch.dc, 0, 0, 192, 320, snapshot.dc, 300, 100, SRCCOPY);
        BitBlt(window.dc, 300, 100, 192, 320, scratch.dc, 0, 0, SRCCOPY);
        // The rows read, and those written, and no others.
        EXPECT_EQ(rows_in_memory(snapshot.surface()), 320);
        EXPECT_EQ(rows_in_memory(window.surface), 320);
        for (int y = 0; y < kH; y += 7)
            for (int x = 0; x < kW; x += 3) {
                const bool in_block = x >= 300 && x < 492 && y >= 100 && y < 420;
                const uint32_t background = keep_desktop ? Picture::at(x, y) : 0u;
                ASSERT_EQ(window.at(x, y), in_block ? Picture::at(x, y) : background) << x << "," << y;
                ASSERT_EQ(snapshot.surface().get(x, y), Picture::at(x, y)) << x << "," << y;
            }
    }
}

} // namespace
