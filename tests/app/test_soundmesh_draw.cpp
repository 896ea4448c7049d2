// SoundMesh's scene and debug overlay, drawn into a real window and read back.
// The camera is the kit's default orbit camera: it looks down -z at the origin from the distance at which
// the plane z = 0 shows one unit per pixel, so world (x, y, 0) lands at window (W/2 + x, H/2 - y).

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scripted_window.h"
#include "log_capture.h"
#include "overlay_pixels.h"
#include "ofBitmapFont.h"
#include "ofCamera.h"
#include "ofGraphics.h"
#include "ofToString.h"
#include "soundmesh_rig.h"

using soundmesh_test::MeshRig;

namespace {

using overlay_pixels::describe;
using overlay_pixels::fillBackground;
using overlay_pixels::kBackground;
using overlay_pixels::near;
using overlay_pixels::over;

// One window, `frames` frames: frame i runs draw(i) and its pixels are kept.
std::vector<Pixels> drawFrames(int frames, const std::function<void(int)>& draw, int width, int height) {
    std::vector<Pixels> result;
    ofSetupOpenGL(width, height, OF_WINDOW);
    auto app = std::make_shared<ScriptedApp>();
    int frame = 0;
    app->onDraw = [&] {
        draw(frame);
        result.push_back(readBackBuffer());
        if (++frame == frames) closeWindowAfterThisFrame();
    };
    ofRunApp(app);
    return result;
}

// A square of side 2 * half centred on (x, y) at depth z, in one colour, as two triangles.
void addSquare(ofMesh& mesh, float x, float y, float z, float half, const ofFloatColor& colour) {
    const auto first = static_cast<ofIndexType>(mesh.getNumVertices());
    for (const auto& corner : {ofVec3f(-1, -1, 0), ofVec3f(1, -1, 0), ofVec3f(1, 1, 0), ofVec3f(-1, 1, 0)}) {
        mesh.addVertex(ofVec3f(x + corner.x * half, y + corner.y * half, z));
        mesh.addColor(colour);
    }
    mesh.addTriangle(first, first + 1, first + 2);
    mesh.addTriangle(first, first + 2, first + 3);
}

// Distance from the camera to the plane z = 0 in a viewport of this height.
double viewDistance(int height) { return ofGetPixelScaleDistance(static_cast<float>(height), 60); }

// The extent of `colour` along the row and the column through (x, y): left, right, top, bottom.
struct Extent {
    int left = -1, right = -1, top = -1, bottom = -1;
};
Extent extentThrough(const Pixels& p, int x, int y, const ofColor& colour) {
    Extent e;
    for (int i = 0; i < p.width; ++i) {
        if (near(p.at(i, y), colour)) {
            if (e.left < 0) e.left = i;
            e.right = i;
        }
    }
    for (int j = 0; j < p.height; ++j) {
        if (near(p.at(x, j), colour)) {
            if (e.top < 0) e.top = j;
            e.bottom = j;
        }
    }
    return e;
}

int countExactly(const Pixels& p, const ofColor& colour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) n += near(p.at(x, y), colour, 0);
    }
    return n;
}

// Pixels of `colour` (exactly) in the region that one picture has and the other has not.
int maskDifference(const Pixels& a, const Pixels& b, const ofColor& colour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) n += near(a.at(x, y), colour, 0) != near(b.at(x, y), colour, 0);
    }
    return n;
}

int pixelDifference(const Pixels& a, const Pixels& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) n += !near(a.at(x, y), b.at(x, y), 0);
    }
    return n;
}

const ofFloatColor kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1), kBlue(0, 0, 1, 1);

}  // namespace

