// The mesh's GPU upload as it grows slice by slice, as the program grows it: 32 bands, 36 vertices per
// slice, joined to the previous slice by the growth engine's triangle pattern, up to 9999 slices
// (359,964 vertices). Runs in a real 1280 x 800 window (under Xvfb: Mesa's software renderer).
//
//   BM_GrowIncremental     ofMesh: each frame uploads only what was appended
//   BM_GrowReuploadAll     the same growth, every frame re-sending the whole mesh (the naive way)
//   BM_FullMeshFrame       a whole frame with the full mesh: clear, gradient, camera, depth test, draw, swap
//
// After the runs a table shows, every 1000 slices, the bytes each way sent in that frame and the draw
// time (draw call to finished rendering) averaged over the 100 frames up to it.
// The growth runs draw 2 x 9999 frames: under Xvfb this takes a quarter of an hour.

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "ofAppWindow_glfw.h"
#include "ofAppRunner.h"
#include "ofEasyCam.h"
#include "ofGraphics.h"
#include "ofMesh.h"

namespace {

constexpr int kBands = 32;
constexpr int kSliceVertices = kBands + 4;
constexpr int kSlices = 9999;  // a "Max Mesh Length" of 10000 keeps 9999 slices
constexpr int kTableStep = 1000;
constexpr int kAverageFrames = 100;

// One slice in the growth engine's layout: floor and edge vertex of the first band, the bands, edge and
// floor vertex of the last band; then the triangles joining it to the previous slice.
void growSlice(ofMesh& mesh, int t) {
    const float z = -10.0f * static_cast<float>(t - 1);
    auto add = [&](float x, float y, float level) {
        mesh.addVertex({x, y, z});
        mesh.addColor(ofFloatColor(level, 0.3f, 1.0f - level, 1.0f));
    };
    add(0, -20, 0);
    add(0, 0, 0);
    for (int b = 0; b < kBands; ++b) {
        const float level = static_cast<float>((b * 7 + t * 13) % 40) / 40.0f;
        add(static_cast<float>(b * 20), level * 40.0f, level);
    }
    add(static_cast<float>((kBands - 1) * 20), 0, 0);
    add(static_cast<float>((kBands - 1) * 20), -20, 0);

    if (t <= 0) return;
    const ofIndexType S = kSliceVertices;
    const ofIndexType p = static_cast<ofIndexType>(t - 1) * S, q = static_cast<ofIndexType>(t) * S;
    if (t >= 2) {
        mesh.addTriangle(p, p + 1, q);
        mesh.addTriangle(q, p + 1, q + 1);
        mesh.addTriangle(p, p + S - 1, q);
        mesh.addTriangle(p + S - 1, q + S - 1, q);
    }
    for (ofIndexType j = 1; j < S; ++j) {
        mesh.addTriangle(p + j - 1, p + j, q + j - 1);
        mesh.addTriangle(p + j, q + j, q + j - 1);
    }
}

// The naive alternative: the whole mesh sent again every frame.
class ReuploadingDrawer {
public:
    ReuploadingDrawer() { glGenBuffers(3, buffers); }
    ~ReuploadingDrawer() { glDeleteBuffers(3, buffers); }
    std::size_t draw(const ofMesh& m) {
        const auto& v = m.getVertices();
        const auto& c = m.getColors();
        const auto& i = m.getIndices();
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(ofVec3f)), v.data(), GL_DYNAMIC_DRAW);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(c.size() * sizeof(ofFloatColor)), c.data(), GL_DYNAMIC_DRAW);
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(i.size() * sizeof(ofIndexType)), i.data(), GL_DYNAMIC_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(i.size()), GL_UNSIGNED_INT, nullptr);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        return v.size() * sizeof(ofVec3f) + c.size() * sizeof(ofFloatColor) + i.size() * sizeof(ofIndexType);
    }

private:
    GLuint buffers[3] = {0, 0, 0};
};

struct Checkpoint {
    std::size_t incrementalBytes = 0, reuploadBytes = 0;
    double incrementalMs = 0, reuploadMs = 0;
};
std::vector<Checkpoint> table(kSlices / kTableStep + 1);

// Sums the draw times of the frames leading up to each checkpoint (t counts the slices grown so far).
class CheckpointRecorder {
public:
    explicit CheckpointRecorder(std::size_t Checkpoint::*bytesField, double Checkpoint::*msField)
        : bytes(bytesField), ms(msField) {}
    void frame(int t, std::size_t sent, double drawMs) {
        const int next = std::min(kSlices, ((t - 1) / kTableStep + 1) * kTableStep);
        if (next - t < kAverageFrames) {
            sum += drawMs;
            ++count;
        }
        if (t == next) {
            Checkpoint& c = table[static_cast<std::size_t>((t - 1) / kTableStep)];
            c.*bytes = sent;
            c.*ms = sum / count;
            sum = 0;
            count = 0;
        }
    }

private:
    std::size_t Checkpoint::*bytes;
    double Checkpoint::*ms;
    double sum = 0;
    int count = 0;
};

