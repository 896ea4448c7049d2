#pragma once
// The frame every shape builder but "Staff" follows; included by the builders' files only.

#include <cstdint>

#include "SoundMesh.h"

template <class FirstEnd, class LastEnd>
void SoundMesh::addBandWithEnds(int k, float height, float gate, const ofVec3f& band, FirstEnd firstEnd,
                                LastEnd lastEnd) {
    // The comparisons with 0 are exact: +0 and -0 both leave the end out.
    if (k == 0 && gate != 0) {
        const SliceEnd end = firstEnd();
        addBaseVertex(end.floor, end.floorColor);
        addBaseVertex(end.edge, end.edgeColor);
        currentSlice.firstBase = true;
    }
    addBandVertex(k, height, band);
    const int64_t lastK = (static_cast<int64_t>(bandAnalyzer.getNumBands()) - 1) * meshSpacingWidth;
    if (k == lastK && gate != 0) {
        const SliceEnd end = lastEnd();
        addBaseVertex(end.edge, end.edgeColor);
        addBaseVertex(end.floor, end.floorColor);
        currentSlice.lastBase = true;
    }
}
