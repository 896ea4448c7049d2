// ofMesh on the GPU and the orbit camera's starting view, checked on pixels read back from a real window.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "scripted_window.h"
#include "log_capture.h"
#include "ofEasyCam.h"
#include "ofGraphics.h"
#include "ofLight.h"
#include "ofMaterial.h"
#include "ofMesh.h"

namespace {

const ofColor kClear(200, 200, 200, 255);

bool sameRgb(const ofColor& a, const ofColor& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

void addTriangle(ofMesh& m, ofVec3f a, ofVec3f b, ofVec3f c, ofFloatColor ca, ofFloatColor cb, ofFloatColor cc) {
    const auto first = static_cast<ofIndexType>(m.getNumVertices());
    m.addVertex(a);
    m.addColor(ca);
    m.addVertex(b);
    m.addColor(cb);
    m.addVertex(c);
    m.addColor(cc);
    m.addTriangle(first, first + 1, first + 2);
}

// A 4 x 4 pixel square per quad, laid out row by row, coloured by its number.
ofFloatColor quadColor(int i) { return ofFloatColor((i & 255) / 255.0f, ((i >> 8) & 255) / 255.0f, 128 / 255.0f, 1); }
void addQuads(ofMesh& m, int from, int to) {
    for (int i = from; i < to; ++i) {
        const float x = static_cast<float>((i % 80) * 4), y = static_cast<float>((i / 80) * 4);
        const auto v = static_cast<ofIndexType>(m.getNumVertices());
        for (auto [dx, dy] : {std::pair{0.f, 0.f}, {4.f, 0.f}, {4.f, 4.f}, {0.f, 4.f}}) {
            m.addVertex({x + dx, y + dy, 0});
            m.addColor(quadColor(i));
        }
        m.addTriangle(v, v + 1, v + 2);
        m.addTriangle(v, v + 2, v + 3);
    }
}
ofColor quadPixel(const Pixels& p, int i) { return p.at((i % 80) * 4 + 2, (i / 80) * 4 + 2); }
std::size_t quadBytes(int quads) { return static_cast<std::size_t>(quads) * (4 * (12 + 16) + 6 * 4); }

}  // namespace

TEST(MeshDraw, FilledTrianglesShowTheirVertexColours) {
    ofMesh mesh;
    addTriangle(mesh, {10, 10, 0}, {90, 10, 0}, {10, 90, 0}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1});
    addTriangle(mesh, {100, 10, 0}, {180, 10, 0}, {100, 90, 0}, {0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1});
    addTriangle(mesh, {200, 10, 0}, {300, 10, 0}, {250, 110, 0}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1});
    ofMesh plain;  // no colours: the current colour
    plain.addVertex({20, 150, 0});
    plain.addVertex({80, 150, 0});
    plain.addVertex({20, 210, 0});
    const Pixels p = drawOnce([&] {
        ofSetColor(255);
        mesh.draw();
        ofSetColor(255, 0, 255);
        plain.draw();
    });
    EXPECT_TRUE(sameRgb(p.at(30, 30), ofColor(255, 0, 0)));
    EXPECT_TRUE(sameRgb(p.at(120, 30), ofColor(0, 255, 0)));
    // Colours blend across a triangle: near each corner its colour leads, the centroid is an even mix.
    const ofColor centroid = p.at(250, 43);
    EXPECT_NEAR(centroid.r, 85, 4);
    EXPECT_NEAR(centroid.g, 85, 4);
    EXPECT_NEAR(centroid.b, 85, 4);
    EXPECT_GT(p.at(205, 12).r, 200);
    EXPECT_GT(p.at(293, 12).g, 200);
    EXPECT_GT(p.at(250, 105).b, 200);
    EXPECT_TRUE(sameRgb(p.at(30, 160), ofColor(255, 0, 255)));
    EXPECT_TRUE(sameRgb(p.at(95, 95), kClear));
}

TEST(MeshDraw, WireframeShowsOnlyTheEdges) {
    ofMesh mesh;
    const ofFloatColor yellow(1, 1, 0, 1);
    addTriangle(mesh, {20, 20, 0}, {300, 20, 0}, {20, 220, 0}, yellow, yellow, yellow);
    const Pixels p = drawOnce([&] {
        ofSetColor(255);
        mesh.drawWireframe();
    });
    const ofColor y(255, 255, 0);
    auto litNear = [&](int cx, int cy) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (sameRgb(p.at(cx + dx, cy + dy), y)) return true;
        return false;
    };
    for (int t = 1; t < 10; ++t) {
        EXPECT_TRUE(litNear(20 + t * 28, 20)) << "top edge";
        EXPECT_TRUE(litNear(20, 20 + t * 20)) << "left edge";
        EXPECT_TRUE(litNear(300 - t * 28, 20 + t * 20)) << "long edge";
    }
    // Inside, away from the edges: nothing drawn.
    for (int yy = 40; yy < 120; yy += 7)
        for (int xx = 40; xx < 150; xx += 9) EXPECT_TRUE(sameRgb(p.at(xx, yy), kClear)) << xx << "," << yy;
}