// The scene as the program draws it: through the orbit camera, scaled by 0.1, depth tested.
template <typename Draw>
double drawFrame(ofEasyCam& cam, Draw draw) {
    ofWindowControl::prepareFrame();
    glEnable(GL_DEPTH_TEST);
    cam.begin(ofGetCurrentViewport());
    ofScale(0.1f, 0.1f, 0.1f);
    const auto start = std::chrono::steady_clock::now();
    draw();
    glFinish();  // the software renderer does its work here: count it
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    cam.end();
    glDisable(GL_DEPTH_TEST);
    return ms;
}

// Grows the mesh a slice a frame and draws it with `drawMesh`, which returns the bytes it sent to the GPU.
template <typename DrawMesh>
void runGrowth(benchmark::State& state, ofMesh& mesh, CheckpointRecorder recorder, DrawMesh drawMesh) {
    ofEasyCam cam;
    std::size_t maxBytes = 0, totalBytes = 0;
    int t = 0;
    for (auto _ : state) {
        growSlice(mesh, t);
        std::size_t bytes = 0;
        const double ms = drawFrame(cam, [&] { bytes = drawMesh(); });
        maxBytes = std::max(maxBytes, bytes);
        totalBytes += bytes;
        recorder.frame(++t, bytes, ms);
    }
    state.counters["vertices"] = static_cast<double>(mesh.getNumVertices());
    state.counters["avg_bytes_per_frame"] = static_cast<double>(totalBytes) / t;
    state.counters["max_bytes_per_frame"] = static_cast<double>(maxBytes);
}

void BM_GrowIncremental(benchmark::State& state) {
    ofMesh mesh;
    runGrowth(state, mesh, CheckpointRecorder(&Checkpoint::incrementalBytes, &Checkpoint::incrementalMs), [&] {
        const std::size_t before = mesh.getGpuBytesUploaded();
        mesh.draw();
        return mesh.getGpuBytesUploaded() - before;
    });
}

void BM_GrowReuploadAll(benchmark::State& state) {
    ofMesh mesh;
    ReuploadingDrawer drawer;
    runGrowth(state, mesh, CheckpointRecorder(&Checkpoint::reuploadBytes, &Checkpoint::reuploadMs),
              [&] { return drawer.draw(mesh); });
}

void BM_FullMeshFrame(benchmark::State& state) {
    const bool wireframe = state.range(0) != 0;
    ofEasyCam cam;
    ofMesh mesh;
    for (int t = 0; t < kSlices; ++t) growSlice(mesh, t);
    for (auto _ : state) {
        ofWindowControl::prepareFrame();
        ofBackgroundGradient(ofColor(100), ofColor(255), OF_GRADIENT_CIRCULAR);
        glEnable(GL_DEPTH_TEST);
        cam.begin(ofGetCurrentViewport());
        ofPushMatrix();
        ofScale(0.1f, 0.1f, 0.1f);
        ofSetColor(255);
        if (wireframe) {
            mesh.drawWireframe();
        } else {
            mesh.draw();
        }
        ofPopMatrix();
        cam.end();
        glDisable(GL_DEPTH_TEST);
        ofWindowControl::swapBuffers();
        glFinish();
    }
    state.counters["vertices"] = static_cast<double>(mesh.getNumVertices());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_GrowIncremental)->Iterations(kSlices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowReuploadAll)->Iterations(kSlices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullMeshFrame)->Arg(0)->Arg(1)->ArgName("wireframe")->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void printTable() {
    std::printf("\nPer frame while growing (1280 x 800):\n");
    std::printf("%8s %10s | %16s %12s | %16s %12s\n", "slices", "vertices", "incremental B", "avg draw ms",
                "re-upload all B", "avg draw ms");
    for (std::size_t k = 0; k < table.size(); ++k) {
        const Checkpoint& c = table[k];
        if (c.incrementalBytes == 0 && c.reuploadBytes == 0) continue;
        const int slices = std::min(kSlices, static_cast<int>(k + 1) * kTableStep);
        std::printf("%8d %10d | %16zu %12.2f | %16zu %12.2f\n", slices, slices * kSliceVertices, c.incrementalBytes,
                    c.incrementalMs, c.reuploadBytes, c.reuploadMs);
    }
}

}  // namespace

int main(int argc, char** argv) {
    ofSetupOpenGL(1280, 800, OF_WINDOW);
    ofSetVerticalSync(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    ofWindowControl::close();
    return 0;
}
