// The colour of a band vertex, and the band a vertex stands for: what every shape builder asks of the
// slice being grown, so the builders need nothing back from the growth step that calls them.

#include "SoundMesh.h"
#include "ofMath.h"

int SoundMesh::bandAt(int k) const {
    const int W = meshSpacingWidth;
    return W != 0 ? k / W : 0;
}

float SoundMesh::frameBandValue(int k) const {
    const int band = bandAt(k);
    return band >= 0 && static_cast<size_t>(band) < frameBands.size() ? frameBands[static_cast<size_t>(band)] : 0.0f;
}

void SoundMesh::addVertexColor(int k, float /*height*/) {
    if (static_cast<float>(bandAt(k)) == bandAnalyzer.getLoudestBand()) {
        mesh.addColor(peakFloatColor);
        return;
    }
    const float v = frameBandValue(k);
    const ofColor& quiet = quietColor.get();
    const ofColor& loud = loudColor.get();
    const float top = static_cast<float>(maxVolume.get());
    const float red = ofMap(v, 0, top, quiet.r, loud.r, false);
    const float green = ofMap(v, 0, top, quiet.g, loud.g, false);
    const float blue = ofMap(v, 0, top, quiet.b, loud.b, false);
    // Levels above "Max Volume" map past the loud colour; the 8-bit colour wraps them around.
    mesh.addColor(ofFloatColor(ofColor(red, green, blue, 255)));
}
