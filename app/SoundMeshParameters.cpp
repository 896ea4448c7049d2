// The parameters of the panel (the tree itself is in SoundMeshParameterTree.h) and the setters the app calls.

#include "ColorSchemes.h"
#include "SoundMesh.h"
#include "SoundMeshParameterTree.h"
#include "ofAppRunner.h"

void SoundMesh::setupParameters() { buildSoundMeshParameters(*this, ofGetWidth(), ofGetHeight()); }

void SoundMesh::setShowDebug(bool value) { showDebug.set(value); }

void SoundMesh::setPauseMesh(bool value) { pauseMesh.set(value); }

void SoundMesh::setColorScheme(int scheme) {
    const ColorScheme* colors = findColorScheme(scheme);
    if (!colors) return;
    peakColor.set(colors->peak);
    quietColor.set(colors->quiet);
    loudColor.set(colors->loud);
}
