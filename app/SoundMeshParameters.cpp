// The parameters of the panel: labels, defaults, ranges and the group tree, in panel order, and the
// setters the app calls.

#include "ColorSchemes.h"
#include "SoundMesh.h"
#include "ofAppRunner.h"

void SoundMesh::setupParameters() {
    soundParams.setName("Sound Params");
    soundParams.add(normalizeOverHistory.set("Normalize over history", false));
    soundParams.add(maxVolume.set("Max Volume", 80, 1, 500));
    soundParams.add(numFftBins.set("Num FFT Bins", 32, 8, 96));
    soundParams.add(fftPercentage.set("Percentage of FFT", 0.14f, 0.01f, 0.5f));
    soundParams.add(exponentCurve.set("Exponent Curve", 1.6f, 1.0f, 3.0f));
    soundParams.add(normVolHistoryLength.set("Norm. Vol. History Length", 600, 5, 800));
    soundParams.add(sampleFrameSkip.set("Sample frame skip", 2, 1, 30));

    shapeControls.setName("Shape Controls");
    shapeControls.add(autoResetMesh.set("Auto reset mesh", false));
    shapeControls.add(timePointSpacing.set("Space btwn time pts", 10, 1, 50));
    shapeControls.add(meshSpacingWidth.set("Mesh Spacing Width", 20, 1, 300));
    shapeControls.add(spikeScaleFactor.set("Spike Scale Factor", 1.0f, -3.0f, 3.0f));
    shapeControls.add(maxMeshLength.set("Max Mesh Length", 10000, 200, 15000));
    shapeControls.add(thickness.set("Thickness", 30, -100, 100));
    shapeControls.add(spinRadius.set("Spin Radius", 700.0f, 0.0f, 5000.0f));
    shapeControls.add(spinSpeed.set("Spin Speed", 1.0f, -10.0f, 10.0f));
    shapeControls.add(maxSpikeSize.set("Max Spike Size", 40, 1, 100));
    shapeControls.add(radToSpike.set("Rad To Spike", 0.008f, 0.0f, 0.1f));

    selectShape.setName("Select a shape");
    // The slider stops at 7: "Staff" (8) comes only from a settings file.
    selectShape.add(selectType.set("Select Type", 0, 0, 7));
    selectShape.add(typeName.set("Type", std::string()));

    // The translation ranges follow the window size at this moment and are not updated later.
    camPositionControls.setName("Cam Position Controls");
    camPositionControls.add(scaleMesh.set("Scale Mesh", 0.1f, 0.01f, 0.4f));
    camPositionControls.add(meshX.set("Mesh X", 0, -ofGetWidth(), ofGetWidth()));
    camPositionControls.add(meshY.set("Mesh Y", 0, -ofGetHeight(), ofGetHeight()));
    camPositionControls.add(meshZ.set("Mesh Z", 0, -ofGetWidth(), 4000));

    const ofColor none(0, 0, 0, 0);
    const ofColor full(255, 255, 255, 255);
    colorControls.setName("Color Controls");
    colorControls.add(peakColor.set("Peak Color", ofColor(255, 0, 0, 255), none, full));
    colorControls.add(quietColor.set("Quiet Color", ofColor(0, 0, 0, 255), none, full));
    colorControls.add(loudColor.set("Loud Color", ofColor(255, 255, 255, 255), none, full));
    colorControls.add(bottomColor.set("Bottom Color", ofColor(244, 244, 244, 255), none, full));

    parameters.add(drawBars.set("Draw Bars", true));
    parameters.add(showDebug.set("Show Debug", true));
    parameters.add(showWireframe.set("Show Wireframe", false));
    parameters.add(pauseMesh.set("Pause Mesh", false));
    parameters.add(selectShape);
    parameters.add(soundParams);
    parameters.add(shapeControls);
    parameters.add(camPositionControls);
    parameters.add(colorControls);
}

void SoundMesh::setShowDebug(bool value) { showDebug.set(value); }

void SoundMesh::setPauseMesh(bool value) { pauseMesh.set(value); }

void SoundMesh::setColorScheme(int scheme) {
    const ColorScheme* colors = findColorScheme(scheme);
    if (!colors) return;
    peakColor.set(colors->peak);
    quietColor.set(colors->quiet);
    loudColor.set(colors->loud);
}
