#pragma once
// How consecutive time slices of the mesh are joined by triangles.
//
// A full slice of n bands holds S = n + 4 vertices in fixed places:
//   0 floor of the first band, 1 edge of the first band, 2 .. n+1 the band vertices,
//   n+2 edge of the last band, n+3 floor of the last band.
// While every slice of the mesh is full, the slice grown at time index t is joined by a fixed pattern:
// places of slice t - 1 at (t - 1) x S onwards to places of slice t at t x S onwards. Those are the
// vertices of the slices grown at these time indices in an ordinary run, and the vertices inside the
// earlier slices when the slice went elsewhere: behind them after "Max Mesh Length" was lowered below the
// time index, or after slices of more bands in the frame that lowered the band count.
// Some slices hold fewer: an end whose band height is exactly 0 gets no floor and edge vertex, and the
// "Staff" shape has no base vertices at all. Once the mesh holds such a slice the fixed places no longer
// match, so slices are joined by where they actually lie: a short slice keeps the numbering of the
// places, the places it lacks are absent, and a triangle that touches an absent place is left out. For
// two full slices grown one after the other that is the same strip of quads plus closing triangles.

#include <cstdint>
#include <vector>

struct SliceLayout {
    uint32_t start = 0;      // mesh index of the slice's first vertex
    int bands = 0;           // band vertices the slice received
    bool firstBase = false;  // floor and edge vertex of the first band are present
    bool lastBase = false;   // edge and floor vertex of the last band are present
    int timeIndex = -1;      // time index the slice was grown at; -1: no slice
};

// Appends to `out` three indices per triangle that joins `cur` to `prev`, for slices of n bands.
// Nothing is joined when cur is the first slice of a run (time index 0), when prev was not grown at the
// time index just before cur, or when either slice did not receive exactly n band vertices (a band count
// that changed between them, or a "Select Type" that grows nothing).
void appendSliceTriangles(const SliceLayout& prev, const SliceLayout& cur, int n, std::vector<uint32_t>& out);

// Appends the fixed pattern that joins the slice grown at time index t to the one before it, for slices of
// n bands: nothing when t is 0 (the first slice of a run). A triangle naming a vertex at or past
// vertexCount is left out.
void appendFullSliceTriangles(int t, int n, uint64_t vertexCount, std::vector<uint32_t>& out);
