/*
 * Starts SoundMesh and sets its switches and preset colours from outside.
 */
#include "SoundMesh.h"

#include "ColorSchemes.h"

void SoundMesh::setup() {
    bandAnalyzer.setup();
    timeIndex = 0;
    setupParameters();
}

void SoundMesh::setShowDebug(bool value) { showDebug.set(value); }

void SoundMesh::setPauseMesh(bool value) { pauseMesh.set(value); }

void SoundMesh::setColorScheme(int scheme) {
    const ColorScheme* colors = findColorScheme(scheme);
    // An unknown scheme number leaves all three colours untouched.
    if (!colors) return;
    peakColor.set(colors->peak);
    quietColor.set(colors->quiet);
    loudColor.set(colors->loud);
}
