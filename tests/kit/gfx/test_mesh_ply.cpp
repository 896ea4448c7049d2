// The mesh's PLY writer: exact layout, number forms, and the files read back by independent readers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "file_size_limit.h"
#include "log_capture.h"
#include "ofFileUtils.h"
#include "ofMesh.h"
#include "ply_readers.h"
#include "printf_float_text.h"
#include "temp_data_folder.h"

namespace fs = std::filesystem;

namespace {

class PlyFile : public ::testing::Test {
protected:
    std::string inData(const std::string& name) const { return temp.inData(name); }

    TempDataFolder temp;
    const std::string dir = temp.root.string();
};

ofFloatColor byteColor(int r, int g, int b) { return ofFloatColor(ofColor(r, g, b, 255)); }

// A mesh grown like the program grows it: slices of `perSlice` vertices joined by triangles.
ofMesh slicedMesh(int slices, int perSlice, bool withIndices) {
    ofMesh m;
    for (int s = 0; s < slices; ++s) {
        for (int k = 0; k < perSlice; ++k) {
            const float a = 0.37f * static_cast<float>(k) + 0.01f * static_cast<float>(s);
            m.addVertex({std::cos(a) * (50.0f + static_cast<float>(k)), std::sin(a) * 1e-3f,
                         -0.5f * static_cast<float>(s) + 1e6f * static_cast<float>(k == 3)});
            m.addColor(byteColor((k * 37) % 256, (s * 91 + k) % 256, 255 - k));
        }
        if (withIndices && s > 0) {
            const auto base = static_cast<ofIndexType>((s - 1) * perSlice);
            for (int k = 0; k + 1 < perSlice; ++k) {
                const auto i = base + static_cast<ofIndexType>(k);
                const auto n = static_cast<ofIndexType>(perSlice);
                m.addTriangle(i, i + 1, i + n);
                m.addTriangle(i + 1, i + n + 1, i + n);
            }
        }
    }
    return m;
}

}  // namespace

// Exact text for small meshes: header lines, field order, face numbering, number forms.
TEST_F(PlyFile, WritesTheExactLayout) {
    struct Case {
        const char* what;
        ofMesh mesh;
        std::string expected;
    };
    std::vector<Case> cases;

    cases.push_back({"empty mesh: five lines", ofMesh(),
                     "ply\nformat ascii 1.0\nelement face 0\nproperty list uchar int vertex_indices\nend_header\n"});

    {
        // Four vertices, no indices: one face from the first triple, the fourth vertex in none.
        ofMesh m;
        m.addVertex({-20, -30, 0});
        m.addVertex({700, 0.1f, -12.5f});
        m.addVertex({123456.7f, 1510000, 0.00001f});
        m.addVertex({-0.00000008742278f, 1e-4f, 999999.5f});
        m.addColor(ofFloatColor(1, 1, 1, 1));
        m.addColor(byteColor(12, 34, 56));
        m.addColor(ofFloatColor(1.5f, -0.25f, 0.5f, 1));  // clamped, then scaled and truncated
        m.addColor(byteColor(0, 128, 255));
        cases.push_back({"no indices, number forms", m,
                         "ply\nformat ascii 1.0\nelement vertex 4\n"
                         "property float x\nproperty float y\nproperty float z\n"
                         "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n"
                         "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
                         "-20 -30 0 255 255 255 255\n"
                         "700 0.1 -12.5 12 34 56 255\n"
                         "123457 1.51e+006 1e-005 255 0 127 255\n"
                         "-8.74228e-008 0.0001 1e+006 0 128 255 255\n"
                         "3 0 1 2\n"});
    }
    {
        // Indices: faces are the index triples in order; vertices without colours have no colour fields.
        ofMesh m;
        for (int i = 0; i < 4; ++i) m.addVertex({static_cast<float>(i), 0, 0});
        m.addTriangle(0, 1, 3);
        m.addTriangle(1, 2, 3);
        cases.push_back({"indices, no colours", m,
                         "ply\nformat ascii 1.0\nelement vertex 4\n"
                         "property float x\nproperty float y\nproperty float z\n"
                         "element face 2\nproperty list uchar int vertex_indices\nend_header\n"
                         "0 0 0\n1 0 0\n2 0 0\n3 0 0\n3 0 1 3\n3 1 2 3\n"});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = inData("layout.ply");
        ASSERT_TRUE(c.mesh.save(path, false));
        EXPECT_EQ(readBytes(path), c.expected);
    }
}

