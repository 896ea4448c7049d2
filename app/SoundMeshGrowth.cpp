// The growth engine: set-up, then per frame the shape and band-count checks, the analysis and one slice per
// sampled frame.

#include <algorithm>
#include <climits>
#include <cstdint>

#include "SoundMesh.h"
#include "ofLog.h"
#include "ofMath.h"
#include "ofTime.h"

namespace {

int saturateToInt(int64_t v) {
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

}  // namespace

void SoundMesh::setup() {
    bandAnalyzer.setup();
    timeIndex = 0;
    setupParameters();
}

void SoundMesh::update() {
    updateShapeType();

    if (lastBandCount != bandAnalyzer.getNumBands()) reset();
    lastBandCount = bandAnalyzer.getNumBands();

    bandAnalyzer.update();

    // Handed over after the analysis ran, so a changed value shapes the bands from the next frame on.
    bandAnalyzer.setFftPercentage(fftPercentage);
    bandAnalyzer.setNumBands(usableBandCount());
    bandAnalyzer.setHistoryLength(normVolHistoryLength);
    bandAnalyzer.setNormalize(normalizeOverHistory);
    bandAnalyzer.setMaxVolume(maxVolume);

    const ofColor& peak = peakColor.get();
    peakFloatColor = ofFloatColor(peak.r / 255.0f, peak.g / 255.0f, peak.b / 255.0f, 1.0f);

    growSlice();
}

void SoundMesh::updateShapeType() {
    const int type = selectType;
    if (type != lastShapeType) reset();
    lastShapeType = type;
    typeName.set(shapeTypeName(type));
}

void SoundMesh::growSlice() {
    if (pauseMesh) return;
    if (ofGetFrameNum() % static_cast<uint64_t>(effectiveFrameSkip()) != 0) return;
    if (!(bandAnalyzer.getMaxBandValue() > 1)) return;  // also stops on NaN
    const int n = bandAnalyzer.getNumBands();
    // One copy of the band values serves the whole slice: heights, colours and the "Plane" spikes.
    frameBands = bandAnalyzer.getBands();
    // Only in the frame that raised the band count: the bands were computed with fewer.
    if (static_cast<int64_t>(frameBands.size()) < n) return;
    if (!meshLengthUsable()) return;

    const bool normalize = bandAnalyzer.getNormalize();
    if (normalize) maxVolume.set(1);

    if (mesh.getNumVertices() == 0) reserveMeshRun(n);

    const int c = saturateToInt(static_cast<int64_t>(timePointSpacing) * (static_cast<int64_t>(timeIndex) - 1));
    currentSlice = SliceLayout{};
    currentSlice.start = static_cast<uint32_t>(mesh.getNumVertices());
    currentSlice.timeIndex = timeIndex;

    // Every band of the slice sees the same progress: c and "Max Mesh Length" do not change within it.
    // 2π is mapped to in single precision and divided out again in double precision.
    const float sliceProgress =
        static_cast<float>(ofMap(static_cast<float>(c), 0, maxMeshLength, 0, OF_TWO_PI_F, false) / OF_TWO_PI);
    // Bands at k = 0, W, 2W, ... while k < n x W: none when either is 0 or below. k stays a valid int even
    // for absurd widths from a settings file; the slice is then cut short.
    const int W = meshSpacingWidth;
    const int64_t end = n > 0 && W > 0 ? static_cast<int64_t>(n) * W : 0;
    for (int64_t k = 0; k < end && k <= INT_MAX; k += W) {
        const float v = frameBands[static_cast<size_t>(k / W)];
        const float h = normalize ? maxSpikeSize * v : ofMap(v, 0, maxVolume, 0, 1, false) * maxSpikeSize;
        progress = sliceProgress;
        const int kk = static_cast<int>(k);
        switch (selectType.get()) {
            case SHAPE_DISC: addDiscVertex(kk, h, c); break;
            case SHAPE_SPRING: addSpringVertex(kk, h, c); break;
            case SHAPE_PLANE: addPlaneVertex(kk, h, c); break;
            case SHAPE_CIRCULAR: addCircularVertex(kk, h, c); break;
            case SHAPE_SPIRAL: addSpiralVertex(kk, h, c); break;
            case SHAPE_CURVY: addCurvyVertex(kk, h, c); break;
            case SHAPE_SPIRE: addSpireVertex(kk, h, c); break;
            case SHAPE_WAVY_DISC: addWavyDiscVertex(kk, h, c); break;
            case SHAPE_STAFF: addStaffVertex(kk, h, c); break;
            default: break;  // an unknown shape grows no vertices; the time index still advances
        }
    }

    addSliceIndices();
    previousSlice = currentSlice;

    timeIndex = (timeIndex + 1) % maxMeshLength;
    if (timeIndex == 0) {
        mesh.clear();
        progress = 0;
        previousSlice = SliceLayout{};
        onlyFullSlices = true;
    }
}

void SoundMesh::addSliceIndices() {
    const int n = bandAnalyzer.getNumBands();
    const SliceLayout& s = currentSlice;
    onlyFullSlices = onlyFullSlices && s.bands == n && s.firstBase && s.lastBase;
    sliceIndices.clear();
    if (onlyFullSlices) {
        appendFullSliceTriangles(s.timeIndex, n, mesh.getNumVertices(), sliceIndices);
    } else {
        appendSliceTriangles(previousSlice, currentSlice, n, sliceIndices);
    }
    mesh.addIndices(sliceIndices);
}

// Room for a whole run of full slices ("Max Mesh Length" of them, n + 4 vertices and 6n + 30 indices
// each), so the mesh and its GPU buffers never copy themselves while it grows. Lengths and band counts
// beyond the panel's ranges (a hand-edited settings file) reserve only up to those ranges.
void SoundMesh::reserveMeshRun(int n) {
    const std::size_t slices = static_cast<std::size_t>(std::clamp(maxMeshLength.get(), 0, maxMeshLength.getMax()));
    const std::size_t bands = static_cast<std::size_t>(std::clamp(n, 0, numFftBins.getMax()));
    mesh.reserveCapacity(slices * (bands + 4), slices * (6 * bands + 30));
}

void SoundMesh::reset() {
    timeIndex = 0;
    mesh.clear();
    progress = 0;
    previousSlice = SliceLayout{};
    currentSlice = SliceLayout{};
    onlyFullSlices = true;
}

int SoundMesh::effectiveFrameSkip() {
    const int skip = sampleFrameSkip;
    if (skip != loggedFrameSkip) {
        loggedFrameSkip = skip;
        if (skip < 1) {
            ofLogWarning("SoundMesh") << "\"Sample frame skip\" is " << skip << ", below 1: sampling every frame";
        }
    }
    return skip < 1 ? 1 : skip;
}

int SoundMesh::usableBandCount() {
    const int count = numFftBins;
    // More bands than the spectrum has bins divide nothing further, and a count in the millions would
    // take gigabytes for the levels and every slice.
    const int most = bandAnalyzer.getBinCount();
    const bool tooMany = most > 0 && count > most;
    if (count != loggedBandCount) {
        loggedBandCount = count;
        if (tooMany) {
            ofLogWarning("SoundMesh") << "\"Num FFT Bins\" is " << count << ", more than the " << most
                                      << " bins of the spectrum: using " << most << " bands";
        } else if (count < 1) {
            ofLogWarning("SoundMesh") << "\"Num FFT Bins\" is " << count
                                      << ", below 1: the mesh does not grow until it is 1 or more";
        }
    }
    return tooMany ? most : count;
}

bool SoundMesh::meshLengthUsable() {
    const int length = maxMeshLength;
    if (length != loggedMeshLength) {
        loggedMeshLength = length;
        if (length < 1) {
            ofLogWarning("SoundMesh") << "\"Max Mesh Length\" is " << length
                                      << ", below 1: the mesh does not grow until it is 1 or more";
        }
    }
    return length >= 1;
}
