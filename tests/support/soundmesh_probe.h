#pragma once
// The one way tests reach inside a SoundMesh: its camera, analysis, mesh and growth state, and the steps
// update() runs, so that a test can set up a case or check one step alone. `inside(sm).timeIndex`.

#include "SoundMesh.h"

class SoundMeshProbe {
public:
    explicit SoundMeshProbe(SoundMesh& sm)
        : cam(sm.cam),
          bandAnalyzer(sm.bandAnalyzer),
          mesh(sm.mesh),
          lastBandCount(sm.lastBandCount),
          lastShapeType(sm.lastShapeType),
          peakFloatColor(sm.peakFloatColor),
          timeIndex(sm.timeIndex),
          progress(sm.progress),
          self(sm) {}

    ofEasyCam& cam;
    BandAnalyzer& bandAnalyzer;
    ofMesh& mesh;
    int& lastBandCount;
    int& lastShapeType;
    ofFloatColor& peakFloatColor;
    int& timeIndex;
    float& progress;

    void setupParameters() { self.setupParameters(); }
    void updateShapeType() { self.updateShapeType(); }
    void growSlice() { self.growSlice(); }

private:
    SoundMesh& self;
};

inline SoundMeshProbe inside(SoundMesh& sm) { return SoundMeshProbe(sm); }
// For checks on a SoundMesh held const; the probe itself doesn't tell reading from writing.
inline SoundMeshProbe inside(const SoundMesh& sm) { return SoundMeshProbe(const_cast<SoundMesh&>(sm)); }
