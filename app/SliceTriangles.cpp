#include "SliceTriangles.h"

#include <algorithm>

namespace {

constexpr uint64_t kAbsent = UINT64_MAX;

// Mesh index of place j of a slice laid out for n bands, or kAbsent.
uint64_t placeIndex(const SliceLayout& s, int j, int n) {
    if (j < 2) return s.firstBase ? s.start + static_cast<uint64_t>(j) : kAbsent;
    const uint64_t lead = s.firstBase ? 2u : 0u;
    if (j < n + 2) return s.start + lead + static_cast<uint64_t>(j - 2);
    return s.lastBase ? s.start + lead + static_cast<uint64_t>(n + (j - n - 2)) : kAbsent;
}

// With t >= 2 the first quad comes once more, then the two triangles that close the strip from the last
// place back to the first (the bottom of the solid between the two floors). Then one quad per pair of
// neighbouring places. P(j) and Q(j) give the mesh index of place j of the earlier and the later slice;
// a triangle that touches an absent place (kAbsent, or not below `limit`) is left out.
template <class PrevPlace, class CurPlace>
void appendJoin(int t, uint32_t S, uint64_t limit, PrevPlace P, CurPlace Q, std::vector<uint32_t>& out) {
    auto triangle = [&](uint64_t a, uint64_t b, uint64_t c) {
        if (a >= limit || b >= limit || c >= limit) return;
        out.push_back(static_cast<uint32_t>(a));
        out.push_back(static_cast<uint32_t>(b));
        out.push_back(static_cast<uint32_t>(c));
    };
    out.reserve(out.size() + 3 * (2 * (S - 1) + 4));
    if (t >= 2) {
        triangle(P(0), P(1), Q(0));
        triangle(Q(0), P(1), Q(1));
        triangle(P(0), P(S - 1), Q(0));
        triangle(P(S - 1), Q(S - 1), Q(0));
    }
    for (uint32_t j = 1; j < S; ++j) {
        triangle(P(j - 1), P(j), Q(j - 1));
        triangle(P(j), Q(j), Q(j - 1));
    }
}

}  // namespace

void appendSliceTriangles(const SliceLayout& prev, const SliceLayout& cur, int n, std::vector<uint32_t>& out) {
    const int t = cur.timeIndex;
    if (n < 0) n = 0;
    if (t <= 0 || prev.timeIndex != t - 1 || prev.bands != n || cur.bands != n) return;
    const uint32_t S = static_cast<uint32_t>(n) + 4;
    appendJoin(
        t, S, kAbsent, [&](uint32_t j) { return placeIndex(prev, static_cast<int>(j), n); },
        [&](uint32_t j) { return placeIndex(cur, static_cast<int>(j), n); }, out);
}

void appendFullSliceTriangles(int t, int n, uint64_t vertexCount, std::vector<uint32_t>& out) {
    if (n < 0) n = 0;
    if (t <= 0) return;
    const uint32_t S = static_cast<uint32_t>(n) + 4;
    const uint64_t p = static_cast<uint64_t>(t - 1) * S;
    const uint64_t q = static_cast<uint64_t>(t) * S;
    // 32-bit indices name no vertex past UINT32_MAX.
    const uint64_t limit = std::min<uint64_t>(vertexCount, uint64_t{UINT32_MAX} + 1);
    appendJoin(
        t, S, limit, [p](uint32_t j) { return p + j; }, [q](uint32_t j) { return q + j; }, out);
}
