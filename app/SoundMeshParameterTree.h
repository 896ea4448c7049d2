#pragma once
// The panel's parameter tree: every label, default and range, and the group tree in panel order. It is
// written once, over any object that holds the parameters under SoundMesh's member names, so that the
// program and the tests' stand-in for it build the very same tree.

#include <string>

#include "ofColor.h"
#include "ofParameter.h"

// The translation ranges follow the window size given and are not updated later.
template <class Holder>
void buildSoundMeshParameters(Holder& p, int windowWidth, int windowHeight) {
    p.soundParams.setName("Sound Params");
    p.soundParams.add(p.normalizeOverHistory.set("Normalize over history", false));
    p.soundParams.add(p.maxVolume.set("Max Volume", 80, 1, 500));
    p.soundParams.add(p.numFftBins.set("Num FFT Bins", 32, 8, 96));
    p.soundParams.add(p.fftPercentage.set("Percentage of FFT", 0.14f, 0.01f, 0.5f));
    p.soundParams.add(p.exponentCurve.set("Exponent Curve", 1.6f, 1.0f, 3.0f));
    p.soundParams.add(p.normVolHistoryLength.set("Norm. Vol. History Length", 600, 5, 800));
    p.soundParams.add(p.sampleFrameSkip.set("Sample frame skip", 2, 1, 30));

    p.shapeControls.setName("Shape Controls");
    p.shapeControls.add(p.autoResetMesh.set("Auto reset mesh", false));
    p.shapeControls.add(p.timePointSpacing.set("Space btwn time pts", 10, 1, 50));
    p.shapeControls.add(p.meshSpacingWidth.set("Mesh Spacing Width", 20, 1, 300));
    p.shapeControls.add(p.spikeScaleFactor.set("Spike Scale Factor", 1.0f, -3.0f, 3.0f));
    p.shapeControls.add(p.maxMeshLength.set("Max Mesh Length", 10000, 200, 15000));
    p.shapeControls.add(p.thickness.set("Thickness", 30, -100, 100));
    p.shapeControls.add(p.spinRadius.set("Spin Radius", 700.0f, 0.0f, 5000.0f));
    p.shapeControls.add(p.spinSpeed.set("Spin Speed", 1.0f, -10.0f, 10.0f));
    p.shapeControls.add(p.maxSpikeSize.set("Max Spike Size", 40, 1, 100));
    p.shapeControls.add(p.radToSpike.set("Rad To Spike", 0.008f, 0.0f, 0.1f));

    p.selectShape.setName("Select a shape");
    // The slider stops at 7: "Staff" (8) comes only from a settings file.
    p.selectShape.add(p.selectType.set("Select Type", 0, 0, 7));
    p.selectShape.add(p.typeName.set("Type", std::string()));

    p.camPositionControls.setName("Cam Position Controls");
    p.camPositionControls.add(p.scaleMesh.set("Scale Mesh", 0.1f, 0.01f, 0.4f));
    p.camPositionControls.add(p.meshX.set("Mesh X", 0, -windowWidth, windowWidth));
    p.camPositionControls.add(p.meshY.set("Mesh Y", 0, -windowHeight, windowHeight));
    p.camPositionControls.add(p.meshZ.set("Mesh Z", 0, -windowWidth, 4000));

    const ofColor none(0, 0, 0, 0);
    const ofColor full(255, 255, 255, 255);
    p.colorControls.setName("Color Controls");
    p.colorControls.add(p.peakColor.set("Peak Color", ofColor(255, 0, 0, 255), none, full));
    p.colorControls.add(p.quietColor.set("Quiet Color", ofColor(0, 0, 0, 255), none, full));
    p.colorControls.add(p.loudColor.set("Loud Color", ofColor(255, 255, 255, 255), none, full));
    p.colorControls.add(p.bottomColor.set("Bottom Color", ofColor(244, 244, 244, 255), none, full));

    p.parameters.add(p.drawBars.set("Draw Bars", true));
    p.parameters.add(p.showDebug.set("Show Debug", true));
    p.parameters.add(p.showWireframe.set("Show Wireframe", false));
    p.parameters.add(p.pauseMesh.set("Pause Mesh", false));
    p.parameters.add(p.selectShape);
    p.parameters.add(p.soundParams);
    p.parameters.add(p.shapeControls);
    p.parameters.add(p.camPositionControls);
    p.parameters.add(p.colorControls);
}
