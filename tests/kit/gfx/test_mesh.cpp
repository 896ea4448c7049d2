// ofMesh's data without a window: appending, clearing, copying, and drawing with no window to draw in.

#include <gtest/gtest.h>

#include <utility>

#include "log_capture.h"
#include "ofMesh.h"

namespace {
// Three vertices, each with its own colour, and one triangle indexed 0, 1, 2.
ofMesh triangleWithColours() {
    ofMesh m;
    m.addVertex({0, 0, 0});
    m.addVertex({1, 0, 0});
    m.addVertex({0, 1, 0});
    m.addColor({1, 0, 0, 1});
    m.addColor({0, 1, 0, 1});
    m.addColor({0, 0, 1, 1});
    m.addTriangle(0, 1, 2);
    return m;
}
}  // namespace

TEST(MeshData, AppendsAndReadsBack) {
    ofMesh m = triangleWithColours();
    // setMode is never called, so triangles is the mode a new mesh starts with.
    EXPECT_EQ(m.getMode(), OF_PRIMITIVE_TRIANGLES);
    EXPECT_EQ(m.getNumVertices(), 3u);
    EXPECT_EQ(m.getNumColors(), 3u);
    EXPECT_EQ(m.getNumIndices(), 3u);
    EXPECT_EQ(m.getVertex(1), ofVec3f(1, 0, 0));
    EXPECT_EQ(m.getColor(2), ofFloatColor(0, 0, 1, 1));
    EXPECT_EQ(m.getIndices(), (std::vector<ofIndexType>{0, 1, 2}));
    EXPECT_TRUE(m.hasColors());
    EXPECT_FALSE(m.hasNormals());
    EXPECT_FALSE(m.hasTexCoords());

    m.addIndex(4000000000u);  // full 32-bit indices
    EXPECT_EQ(m.getIndex(3), 4000000000u);
    m.setVertex(0, {5, 6, 7});
    EXPECT_EQ(m.getVertices()[0], ofVec3f(5, 6, 7));
    m.setMode(OF_PRIMITIVE_LINES);
    EXPECT_EQ(m.getMode(), OF_PRIMITIVE_LINES);
}

TEST(MeshData, ClearEmptiesEveryArrayAndKeepsTheMode) {
    ofMesh m = triangleWithColours();
    m.addNormal({0, 0, 1});
    m.addTexCoord({0.5f, 0.5f});
    // The mode is set before clearing, so the last check shows clear leaves it alone.
    m.setMode(OF_PRIMITIVE_TRIANGLE_STRIP);
    m.clear();
    EXPECT_EQ(m.getNumVertices(), 0u);
    EXPECT_EQ(m.getNumColors(), 0u);
    EXPECT_EQ(m.getNumNormals(), 0u);
    EXPECT_EQ(m.getNumTexCoords(), 0u);
    EXPECT_EQ(m.getNumIndices(), 0u);
    EXPECT_EQ(m.getMode(), OF_PRIMITIVE_TRIANGLE_STRIP);
}

TEST(MeshData, CopiesAreIndependentAndMovesEmptyTheSource) {
    ofMesh a = triangleWithColours();
    // The copy gains a vertex, and the source must keep its three.
    ofMesh b = a;
    b.addVertex({9, 9, 9});
    EXPECT_EQ(a.getNumVertices(), 3u);
    EXPECT_EQ(b.getNumVertices(), 4u);

    ofMesh c = std::move(b);
    EXPECT_EQ(c.getNumVertices(), 4u);
    EXPECT_EQ(b.getNumVertices(), 0u);  // NOLINT(bugprone-use-after-move): moved-from is empty
    // Copy assignment over an existing mesh takes the other mesh's full size.
    a = c;
    EXPECT_EQ(a.getNumVertices(), 4u);
}

TEST(MeshData, DrawWithoutAWindowWarnsOnceAndUploadsNothing) {
    ofMesh m = triangleWithColours();
    LogCapture cap;
    // Two draw calls but one expected line: the warning is given once.
    m.draw();
    m.drawWireframe();
    EXPECT_EQ(cap.stdoutText(), "[warning] ofMesh: draw(): no OpenGL context: open a window first\n");
    // The byte counter stays at zero because nothing reached a GPU.
    EXPECT_EQ(m.getGpuBytesUploaded(), 0u);
}