TEST(MeshUpload, EachDrawSendsOnlyWhatWasAppendedUntilCleared) {
    // Without a reservation, and with room reserved for 1000 quads: the first frame fits in it, the
    // second outgrows it.
    for (const int reservedQuads : {0, 1000}) {
        SCOPED_TRACE("reserved quads: " + std::to_string(reservedQuads));
        ofMesh mesh;
        mesh.reserveCapacity(static_cast<std::size_t>(reservedQuads) * 4,
                             static_cast<std::size_t>(reservedQuads) * 6);
        std::vector<std::size_t> sent;  // bytes sent by each frame's draw
        std::vector<Pixels> frames;
        // Frame by frame: 700 quads; 1800 more (the buffers outgrow their first size and are copied on
        // the GPU); nothing; cleared and 100 quads again.
        const std::vector<std::pair<int, int>> steps = {{0, 700}, {700, 2500}, {2500, 2500}, {0, 100}};
        ofSetupOpenGL(320, 240, OF_WINDOW);
        auto app = std::make_shared<ScriptedApp>();
        std::size_t frame = 0;
        app->onDraw = [&] {
            if (frame == 3) mesh.clear();
            addQuads(mesh, steps[frame].first, steps[frame].second);
            const std::size_t before = mesh.getGpuBytesUploaded();
            ofSetColor(255);
            mesh.draw();
            sent.push_back(mesh.getGpuBytesUploaded() - before);
            frames.push_back(readBackBuffer());
            if (++frame == steps.size()) closeWindowAfterThisFrame();
        };
        ofRunApp(app);
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_EQ(sent[0], quadBytes(700));
        EXPECT_EQ(sent[1], quadBytes(1800));
        EXPECT_EQ(sent[2], 0u);
        EXPECT_EQ(sent[3], quadBytes(100));
        // What went up earlier is still drawn right after the buffers grew.
        for (int i : {0, 1, 350, 699, 700, 1500, 2499}) EXPECT_TRUE(sameRgb(quadPixel(frames[1], i), quadColor(i))) << i;
        for (int i : {0, 2499}) EXPECT_TRUE(sameRgb(quadPixel(frames[2], i), quadColor(i))) << i;
        EXPECT_TRUE(sameRgb(quadPixel(frames[3], 99), quadColor(99)));
        EXPECT_TRUE(sameRgb(quadPixel(frames[3], 100), kClear)) << "cleared quads are gone";
    }
}

TEST(MeshUpload, AChangedElementGoesUpAgainFromThereOn) {
    ofMesh mesh;
    addQuads(mesh, 0, 10);
    std::size_t second = 0;
    Pixels p;
    ofSetupOpenGL(320, 240, OF_WINDOW);
    auto app = std::make_shared<ScriptedApp>();
    int frame = 0;
    app->onDraw = [&] {
        if (frame == 1) {
            for (int k = 0; k < 4; ++k) mesh.setColor(36 + k, ofFloatColor(1, 1, 1, 1));  // quad 9
        }
        const std::size_t before = mesh.getGpuBytesUploaded();
        mesh.draw();
        if (frame == 1) {
            second = mesh.getGpuBytesUploaded() - before;
            p = readBackBuffer();
            closeWindowAfterThisFrame();
        }
        ++frame;
    };
    ofRunApp(app);
    EXPECT_EQ(second, 4u * 16u);
    EXPECT_TRUE(sameRgb(quadPixel(p, 9), ofColor(255, 255, 255)));
    EXPECT_TRUE(sameRgb(quadPixel(p, 8), quadColor(8)));
}

TEST(MeshDraw, IndicesPastTheLastVertexAreNotDrawn) {
    ofMesh mesh;
    addTriangle(mesh, {10, 10, 0}, {90, 10, 0}, {10, 90, 0}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1});
    mesh.addTriangle(0, 1, 7);  // vertex 7 does not exist
    LogCapture cap;
    const Pixels p = drawOnce([&] {
        mesh.draw();
        mesh.draw();
    });
    EXPECT_TRUE(sameRgb(p.at(30, 30), ofColor(255, 0, 0)));
    EXPECT_EQ(cap.stdoutText(),
              "[warning] ofMesh: draw(): index 7 names no vertex (the mesh has 3); drawing the 1 primitives before it\n");
}

