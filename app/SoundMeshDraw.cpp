// SoundMesh's drawing: the mesh through its orbit camera, then (while "Show Debug" is on) the debug
// overlay flat over the window: analysis text, band bars, history graphs, time progress and help.

#include <GL/glew.h>  // before any other OpenGL header

#include <string>

#include "SoundMesh.h"
#include "ofAppRunner.h"
#include "ofBitmapFont.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofToString.h"

namespace {

constexpr double kPlaneStepDepth = 1.15;  // how far the "Plane" shape moves away per time step

// The four history frames down the right-hand edge, each with its graph and label.
struct HistoryFrame {
    float y;
    HistoryType type;
    const char* label;
    float labelY;
};
constexpr HistoryFrame kHistoryFrames[] = {
    {0, HISTORY_LOW, "LOW", 20},
    {200, HISTORY_MID, "MID", 220},
    {400, HISTORY_HIGH, "HIGH", 420},
    {600, HISTORY_MAX_VOLUME, "MAX VOLUME", 620},
};
// The labels go on in this order: low, high, mid, maximum volume.
constexpr int kLabelOrder[] = {0, 2, 1, 3};
constexpr float kFrameX = 1080;
constexpr float kFrameSize = 200;
constexpr float kLabelX = 1100;

const char* const kHelpText =
    "Press 's' to save, 'r' to reset, 'c' to change color scheme\n"
    "Click/drag to move, right click and drag to zoom, \n"
    "Double click to reset view\n"
    "1 to Pause iTunes, 2 to Play iTunes,  ";

}  // namespace

void SoundMesh::draw() {
    glEnable(GL_DEPTH_TEST);
    cam.begin(ofGetCurrentViewport());
    ofPushMatrix();
    if (translateMesh) {
        ofTranslate(static_cast<float>(meshX.get()), static_cast<float>(meshY.get()), static_cast<float>(meshZ.get()));
    }
    if (selectType.get() == SHAPE_PLANE) {
        // The plane grows along z: keep its newest slice in view by moving it back one step per slice.
        const double depth = meshZ.get() - kPlaneStepDepth * timeIndex;
        ofTranslate(static_cast<float>(meshX.get()), static_cast<float>(meshY.get()), static_cast<float>(depth));
    }
    const float scale = scaleMesh.get();
    ofScale(scale, scale, scale);
    ofSetColor(255);
    if (showWireframe.get()) {
        mesh.drawWireframe();
    } else {
        mesh.draw();
    }
    ofPopMatrix();
    cam.end();
    glDisable(GL_DEPTH_TEST);

    if (showDebug.get()) drawDebug();
}

void SoundMesh::drawDebug() {
    ofPushMatrix();
    ofTranslate(100, 0, 0);
    // The sixteen highlighted lines in one draw.
    ofBeginBitmapStringBatch();
    bandAnalyzer.drawInfo();
    ofDrawBitmapStringHighlight("Num Mesh Vertices: " + ofToString(mesh.getNumVertices()), 250, 240, ofColor::black,
                                ofColor::white);
    ofEndBitmapStringBatch();
    ofPopMatrix();

    if (drawBars.get()) bandAnalyzer.drawBars();

    // Frames in the current colour: white, as the scene left it (the text and bars restore their style).
    ofNoFill();
    for (const HistoryFrame& frame : kHistoryFrames) ofRect(kFrameX, frame.y, kFrameSize, kFrameSize);
    for (const HistoryFrame& frame : kHistoryFrames) bandAnalyzer.drawHistory(ofVec3f(kFrameX, frame.y, 0), frame.type);
    // The graphs leave the colour white for the labels.
    ofBeginBitmapStringBatch();
    for (const int i : kLabelOrder) ofDrawBitmapString(kHistoryFrames[i].label, kLabelX, kHistoryFrames[i].labelY);
    ofEndBitmapStringBatch();

    // Progress of the time index towards "Max Mesh Length", as a translucent bar along the bottom.
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofEnableAlphaBlending();
    ofSetColor(255, 255, 255, 127);
    const int length = maxMeshLength.get();
    // A length of 0 (a hand-edited settings file) has no progress to show, and must not divide by it.
    const float progressWidth =
        length != 0 ? ofMap(static_cast<float>(timeIndex), 0, static_cast<float>(length), 0, static_cast<float>(ofGetWidth())) : 0.0f;
    ofRect(0, static_cast<float>(ofGetHeight() - 80), progressWidth, 30);

    ofSetColor(80);
    ofBeginBitmapStringBatch();
    const float elapsed = static_cast<float>(timeIndex) / 1800.0f * 60.0f;  // a time step counted as 1/30 s
    ofDrawBitmapString("Time Pos: " + ofToString(timeIndex) + "/" + ofToString(length) +
                           "  Time Elapsed: " + ofToString(elapsed, 2) + "sec",
                       20, static_cast<float>(ofGetHeight() - 60));
    ofDrawBitmapString(kHelpText, 400, static_cast<float>(ofGetHeight() - 80));
    ofEndBitmapStringBatch();
}
