/*
 * Builds the program's parameter tree in the constructor: each sub-group gets its name first, then
 * parameters whose set call gives name, default and, for numbers and colours, a minimum and
 * maximum. The order of the add calls, not of the declarations, fixes the order of the tree, so
 * moving an add moves that parameter's place in the panel. PanelParameters wraps the finished tree
 * in the panel's named group.
 */
#pragma once
// The program's parameter tree (names, defaults, ranges and order of the panel), built the way the
// application builds it, for the parameter and settings-file tests. Window size 1280 x 800.

#include <string>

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

    // Window size the position ranges derive from: Mesh X spans -1280 to 1280 and Mesh Y spans
    // -800 to 800.
    static constexpr int W = 1280, H = 800;

    SoundMeshParameters() {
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
        // Range 0 to 7 inclusive, so eight selectable values.
        selectShape.add(selectType.set("Select Type", 0, 0, 7));
        selectShape.add(typeName.set("Type", ""));

        camPositionControls.setName("Cam Position Controls");
        camPositionControls.add(scaleMesh.set("Scale Mesh", 0.1f, 0.01f, 0.4f));
        camPositionControls.add(meshX.set("Mesh X", 0, -W, W));
        camPositionControls.add(meshY.set("Mesh Y", 0, -H, H));
        // Mesh Z starts at -W, that is -1280, but its top of 4000 does not follow the window.
        camPositionControls.add(meshZ.set("Mesh Z", 0, -W, 4000));

        // Used as the minimum and maximum of every colour, so each channel, alpha included, may
        // take 0 to 255.
        const ofColor none(0, 0, 0, 0), full(255, 255, 255, 255);
        colorControls.setName("Color Controls");
        colorControls.add(peakColor.set("Peak Color", ofColor(255, 0, 0, 255), none, full));
        colorControls.add(quietColor.set("Quiet Color", ofColor(0, 0, 0, 255), none, full));
        colorControls.add(loudColor.set("Loud Color", ofColor(255, 255, 255, 255), none, full));
        // Bottom Color is declared second but added last, so it comes last in the group.
        colorControls.add(bottomColor.set("Bottom Color", ofColor(244, 244, 244, 255), none, full));

        // The four toggles sit directly in the root, ahead of every group.
        parameters.add(drawBars.set("Draw Bars", true));
        parameters.add(showDebug.set("Show Debug", true));
        parameters.add(showWireframe.set("Show Wireframe", false));
        parameters.add(pauseMesh.set("Pause Mesh", false));

        // Groups join the root in this order, not the order they were built: Select a shape comes
        // first and Sound Params second.
        parameters.add(selectShape);
        parameters.add(soundParams);
        parameters.add(shapeControls);
        parameters.add(camPositionControls);
        parameters.add(colorControls);
    }
};

// The panel's own group around the program's tree, as the panel is set up ("Parameters").
struct PanelParameters {
    // Declared before panel, so the whole tree is built by the time the constructor body adds it.
    SoundMeshParameters mesh;
    ofParameterGroup panel{"Parameters"};
    PanelParameters() {
        mesh.typeName.set("Disc");  // what the first frame writes
        // The program's unnamed root becomes the panel group's only child.
        panel.add(mesh.parameters);
    }
};