// Solid: filled triangles in their vertex colours, hidden by depth (the far square, drawn last, stays behind
// the near one). Wireframe: the same triangles' edges only. Depth testing is off again afterwards.
TEST(Scene, SolidAndWireframeThroughTheCamera) {
    constexpr int W = 400, H = 300;
    MeshRig rig;
    SoundMesh& sm = rig.sm;
    sm.showDebug.set(false);
    sm.scaleMesh.set(1.0f);
    inside(sm).mesh.clear();
    addSquare(inside(sm).mesh, 0, 0, 50, 40, kRed);      // near
    addSquare(inside(sm).mesh, 0, 0, -50, 100, kGreen);  // far, drawn after the near one

    bool depthTestAfter[2] = {true, true};
    const std::vector<Pixels> frames = drawFrames(
        2,
        [&](int frame) {
            fillBackground();
            sm.showWireframe.set(frame == 1);
            sm.draw();
            depthTestAfter[frame] = glIsEnabled(GL_DEPTH_TEST);
        },
        W, H);
    EXPECT_FALSE(depthTestAfter[0]);
    EXPECT_FALSE(depthTestAfter[1]);

    const double d = viewDistance(H);
    const double nearHalf = 40 * d / (d - 50), farHalf = 100 * d / (d + 50);
    const ofColor red(255, 0, 0, 255), green(0, 255, 0, 255);
    const int cx = W / 2, cy = H / 2;
    const int between = cx + static_cast<int>((nearHalf + farHalf) / 2);
    {
        SCOPED_TRACE("solid");
        const Pixels& p = frames[0];
        EXPECT_TRUE(near(p.at(cx + 25, cy + 10), red)) << describe(p.at(cx + 25, cy + 10));
        EXPECT_TRUE(near(p.at(between, cy), green)) << describe(p.at(between, cy));
        EXPECT_TRUE(near(p.at(cx + static_cast<int>(farHalf) + 4, cy), kBackground));
        const Extent e = extentThrough(p, cx + 25, cy + 10, red);
        EXPECT_NEAR(e.right, cx + nearHalf, 2);
        EXPECT_NEAR(e.left, cx - nearHalf, 2);
    }
    {
        SCOPED_TRACE("wireframe");
        const Pixels& p = frames[1];
        // Inside the squares, away from their edges and diagonals: nothing.
        EXPECT_TRUE(near(p.at(cx + 25, cy + 10), kBackground)) << describe(p.at(cx + 25, cy + 10));
        EXPECT_TRUE(near(p.at(between, cy), kBackground)) << describe(p.at(between, cy));
        // The edges in the vertex colours.
        const Extent red_ = extentThrough(p, cx + 25, cy + 10, red);
        EXPECT_NEAR(red_.right, cx + nearHalf, 2);
        EXPECT_NEAR(red_.left, cx - nearHalf, 2);
        const Extent green_ = extentThrough(p, cx + 70, cy - 20, green);
        EXPECT_NEAR(green_.right, cx + farHalf, 2);
        EXPECT_NEAR(green_.left, cx - farHalf, 2);
        EXPECT_LT(countExactly(p, red, 0, 0, W, H), 4 * 2 * 2 * static_cast<int>(nearHalf + 1) * 3) << "lines, not areas";
    }
}

// "Mesh X", "Mesh Y" and "Mesh Z" move only the "Plane" shape, which also moves 1.15 units away per time
// step; the translation is not scaled by "Scale Mesh".
TEST(Scene, MeshOffsetsMoveOnlyThePlane) {
    constexpr int W = 400, H = 300;
    MeshRig rig;
    SoundMesh& sm = rig.sm;
    sm.showDebug.set(false);
    sm.scaleMesh.set(0.5f);
    inside(sm).mesh.clear();
    addSquare(inside(sm).mesh, 0, 0, 0, 100, kBlue);  // 50 px from its centre at scale 0.5

    struct Case {
        int shape;
        int meshX, meshY, meshZ;
        int timeIndex;
        double dx, dy;  // expected centre offset in pixels (y down)
        double depth;   // expected distance of the square behind z = 0
    };
    std::vector<Case> cases;
    for (int shape = 0; shape <= 8; ++shape) {
        if (shape == SHAPE_PLANE) continue;
        cases.push_back({shape, 100, 50, 200, 300, 0, 0, 0});
    }
    cases.push_back({SHAPE_PLANE, 100, 50, 0, 0, 100, -50, 0});
    cases.push_back({SHAPE_PLANE, 0, 0, 0, 100, 0, 0, 115});
    cases.push_back({SHAPE_PLANE, -60, -30, 115, 100, -60, 30, 0});

    const std::vector<Pixels> frames = drawFrames(
        static_cast<int>(cases.size()),
        [&](int frame) {
            const Case& c = cases[static_cast<std::size_t>(frame)];
            sm.selectType.set(c.shape);
            sm.meshX.set(c.meshX);
            sm.meshY.set(c.meshY);
            sm.meshZ.set(c.meshZ);
            inside(sm).timeIndex = c.timeIndex;
            fillBackground();
            sm.draw();
        },
        W, H);

    const double d = viewDistance(H);
    const ofColor blue(0, 0, 255, 255);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("shape " + std::to_string(c.shape) + " time index " + std::to_string(c.timeIndex) + " Mesh Z " +
                     std::to_string(c.meshZ));
        const double half = 50 * d / (d + c.depth);
        const double x = W / 2.0 + c.dx, y = H / 2.0 + c.dy;
        const Extent e = extentThrough(frames[i], static_cast<int>(x), static_cast<int>(y), blue);
        EXPECT_NEAR(e.left, x - half, 2);
        EXPECT_NEAR(e.right, x + half, 2);
        EXPECT_NEAR(e.top, y - half, 2);
        EXPECT_NEAR(e.bottom, y + half, 2);
    }
}

