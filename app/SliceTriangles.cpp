#include "SliceTriangles.h"

namespace {

constexpr uint32_t kAbsent = UINT32_MAX;

// Mesh index of place j of a slice laid out for n bands, or kAbsent.
uint32_t placeIndex(const SliceLayout& s, int j, int n) {
    if (j < 2) return s.firstBase ? s.start + static_cast<uint32_t>(j) : kAbsent;
    const uint32_t lead = s.firstBase ? 2u : 0u;
    if (j < n + 2) return s.start + lead + static_cast<uint32_t>(j - 2);
    return s.lastBase ? s.start + lead + static_cast<uint32_t>(n + (j - n - 2)) : kAbsent;
}

}  // namespace

void appendSliceTriangles(const SliceLayout& prev, const SliceLayout& cur, int n, std::vector<uint32_t>& out) {
    const int t = cur.timeIndex;
    if (n < 0) n = 0;
    if (t <= 0 || prev.timeIndex != t - 1 || prev.bands != n || cur.bands != n) return;
    const uint32_t S = static_cast<uint32_t>(n) + 4;

    // With t >= 2 the first quad comes once more, then the two triangles that close the strip from the
    // last place back to the first (the bottom of the solid between the two floors). Then one quad per
    // pair of neighbouring places. A triangle that touches a place either slice lacks is left out.
    auto P = [&](uint32_t j) { return placeIndex(prev, static_cast<int>(j), n); };
    auto Q = [&](uint32_t j) { return placeIndex(cur, static_cast<int>(j), n); };
    auto triangle = [&](uint32_t a, uint32_t b, uint32_t c) {
        if (a == kAbsent || b == kAbsent || c == kAbsent) return;
        out.push_back(a);
        out.push_back(b);
        out.push_back(c);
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