TEST(EasyCam, StartingViewShowsThePlaneZeroOneUnitPerPixel) {
    // 240 px high: the camera stands 120 / tan(30 deg) from the origin.
    const float d = 120.0f / std::tan(static_cast<float>(M_PI) / 6);
    ofEasyCam cam;
    ofVec3f position;
    float distance = 0;
    int viewportAfter[4] = {0, 0, 0, 0};
    const Pixels p = drawOnce([&] {
        cam.begin(ofGetCurrentViewport());
        position = cam.getPosition();
        distance = cam.getDistance();
        ofFill();
        ofSetColor(255, 0, 0);
        ofRect(-50, -50, 100, 100);            // on the plane z = 0
        ofPushMatrix();
        ofTranslate(0, 0, -d);                 // twice as far away: half the size
        ofSetColor(0, 0, 255);
        ofRect(60, -20, 40, 40);
        ofPopMatrix();
        cam.end();
        glGetIntegerv(GL_VIEWPORT, viewportAfter);
        ofSetColor(0, 255, 0);
        ofRect(0, 0, 10, 10);                  // the screen view is back: top-left corner
    });
    EXPECT_NEAR(distance, d, 1e-3);
    EXPECT_NEAR(position.z, d, 1e-3);
    EXPECT_EQ(position.x, 0);
    EXPECT_EQ(position.y, 0);
    int wrong = 0;
    for (int y = 60; y < 180; ++y) {
        for (int x = 100; x < 220; ++x) {
            const bool in = x >= 110 && x < 210 && y >= 70 && y < 170;
            if (sameRgb(p.at(x, y), in ? ofColor(255, 0, 0) : kClear) == false && !(x >= 180 && y >= 100 && y < 140)) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    // The far square: 40 units at twice the distance span 20 pixels, from x 190 (its y up is screen up).
    int blue = 0;
    for (int y = 100; y < 140; ++y)
        for (int x = 180; x < 230; ++x) blue += sameRgb(p.at(x, y), ofColor(0, 0, 255));
    EXPECT_NEAR(blue, 20 * 20, 45);
    EXPECT_TRUE(sameRgb(p.at(200, 120), ofColor(0, 0, 255)));
    EXPECT_TRUE(sameRgb(p.at(5, 5), ofColor(0, 255, 0)));
    EXPECT_EQ(viewportAfter[2], 320);
    EXPECT_EQ(viewportAfter[3], 240);
}

TEST(EasyCam, DepthTestingSwitchedDirectlyWorksWithKitDrawing) {
    ofEasyCam cam;
    const Pixels p = drawOnce([&] {
        glEnable(GL_DEPTH_TEST);
        cam.begin(ofGetCurrentViewport());
        ofSetColor(255, 0, 0);
        ofPushMatrix();
        ofTranslate(0, 0, 10);  // nearer, drawn first
        ofRect(-100, -40, 100, 80);
        ofPopMatrix();
        ofSetColor(0, 0, 255);
        ofRect(-60, -40, 100, 80);  // farther, drawn later: hidden where they overlap
        cam.end();
        glDisable(GL_DEPTH_TEST);
        ofSetColor(0, 255, 0);
        ofRect(130, 110, 40, 20);  // without depth testing: drawn over both
    });
    EXPECT_TRUE(sameRgb(p.at(120, 120), ofColor(255, 0, 0)));
    EXPECT_TRUE(sameRgb(p.at(180, 100), ofColor(0, 0, 255)));
    EXPECT_TRUE(sameRgb(p.at(140, 120), ofColor(0, 255, 0)));
}

TEST(Lighting, AnEnabledLightShadesWhatIsDrawnUntilDisabled) {
    // A white square facing the viewer, lit head-on by a green directional light: its diffuse part is
    // the light's green, plus GL's global ambient of 0.2. A material adds its emissive red. Disabled:
    // plain white again.
    ofMesh square;
    for (auto [x, y] : {std::pair{20.f, 20.f}, {100.f, 20.f}, {100.f, 100.f}, {20.f, 100.f}}) {
        square.addVertex({x, y, 0});
        square.addNormal({0, 0, 1});
    }
    square.addTriangle(0, 1, 2);
    square.addTriangle(0, 2, 3);
    ofLight light;
    light.setDirectional();
    light.setPosition(0, 0, 1);
    light.setDiffuseColor(ofFloatColor(0, 1, 0, 1));
    light.setSpecularColor(ofFloatColor(1, 1, 0, 1));
    ofMaterial material;
    material.setEmissiveColor(ofFloatColor(0.5f, 0, 0, 1));
    material.setShininess(120);
    const Pixels p = drawOnce([&] {
        ofSetSmoothLighting(true);
        ofSetColor(255);
        light.enable();
        square.draw();
        ofPushMatrix();
        ofTranslate(100, 0);
        material.begin();
        square.draw();
        material.end();
        ofPopMatrix();
        light.disable();
        ofTranslate(200, 0);
        square.draw();
    });
    EXPECT_TRUE(light.getDiffuseColor() == ofFloatColor(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(material.getShininess(), 120);
    const ofColor lit = p.at(60, 60), withMaterial = p.at(160, 60), unlit = p.at(260, 60);
    EXPECT_NEAR(lit.r, 51, 2);
    EXPECT_EQ(lit.g, 255);
    EXPECT_NEAR(lit.b, 51, 2);
    EXPECT_NEAR(withMaterial.r, 51 + 128, 3);
    EXPECT_NEAR(withMaterial.b, 51, 2);
    EXPECT_TRUE(sameRgb(unlit, ofColor(255, 255, 255)));
}