// The overlay: text block shifted 100 px right with the vertex count, four outlined history frames with
// their graphs and labels, the progress bar and the time line along the bottom edge, the help text.
// Each part is compared with the same part drawn on its own, in windows of two heights.
TEST(Overlay, PartsInPlaceAndHistoryRecordingStarts) {
    struct Case {
        int height;
        int timeIndex;
        bool withMesh;
        const char* timeLine;
        int barWidth;
    };
    const Case cases[] = {
        {800, 2500, true, "Time Pos: 2500/10000  Time Elapsed: 83.33sec", 320},
        {700, 0, false, "Time Pos: 0/10000  Time Elapsed: 0.00sec", 0},
        {800, 45, false, "Time Pos: 45/10000  Time Elapsed: 1.50sec", 6},
    };
    const char* const help =
        "Press 's' to save, 'r' to reset, 'c' to change color scheme\n"
        "Click/drag to move, right click and drag to zoom, \n"
        "Double click to reset view\n"
        "1 to Pause iTunes, 2 to Play iTunes,  ";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeLine);
        constexpr int W = 1280;
        const int H = c.height;
        MeshRig rig;
        SoundMesh& sm = rig.sm;
        sm.drawBars.set(false);
        inside(sm).mesh.clear();
        if (c.withMesh) addSquare(inside(sm).mesh, 0, 0, 0, 100, kBlue);  // 4 vertices, small at the default scale
        inside(sm).timeIndex = c.timeIndex;
        ASSERT_TRUE(sm.showDebug.get()) << "on by default";
        ASSERT_FALSE(inside(sm).bandAnalyzer.isRecordingHistories());
        const std::string vertexLine = "Num Mesh Vertices: " + ofToString(inside(sm).mesh.getNumVertices());

        ofStyle styleAfter;
        const std::vector<Pixels> frames = drawFrames(
            2,
            [&](int frame) {
                fillBackground();
                if (frame == 0) {
                    sm.draw();
                    styleAfter = ofGetStyle();
                    return;
                }
                // The parts on their own.
                ofPushMatrix();
                ofTranslate(100, 0, 0);
                inside(sm).bandAnalyzer.drawInfo();
                ofDrawBitmapStringHighlight(vertexLine, 250, 240, ofColor::black, ofColor::white);
                ofPopMatrix();
                ofSetColor(255);
                for (const auto& [text, y] : {std::pair<const char*, int>{"LOW", 20}, {"HIGH", 420}, {"MID", 220}, {"MAX VOLUME", 620}}) {
                    ofDrawBitmapString(text, 1100, static_cast<float>(y));
                }
                ofSetColor(80);
                ofDrawBitmapString(c.timeLine, 20, static_cast<float>(H - 60));
                ofDrawBitmapString(help, 400, static_cast<float>(H - 80));
            },
            W, H);
        const Pixels& overlay = frames[0];
        const Pixels& parts = frames[1];

        EXPECT_TRUE(inside(sm).bandAnalyzer.isRecordingHistories()) << "drawing the graphs switches recording on";
        EXPECT_EQ(styleAfter.color, ofColor(80, 80, 80, 255));
        EXPECT_EQ(styleAfter.fill, OF_FILLED);
        EXPECT_EQ(styleAfter.blendingMode, OF_BLENDMODE_ALPHA);

        // Text block and vertex count: everything left of the frames, above the bottom texts.
        EXPECT_EQ(pixelDifference(overlay, parts, 0, 0, 1070, 260), 0);
        // Labels in white, time line and help text in grey 80.
        const ofColor white(255, 255, 255, 255), grey(80, 80, 80, 255);
        for (const int y : {20, 220, 420, 620}) {
            EXPECT_EQ(maskDifference(overlay, parts, white, 1095, y - 12, 1190, y + 4), 0) << "label at " << y;
            EXPECT_GT(countExactly(overlay, white, 1098, y - 12, 1190, y + 4), 20) << "label at " << y;
        }
        EXPECT_EQ(maskDifference(overlay, parts, grey, 0, H - 100, 1070, H), 0);
        EXPECT_GT(countExactly(overlay, grey, 0, H - 100, 1070, H), 500);

        // Frames outlined in white (the left and top edges; the right edge lies on the window's edge).
        for (const int y : {0, 200, 400, 600}) {
            if (y + 100 >= H) continue;  // cut off by a lower window
            EXPECT_TRUE(near(overlay.at(1080, y + 100), white, 0) || near(overlay.at(1079, y + 100), white, 0)) << "frame at " << y;
            EXPECT_TRUE(near(overlay.at(1180, y), white, 0) || near(overlay.at(1180, y + 1), white, 0)) << "frame at " << y;
        }
        // Set-up histories: band levels 0 (no area) and largest levels of 200 on a scale of 400 (half).
        EXPECT_TRUE(near(overlay.at(1180, 100), kBackground)) << describe(overlay.at(1180, 100));
        if (H == 800) {
            EXPECT_TRUE(near(overlay.at(1180, 760), over(ofColor(255, 100, 255, 200)))) << describe(overlay.at(1180, 760));
            EXPECT_TRUE(near(overlay.at(1180, 690), kBackground)) << describe(overlay.at(1180, 690));
        }

        // Progress bar: translucent white from 80 to 50 px above the bottom, timeIndex / 10000 of the width.
        const ofColor bar = over(ofColor(255, 255, 255, 127));
        const int barRow = H - 78;
        if (c.barWidth > 0) {
            EXPECT_TRUE(near(overlay.at(2, barRow), bar)) << describe(overlay.at(2, barRow));
            EXPECT_TRUE(near(overlay.at(2, H - 52), bar)) << describe(overlay.at(2, H - 52));
            EXPECT_TRUE(near(overlay.at(c.barWidth - 2, barRow), bar));
        }
        EXPECT_TRUE(near(overlay.at(c.barWidth + 2, barRow), kBackground)) << describe(overlay.at(c.barWidth + 2, barRow));
        EXPECT_TRUE(near(overlay.at(2, H - 83), kBackground));
        EXPECT_TRUE(near(overlay.at(2, H - 47), kBackground));
    }
}

