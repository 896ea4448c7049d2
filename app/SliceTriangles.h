#pragma once
// How consecutive time slices of the mesh are joined by triangles.
//
// A full slice of n bands holds n + 4 vertices in fixed places ("slots"):
//   0 floor of the first band, 1 edge of the first band, 2 .. n+1 the band vertices,
//   n+2 edge of the last band, n+3 floor of the last band.
// Some slices hold fewer: an end whose band height is exactly 0 gets no floor and edge vertex, and the
// "Staff" shape has no base vertices at all. Such a slice still keeps the slot numbering; its missing
// slots are simply absent, and a triangle that touches an absent slot is left out. For two full slices
// grown one after the other the result is exactly the strip of quads plus the closing triangles.

#include <cstdint>

struct SliceLayout {
    uint32_t start = 0;      // mesh index of the slice's first vertex
    int bands = 0;           // band vertices the slice received
    bool firstBase = false;  // floor and edge vertex of the first band are present
    bool lastBase = false;   // edge and floor vertex of the last band are present
    int timeIndex = -1;      // time index the slice was grown at; -1: no slice

    uint32_t vertexCount() const {
        return static_cast<uint32_t>(bands) + (firstBase ? 2u : 0u) + (lastBase ? 2u : 0u);
    }
};

namespace slice_triangles {

constexpr uint32_t kAbsent = UINT32_MAX;

// Mesh index of slot j of a slice laid out for n bands, or kAbsent.
inline uint32_t slotIndex(const SliceLayout& s, int j, int n) {
    if (j < 2) return s.firstBase ? s.start + static_cast<uint32_t>(j) : kAbsent;
    const uint32_t lead = s.firstBase ? 2u : 0u;
    if (j < n + 2) return s.start + lead + static_cast<uint32_t>(j - 2);
    return s.lastBase ? s.start + lead + static_cast<uint32_t>(n + (j - n - 2)) : kAbsent;
}

}  // namespace slice_triangles

// Calls addIndex three times per triangle that joins `cur` to `prev`, for slices of n bands.
// Nothing is joined when cur is the first slice of a run (time index 0), when prev was not grown at the
// time index just before cur, or when either slice did not receive exactly n band vertices (a band count
// that changed between them, or a "Select Type" that grows nothing).
template <class AddIndex>
void addSliceTriangles(const SliceLayout& prev, const SliceLayout& cur, int n, AddIndex&& addIndex) {
    using slice_triangles::kAbsent;
    using slice_triangles::slotIndex;
    const int t = cur.timeIndex;
    if (n < 0) n = 0;
    if (t <= 0 || prev.timeIndex != t - 1 || prev.bands != n || cur.bands != n) return;
    const int slots = n + 4;
    auto full = [n](const SliceLayout& s) { return s.firstBase && s.lastBase && s.bands == n; };
    if (full(prev) && full(cur)) {
        // The usual case: every place present, place j at start + j. With t >= 2 the first quad comes once
        // more, then the two triangles that close the strip from the last place back to the first (the
        // bottom of the solid between the two floors).
        const uint32_t p = prev.start, q = cur.start, S = static_cast<uint32_t>(slots);
        if (t >= 2) {
            for (uint32_t i : {p, p + 1, q, q, p + 1, q + 1, p, p + S - 1, q, p + S - 1, q + S - 1, q}) addIndex(i);
        }
        for (uint32_t j = 1; j < S; ++j) {
            for (uint32_t i : {p + j - 1, p + j, q + j - 1, p + j, q + j, q + j - 1}) addIndex(i);
        }
        return;
    }
    auto P = [&](int j) { return slotIndex(prev, j, n); };
    auto Q = [&](int j) { return slotIndex(cur, j, n); };
    auto triangle = [&](uint32_t a, uint32_t b, uint32_t c) {
        if (a == kAbsent || b == kAbsent || c == kAbsent) return;
        addIndex(a);
        addIndex(b);
        addIndex(c);
    };
    // As the usual case, leaving out every triangle that touches an absent place.
    if (t >= 2) {
        triangle(P(0), P(1), Q(0));
        triangle(Q(0), P(1), Q(1));
        triangle(P(0), P(slots - 1), Q(0));
        triangle(P(slots - 1), Q(slots - 1), Q(0));
    }
    for (int j = 1; j < slots; ++j) {
        triangle(P(j - 1), P(j), Q(j - 1));
        triangle(P(j), Q(j), Q(j - 1));
    }
}
