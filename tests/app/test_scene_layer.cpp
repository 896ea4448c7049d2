// The retained scene layer against drawing every frame anew: the application's frame (background,
// camera, mesh, overlay, text, dot) through growth, a pause, an orbit drag, a double-click, the wireframe,
// the Plane's shift, scale and offsets, a reset, a wrap, a zoom, a new background and drawing of other
// things before, after and between the background and the mesh, read back from a real window with the layer on and with it off. Mesa's software
// rasteriser is deterministic: every byte must agree.

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ofAppRunner.h"
#include "ofBitmapFont.h"
#include "ofEvents.h"
#include "ofGraphics.h"
#include "ofNotify.h"
#include "ofSceneLayerTestHooks.h"
#include "scripted_window.h"
#include "soundmesh_rig.h"

using soundmesh_test::MeshRig;
using soundmesh_test::rampSpectrum;

namespace {

constexpr int W = 400, H = 300;
constexpr int kFrames = 96;

// What happens before the draw of each frame: growth unless paused, and the user's doings.
void update(MeshRig& rig, int frame) {
    SoundMesh& sm = rig.sm;
    const bool paused = frame >= 14 && frame < 20;
    sm.setPauseMesh(paused);
    if (!paused) rig.growFromSpectrum(rampSpectrum(0.002f + 0.0005f * static_cast<float>(frame % 5)));
    switch (frame) {
        case 22: ofNotify::mousePressed(200, 150, OF_MOUSE_BUTTON_LEFT); break;  // orbit drag
        case 23: ofNotify::mouseDragged(230, 140, OF_MOUSE_BUTTON_LEFT); break;
        case 24: ofNotify::mouseDragged(260, 120, OF_MOUSE_BUTTON_LEFT); break;
        case 26: ofNotify::mouseReleased(260, 120, OF_MOUSE_BUTTON_LEFT); break;
        case 30:  // double-click: the starting view
            ofNotify::mousePressed(100, 100, OF_MOUSE_BUTTON_LEFT);
            ofNotify::mouseReleased(100, 100, OF_MOUSE_BUTTON_LEFT);
            ofNotify::mousePressed(100, 100, OF_MOUSE_BUTTON_LEFT);
            ofNotify::mouseReleased(100, 100, OF_MOUSE_BUTTON_LEFT);
            break;
        case 33: sm.showWireframe.set(true); break;
        case 37: sm.showWireframe.set(false); break;
        case 40: sm.selectType.set(SHAPE_PLANE); break;  // shifts every slice
        case 46: sm.meshX.set(30); break;
        case 48: sm.selectType.set(SHAPE_SPIRAL); break;
        case 52: sm.scaleMesh.set(0.2f); break;
        case 56: sm.showDebug.set(true); break;
        case 60: sm.reset(); break;
        case 62: sm.maxMeshLength.set(inside(sm).timeIndex + 4); break;  // wraps four slices later
        case 70: ofNotify::mousePressed(200, 150, OF_MOUSE_BUTTON_RIGHT); break;  // zoom
        case 71: ofNotify::mouseDragged(200, 170, OF_MOUSE_BUTTON_RIGHT); break;
        case 72: ofNotify::mouseReleased(200, 170, OF_MOUSE_BUTTON_RIGHT); break;
        default: break;
    }
    rig.frame(static_cast<uint64_t>(frame));
}

// The application's frame, with other things drawn around the mesh in some frames.
void draw(SoundMesh& sm, ofMesh& other, int frame) {
    if (frame >= 91 && frame < 94) {  // before the background, depth tested: its depth stays for the mesh
        glEnable(GL_DEPTH_TEST);
        ofSetColor(0, 0, 255);
        ofRect(100, 80, 200, 120);
        glDisable(GL_DEPTH_TEST);
    }
    const bool newBackground = frame >= 76 && frame < 79;
    ofBackgroundGradient(newBackground ? ofColor(40, 255) : ofColor(100, 255), ofColor(255, 255), OF_GRADIENT_CIRCULAR);
    if (frame >= 80 && frame < 84) {  // between the background and the mesh, depth tested
        glEnable(GL_DEPTH_TEST);
        ofSetColor(255, 0, 0);
        ofRect(150, 100, 60, 40);
        glDisable(GL_DEPTH_TEST);
    }
    ofPushMatrix();
    ofSetColor(255);
    sm.draw();
    ofPopMatrix();
    if (frame >= 86 && frame < 90) {  // a second mesh through the camera, behind and in front of the first
        glEnable(GL_DEPTH_TEST);
        inside(sm).cam.begin(ofGetCurrentViewport());
        other.draw();
        inside(sm).cam.end();
        glDisable(GL_DEPTH_TEST);
    }
    ofSetColor(255);
    ofDrawBitmapString("60 fps", static_cast<float>(W - 80), static_cast<float>(H - 20));
    ofCircle(120, 80, 5);
}

// A square crossing the scene at a slant, so that parts of it lie in front of the mesh and parts behind.
ofMesh slantedSquare() {
    ofMesh m;
    const ofVec3f corners[] = {{-120, -60, -200}, {120, -60, 200}, {120, 60, 200}, {-120, 60, -200}};
    for (const ofVec3f& c : corners) {
        m.addVertex(c);
        m.addColor(ofFloatColor(0.1f, 0.8f, 0.3f, 1));
    }
    m.addTriangle(0, 1, 2);
    m.addTriangle(0, 2, 3);
    return m;
}

struct Recording {
    std::vector<Pixels> frames;
    ofSceneLayerControl::Counts counts;
};

Recording runFrames(bool layerOn) {
    ofSetSceneLayerEnabled(layerOn);
    Recording run;
    MeshRig rig;
    rig.sm.showDebug.set(false);
    rig.sm.scaleMesh.set(0.1f);
    ofMesh other = slantedSquare();
    ofSetupOpenGL(W, H, OF_WINDOW);
    auto app = std::make_shared<ScriptedApp>();
    int frame = 0;
    app->onUpdate = [&] { update(rig, frame); };
    app->onDraw = [&] {
        draw(rig.sm, other, frame);
        run.frames.push_back(readBackBuffer());
        if (++frame == kFrames) {
            run.counts = ofSceneLayerControl::counts();
            closeWindowAfterThisFrame();
        }
    };
    ofRunApp(app);
    ofSetSceneLayerEnabled(true);
    return run;
}

int differingBytes(const Pixels& a, const Pixels& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) n += a.rgba[i] != b.rgba[i];
    return n;
}

}  // namespace

TEST(SceneLayer, FramesAreByteForByteThoseDrawnAnew) {
    const Recording kept = runFrames(true);
    const Recording anew = runFrames(false);
    ASSERT_EQ(kept.frames.size(), static_cast<std::size_t>(kFrames));
    ASSERT_EQ(anew.frames.size(), static_cast<std::size_t>(kFrames));
    for (int f = 0; f < kFrames; ++f) {
        const Pixels& a = kept.frames[static_cast<std::size_t>(f)];
        const Pixels& b = anew.frames[static_cast<std::size_t>(f)];
        ASSERT_EQ(a.rgba.size(), b.rgba.size());
        EXPECT_EQ(differingBytes(a, b), 0) << "frame " << f;
    }
    // The layer was used, both ways; with it off, never.
    EXPECT_GT(kept.counts.extended, kFrames / 3);
    EXPECT_GT(kept.counts.whole, 10);
    EXPECT_EQ(anew.counts.extended + anew.counts.whole, 0);
    // The frames show something: the mesh grows, the views differ.
    EXPECT_GT(differingBytes(kept.frames[2], kept.frames[12]), 100);
    EXPECT_GT(differingBytes(kept.frames[21], kept.frames[27]), 100);
}