// "Show Debug" off: the mesh alone, and history recording stays off. "Draw Bars" on: the band bars.
TEST(Overlay, ShowDebugAndDrawBarsSwitches) {
    constexpr int W = 1280, H = 800;
    MeshRig rig;
    SoundMesh& sm = rig.sm;
    rig.loudFrames(0, 1);  // band levels for the bars
    sm.scaleMesh.set(1.0f);
    inside(sm).mesh.clear();
    addSquare(inside(sm).mesh, 0, 0, 0, 100, kBlue);

    inside(sm).timeIndex = 5000;
    LogCapture log;
    const std::vector<Pixels> frames = drawFrames(
        4,
        [&](int frame) {
            sm.showDebug.set(frame != 0);
            sm.drawBars.set(frame == 2);
            // A "Max Mesh Length" of 0 (a hand-edited settings file): no progress to show, nothing logged.
            if (frame == 3) sm.maxMeshLength.set(0);
            fillBackground();
            sm.draw();
            if (frame == 0) {
                EXPECT_FALSE(inside(sm).bandAnalyzer.isRecordingHistories());
            }
        },
        W, H);

    const ofColor blue(0, 0, 255, 255);
    const ofColor barBlue(100, 100, 200, 255), barRed(255, 0, 0, 255);
    {
        SCOPED_TRACE("Show Debug off");
        const Pixels& p = frames[0];
        const int meshPixels = countExactly(p, blue, 0, 0, W, H);
        EXPECT_NEAR(meshPixels, 200 * 200, 1000);
        int other = 0;
        for (int y = 0; y < H; y += 2) {
            for (int x = 0; x < W; x += 2) other += !near(p.at(x, y), kBackground, 0) && !near(p.at(x, y), blue, 0);
        }
        EXPECT_EQ(other, 0) << "nothing but the mesh";
    }
    {
        SCOPED_TRACE("Draw Bars off, then on");
        EXPECT_EQ(countExactly(frames[1], barBlue, 0, 0, W, H) + countExactly(frames[1], barRed, 0, 0, W, H), 0);
        EXPECT_GT(countExactly(frames[2], barBlue, 0, 0, W, H), 1000);
        EXPECT_GT(countExactly(frames[2], barRed, 0, 0, W, H), 50) << "the loudest band";
    }

    {
        SCOPED_TRACE("Max Mesh Length 0");
        const ofColor bar = over(ofColor(255, 255, 255, 127));
        EXPECT_TRUE(near(frames[1].at(300, H - 78), bar)) << "half the width at 5000 of 10000";
        EXPECT_FALSE(near(frames[3].at(2, H - 78), bar)) << describe(frames[3].at(2, H - 78));
        EXPECT_EQ(log.all().find("ofMap"), std::string::npos) << log.all();
    }

    // Recording began with the first overlay; the next update appends to the band histories.
    const std::size_t before = inside(sm).bandAnalyzer.getLowHistory().size();
    rig.frame(1);
    EXPECT_EQ(inside(sm).bandAnalyzer.getLowHistory().size(), before + 1);
}
