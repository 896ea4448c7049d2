#pragma once
// The program's parameter tree (names, defaults, ranges and order of the panel), built by the program's own
// tree builder for a 1280 x 800 window, for the parameter, panel and settings-file tests, which need no
// SoundMesh behind it. The names, defaults and ranges are checked against a table of their own in
// test_soundmesh_parameters.cpp.

#include <string>

#include "SoundMeshParameterTree.h"
#include "ofParameter.h"

struct SoundMeshParameters {
    ofParameterGroup parameters;  // never named
    ofParameterGroup soundParams, colorControls, shapeControls, selectShape, camPositionControls;
    ofParameter<int> numFftBins, maxVolume;
    ofParameter<float> fftPercentage, exponentCurve, scaleMesh, spinSpeed, spinRadius, spikeScaleFactor, radToSpike;
    ofParameter<int> meshSpacingWidth, timePointSpacing, maxMeshLength, thickness, maxSpikeSize,
        normVolHistoryLength, sampleFrameSkip, meshX, meshY, meshZ;
    ofParameter<bool> showDebug, autoResetMesh, normalizeOverHistory, translateMesh, drawBars, showWireframe,
        pauseMesh;
    ofParameter<int> selectType;
    ofParameter<std::string> typeName;
    ofParameter<ofColor> peakColor, bottomColor, quietColor, loudColor;

    static constexpr int W = 1280, H = 800;

    SoundMeshParameters() { buildSoundMeshParameters(*this, W, H); }
};

// The panel's own group around the program's tree, as the panel is set up ("Parameters").
struct PanelParameters {
    SoundMeshParameters mesh;
    ofParameterGroup panel{"Parameters"};
    PanelParameters() {
        mesh.typeName.set("Disc");  // what the first frame writes
        panel.add(mesh.parameters);
    }
};
