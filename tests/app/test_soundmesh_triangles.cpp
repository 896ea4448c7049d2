// How consecutive slices are joined by triangles, for full slices and for slices missing base vertices.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "SliceTriangles.h"

namespace {

using Indices = std::vector<uint32_t>;

Indices join(const SliceLayout& prev, const SliceLayout& cur, int n) {
    Indices out = {7, 7, 7};  // appended after what the vector holds
    appendSliceTriangles(prev, cur, n, out);
    EXPECT_EQ(Indices(out.begin(), out.begin() + 3), (Indices{7, 7, 7}));
    return Indices(out.begin() + 3, out.end());
}

SliceLayout fullSlice(int n, int t) {
    SliceLayout s;
    s.start = static_cast<uint32_t>(t * (n + 4));
    s.bands = n;
    s.firstBase = s.lastBase = true;
    s.timeIndex = t;
    return s;
}

}  // namespace

TEST(SliceTriangles, FirstJoinOfThirtyTwoBandsIsAStripOfQuads) {
    const Indices got = join(fullSlice(32, 0), fullSlice(32, 1), 32);
    ASSERT_EQ(got.size(), 70u * 3);
    const Indices head = {0, 1, 36, 1, 37, 36, 1, 2, 37, 2, 38, 37};
    EXPECT_EQ(Indices(got.begin(), got.begin() + 12), head);
    const Indices tail = {34, 35, 70, 35, 71, 70};
    EXPECT_EQ(Indices(got.end() - 6, got.end()), tail);
    // Quad j joins places j-1 and j of slice 0 (vertices 0..35) to the same places of slice 1 (36..71).
    for (uint32_t j = 1; j < 36; ++j) {
        const uint32_t* tri = &got[(j - 1) * 6];
        EXPECT_EQ(Indices(tri, tri + 6), (Indices{j - 1, j, 36 + j - 1, j, 36 + j, 36 + j - 1})) << j;
    }
}

TEST(SliceTriangles, LaterJoinsStartWithTheClosingTriangles) {
    const Indices got = join(fullSlice(32, 1), fullSlice(32, 2), 32);
    ASSERT_EQ(got.size(), 74u * 3);
    const Indices head = {36, 37, 72, 72, 37, 73, 36, 71, 72, 71, 107, 72, 36, 37, 72, 37, 73, 72};
    EXPECT_EQ(Indices(got.begin(), got.begin() + 18), head);
    const Indices tail = {70, 71, 106, 71, 107, 106};
    EXPECT_EQ(Indices(got.end() - 6, got.end()), tail);
}

TEST(SliceTriangles, NothingJoinsTheFirstSliceOrSlicesThatDoNotFollowEachOther) {
    struct Case {
        const char* what;
        SliceLayout prev, cur;
        int n;
    };
    SliceLayout none;  // no previous slice in this run
    SliceLayout fewerBands = fullSlice(40, 4);
    fewerBands.start = 4 * 44;
    SliceLayout afterFewer = fullSlice(32, 5);
    afterFewer.start = 5 * 44;
    SliceLayout empty = fullSlice(32, 6);
    empty.bands = 0;
    empty.firstBase = empty.lastBase = false;
    const Case cases[] = {
        {"first slice of a run", fullSlice(32, 0), fullSlice(32, 0), 32},
        {"no previous slice", none, fullSlice(32, 3), 32},
        {"previous grown at another time index", fullSlice(32, 150), fullSlice(32, 51), 32},
        {"band count changed", fewerBands, afterFewer, 32},
        {"new slice without vertices", fullSlice(32, 5), empty, 32},
        {"previous slice without vertices", empty, fullSlice(32, 7), 32},
    };
    for (const Case& c : cases) EXPECT_TRUE(join(c.prev, c.cur, c.n).empty()) << c.what;
}

TEST(SliceTriangles, SlicesWithoutBaseVerticesJoinTheirBandsOnly) {
    // Rings of n points each, as the "Staff" shape grows them: slice 2 at 100..107, slice 3 at 108..115.
    const int n = 8;
    SliceLayout prev, cur;
    prev.start = 100;
    cur.start = 108;
    prev.bands = cur.bands = n;
    prev.timeIndex = 2;
    cur.timeIndex = 3;
    const Indices got = join(prev, cur, n);
    Indices want;
    for (uint32_t i = 1; i < static_cast<uint32_t>(n); ++i) {
        const Indices quad = {100 + i - 1, 100 + i, 108 + i - 1, 100 + i, 108 + i, 108 + i - 1};
        want.insert(want.end(), quad.begin(), quad.end());
    }
    EXPECT_EQ(got, want);
}

TEST(SliceTriangles, AMissingEndLeavesOutOnlyTheTrianglesThatTouchIt) {
    // Previous slice full (0..11 for n = 8), new slice without its first band's base vertices: it holds
    // the 8 bands at 12..19 and the last band's edge and floor at 20, 21.
    const int n = 8;
    SliceLayout prev = fullSlice(n, 1);
    prev.start = 0;
    SliceLayout cur;
    cur.start = 12;
    cur.bands = n;
    cur.lastBase = true;
    cur.timeIndex = 2;
    const Indices got = join(prev, cur, n);
    ASSERT_EQ(got.size() % 3, 0u);
    // Place j of the new slice is vertex 12 + (j - 2) for j >= 2; places 0 and 1 do not exist.
    auto place = [](uint32_t j) { return 12 + (j - 2); };
    // The closing triangles all touch new place 0; of quad j (places j-1, j) both triangles need new
    // place j-1, so quads 1 and 2 are left out whole.
    Indices want;
    for (uint32_t j = 3; j < 12; ++j) {
        const Indices quad = {j - 1, j, place(j - 1), j, place(j), place(j - 1)};
        want.insert(want.end(), quad.begin(), quad.end());
    }
    EXPECT_EQ(got, want);
    for (uint32_t i : got) EXPECT_LT(i, 22u);
}

TEST(SliceTriangles, TheFixedPatternNamesOnlyVerticesTheMeshHolds) {
    // Slice 3 of 36 places would end at 143; the mesh holds 120 vertices, so only the triangles whose
    // later places lie below 120 (places 0 .. 11 of slice 3) are kept.
    Indices got;
    appendFullSliceTriangles(3, 32, 120, got);
    ASSERT_FALSE(got.empty());
    for (uint32_t i : got) EXPECT_LT(i, 120u);
    // Of the closing pair only the triangle without place 35 (vertex 143) stays.
    const Indices head = {72, 73, 108, 108, 73, 109, 72, 107, 108, 72, 73, 108};
    EXPECT_EQ(Indices(got.begin(), got.begin() + 12), head);
    EXPECT_EQ(got.size(), (3u + 2 * 11 + 1) * 3);  // three of the four, quads 1 .. 11, the first half of quad 12
    got.clear();
    appendFullSliceTriangles(0, 32, 1000, got);
    EXPECT_TRUE(got.empty()) << "the first slice of a run";
}