// The program's own meshes read back by the Python reader (every value) and by assimp (counts).
TEST_F(PlyFile, ReadersAgreeWithTheMesh) {
    struct Case {
        const char* what;
        ofMesh mesh;
        long expectedFaces;
    };
    const std::vector<Case> cases = {
        {"three slices of 36 with indices", slicedMesh(3, 36, true), 2 * 2 * 35},
        {"one slice of 37 without indices", slicedMesh(1, 37, false), 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = inData("read back.ply");
        ASSERT_TRUE(c.mesh.save(path));

        const plytest::ParsedPly ply = plytest::readWithPython(path);
        ASSERT_TRUE(ply.ok) << ply.error;
        EXPECT_EQ(ply.vertexProperties,
                  (std::vector<std::string>{"x", "y", "z", "red", "green", "blue", "alpha"}));
        ASSERT_EQ(ply.vertices.size(), c.mesh.getNumVertices());
        for (std::size_t i = 0; i < ply.vertices.size(); ++i) {
            const std::vector<double>& v = ply.vertices[i];
            ASSERT_EQ(v.size(), 7u);
            const ofVec3f& p = c.mesh.getVertex(i);
            const float coords[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k) {
                // Six significant digits: within half a unit of the sixth digit.
                EXPECT_NEAR(v[k], coords[k], std::fabs(coords[k]) * 5e-6 + 1e-30) << "vertex " << i;
            }
            const ofColor colour(c.mesh.getColor(i));
            EXPECT_EQ(v[3], colour.r);
            EXPECT_EQ(v[4], colour.g);
            EXPECT_EQ(v[5], colour.b);
            EXPECT_EQ(v[6], 255);
        }
        ASSERT_EQ(static_cast<long>(ply.faces.size()), c.expectedFaces);
        for (std::size_t f = 0; f < ply.faces.size(); ++f) {
            for (std::size_t k = 0; k < 3; ++k) {
                const std::size_t corner = 3 * f + k;
                const long expected = c.mesh.hasIndices() ? static_cast<long>(c.mesh.getIndex(corner))
                                                          : static_cast<long>(corner);
                EXPECT_EQ(ply.faces[f][k], expected) << "face " << f;
            }
        }

        const plytest::AssimpCounts counts = plytest::readWithAssimp(path);
        EXPECT_EQ(counts.faces, c.expectedFaces) << counts.output;
        EXPECT_GT(counts.vertices, 0) << counts.output;
    }
}

TEST_F(PlyFile, EmptyMeshIsWellFormedPly) {
    const std::string path = inData("empty.ply");
    ASSERT_TRUE(ofMesh().save(path));
    const plytest::ParsedPly ply = plytest::readWithPython(path);
    ASSERT_TRUE(ply.ok) << ply.error;
    EXPECT_FALSE(ply.hasVertexElement);
    EXPECT_TRUE(ply.faces.empty());
}

TEST_F(PlyFile, RelativeNamesLandInTheDataFolderWithSubfoldersMade) {
    ofMesh m = slicedMesh(1, 3, false);
    ASSERT_TRUE(m.save("songs/2024/My Song 5312874.ply"));
    EXPECT_TRUE(fs::is_regular_file(inData("songs/2024/My Song 5312874.ply")));
}

// The mesh's own refusal and a failed save are logged under its module with the file's name, and reported:
// a binary file is never written, and a save that fails keeps the file that was there, whether the new
// one is short or long enough to be written in many pieces (what a failed save does is the save rule's,
// tested with it).
TEST_F(PlyFile, AFailedSaveIsLoggedAndKeepsTheFile) {
    const std::string target = inData("song.ply");
    ASSERT_TRUE(slicedMesh(2, 36, true).save("song.ply", false));
    const std::string before = readBytes(target);
    const std::string partWay = "[error  ] ofMesh: save(): couldn't write \"" + target + "\": cannot write \"" +
                                target + "\": File too large\n";
    struct Case {
        const char* what;
        std::string name;
        bool binary;
        int slices;
        rlim_t sizeLimit;
        std::string logged;
    };
    const Case cases[] = {
        {"binary asked", "b.ply", true, 40, RLIM_INFINITY,
         "[error  ] ofMesh: save(): only ASCII PLY is written; \"b.ply\" not saved\n"},
        {"a write that fails part-way", "song.ply", false, 40, 100, partWay},
        {"a long file that fails part-way", "song.ply", false, 1000, 100, partWay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileSizeLimit limit(c.sizeLimit);
        LogCapture log;
        EXPECT_FALSE(slicedMesh(c.slices, 36, true).save(c.name, c.binary));
        EXPECT_EQ(log.all(), c.logged);
    }
    EXPECT_EQ(readBytes(target), before);
    EXPECT_FALSE(fs::exists(inData("b.ply")));
}

// A file of several megabytes, every field in use, written out through the streaming writer, is the very
// text that C's own formatting gives line by line: floats at every boundary of their form and rounding
// (denormals, 1e-5 and 1e+5 with their neighbours, negative zero, the largest floats, ties at six digits),
// and random bit patterns of every exponent.
TEST_F(PlyFile, StreamedFileIsCsTextToTheByte) {
    std::vector<float> values = {
        0.0f, -0.0f, 1.4e-45f, 1.17549e-38f, 1.1754942e-38f, -1.4e-45f, 1e-5f, std::nextafter(1e-5f, 0.0f),
        std::nextafter(1e-5f, 1.0f), 1e-4f, std::nextafter(1e-4f, 0.0f), 9.999995e-5f, 1e5f, 99999.95f,
        99999.94f, 999999.4f, 999999.5f, std::nextafter(1e6f, 0.0f), 1e6f, 1510000.0f, 123456.5f, 1234565.0f,
        -8.742278e-8f, 3.4028235e38f, -3.4028235e38f, 0.1f, -12.5f, 700.0f, 1.0f / 3,
    };
    unsigned state = 20261214;
    while (values.size() < 3 * 40000) {
        state = state * 1664525u + 1013904223u;
        float f;
        std::memcpy(&f, &state, sizeof f);
        if (std::isfinite(f)) values.push_back(f);
    }
    ofMesh m;
    std::string expected;
    const std::size_t n = values.size() / 3;
    for (std::size_t i = 0; i < n; ++i) {
        const ofVec3f v(values[3 * i], values[3 * i + 1], values[3 * i + 2]);
        m.addVertex(v);
        m.addColor(byteColor(int(i % 256), int(i * 7 % 256), int(255 - i % 256)));
        m.addNormal(ofVec3f(v.z, v.x, v.y));
        m.addTexCoord(ofVec2f(v.y, v.z));
    }
    for (std::size_t i = 0; i + 2 < n; i += 3) m.addTriangle(ofIndexType(i + 2), ofIndexType(i), ofIndexType(i + 1));

    expected = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(n) +
               "\nproperty float x\nproperty float y\nproperty float z\nproperty uchar red\nproperty uchar green\n"
               "property uchar blue\nproperty uchar alpha\nproperty float u\nproperty float v\nproperty float nx\n"
               "property float ny\nproperty float nz\nelement face " + std::to_string(m.getNumIndices() / 3) +
               "\nproperty list uchar int vertex_indices\nend_header\n";
    for (std::size_t i = 0; i < n; ++i) {
        const ofVec3f& v = m.getVertex(i);
        const ofColor c(m.getColor(i));
        expected += printfFloatText(v.x) + " " + printfFloatText(v.y) + " " + printfFloatText(v.z);
        for (int channel : {int(c.r), int(c.g), int(c.b), int(c.a)}) expected += " " + std::to_string(channel);
        expected += " " + printfFloatText(v.y) + " " + printfFloatText(v.z) + " " + printfFloatText(v.z) + " " + printfFloatText(v.x) + " " +
                    printfFloatText(v.y) + "\n";
    }
    for (std::size_t f = 0; f < m.getNumIndices() / 3; ++f) {
        expected += "3 " + std::to_string(m.getIndex(3 * f)) + " " + std::to_string(m.getIndex(3 * f + 1)) + " " +
                    std::to_string(m.getIndex(3 * f + 2)) + "\n";
    }
    ASSERT_GT(expected.size(), 4u << 20) << "the file should span many of the writer's buffers";

    const std::string path = inData("streamed.ply");
    ASSERT_TRUE(m.save("streamed.ply"));
    const std::string written = readBytes(path);
    ASSERT_EQ(written.size(), expected.size());
    // Compared line by line first, so a difference names its line.
    std::istringstream got(written), want(expected);
    std::string a, b;
    for (int line = 1; std::getline(want, b); ++line) {
        std::getline(got, a);
        ASSERT_EQ(a, b) << "line " << line;
    }
    EXPECT_TRUE(written == expected);
}

// Meshes long enough to be written in many pieces, with the writer's other paths: faces from consecutive
// vertices (the last, incomplete triple in none), colour and normal lists shorter than the vertex list
// (opaque white and 0 0 0 after their end), and a mesh of points (no faces at all).
TEST_F(PlyFile, LongMeshesWithoutIndicesOrWithShortListsAreWrittenWhole) {
    constexpr std::size_t kVertices = 50000;
    struct Case {
        const char* what;
        ofPrimitiveMode mode;
    };
    for (const Case& c : {Case{"triangles from consecutive vertices", OF_PRIMITIVE_TRIANGLES},
                          Case{"points", OF_PRIMITIVE_POINTS}}) {
        SCOPED_TRACE(c.what);
        ofMesh m;
        m.setMode(c.mode);
        for (std::size_t i = 0; i < kVertices; ++i) {
            const float f = static_cast<float>(i);
            m.addVertex({f * 0.37f, -f / 7.0f, 1e-3f * f * f});
            if (i < 20000) m.addColor(byteColor(int(i % 256), int(i / 256 % 256), 7));
            if (i < 9000) m.addNormal({0.5f, -f, f * 1e-6f});
        }
        std::string expected = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(kVertices) +
                               "\nproperty float x\nproperty float y\nproperty float z\nproperty uchar red\n"
                               "property uchar green\nproperty uchar blue\nproperty uchar alpha\n"
                               "property float nx\nproperty float ny\nproperty float nz\n";
        if (c.mode == OF_PRIMITIVE_TRIANGLES)
            expected += "element face " + std::to_string(kVertices / 3) + "\nproperty list uchar int vertex_indices\n";
        expected += "end_header\n";
        for (std::size_t i = 0; i < kVertices; ++i) {
            const ofVec3f& v = m.getVertex(i);
            const ofColor colour = i < 20000 ? ofColor(m.getColor(i)) : ofColor(255, 255, 255, 255);
            const ofVec3f n = i < 9000 ? m.getNormal(i) : ofVec3f(0, 0, 0);
            expected += printfFloatText(v.x) + " " + printfFloatText(v.y) + " " + printfFloatText(v.z);
            for (int channel : {int(colour.r), int(colour.g), int(colour.b), int(colour.a)}) expected += " " + std::to_string(channel);
            expected += " " + printfFloatText(n.x) + " " + printfFloatText(n.y) + " " + printfFloatText(n.z) + "\n";
        }
        if (c.mode == OF_PRIMITIVE_TRIANGLES) {
            for (std::size_t f = 0; f < kVertices / 3; ++f)
                expected += "3 " + std::to_string(3 * f) + " " + std::to_string(3 * f + 1) + " " + std::to_string(3 * f + 2) + "\n";
        }

        ASSERT_TRUE(m.save("long.ply"));
        const std::string written = readBytes(inData("long.ply"));
        ASSERT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected);
    }
}
