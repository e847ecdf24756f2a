// The visible parts of a rectangle under covers: on random layouts, every
// pixel that no cover hides is in exactly one piece, and no hidden one is.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/backend/link/uncovered.h"

using pelorin::Rect;
using pelorin::backend::linked::Uncovered;

namespace {

// Corners fall in -4 to size + 4, so 24 gives -4 to 28. Sorting each pair keeps the edges in
// order; two equal draws make an empty rectangle, a case the test takes too.
Rect random_rect(std::mt19937& rng, int size) {
    std::uniform_int_distribution<int> at(-4, size + 4);
    const int a = at(rng), b = at(rng), c = at(rng), d = at(rng);
    return {std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d)};
}

} // namespace

TEST(LinkUncovered, PiecesTileWhatNoCoverHides) {
    constexpr int kSize = 24;
    std::mt19937 rng(18);
    // One object serves all the rounds, so anything left over from an earlier layout would show up
    // as a wrong count.
    Uncovered uncovered;
    for (int round = 0; round < 500; ++round) {
        const Rect area = random_rect(rng, kSize);
        // From none to five covers; with none, the whole area must come back.
        std::vector<Rect> covers(static_cast<size_t>(round % 6));
        for (Rect& c : covers) c = random_rect(rng, kSize);
        // Counts, not flags: 2 betrays overlapping pieces, 0 a gap. Adding 5 maps -5..28 to 0..33,
        // a margin around every rectangle.
        std::vector<int> hits((kSize + 10) * (kSize + 10), 0);
        uncovered.for_each(area, covers, [&](const Rect& piece) {
            // An empty piece would add no hits, so the counts below could not reveal it.
            ASSERT_FALSE(piece.empty());
            for (int y = piece.top; y < piece.bottom; ++y)
                for (int x = piece.left; x < piece.right; ++x) ++hits[(y + 5) * (kSize + 10) + x + 5];
        });
        for (int y = -5; y < kSize + 5; ++y)
            for (int x = -5; x < kSize + 5; ++x) {
                bool shows = area.contains({x, y});
                for (const Rect& c : covers) shows = shows && !c.contains({x, y});
                ASSERT_EQ(hits[(y + 5) * (kSize + 10) + x + 5], shows ? 1 : 0)
                    << "round " << round << " at " << x << "," << y;
            }
    }
}
