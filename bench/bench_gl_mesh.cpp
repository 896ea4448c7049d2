// The mesh's GPU upload and draw as it grows slice by slice, as the program grows it: 32 bands, 36
// vertices per slice, joined to the previous slice by the growth engine's triangle pattern, up to 9999
// slices (359,964 vertices). Runs in a real 1280 x 800 window (under Xvfb: Mesa's software renderer).
//
//   BM_GrowIncremental   ofMesh, reserved for the full length as the program reserves it: each frame
//                        uploads only the slice that was appended
//   BM_GrowResendAll     the same growth, every frame re-sending the whole mesh (the naive way)
//   BM_Grow1500to1999    ofMesh drawn at every size from 1,500 to 1,999 slices (where the draw used to
//                        stall in the allocator); run it under `strace -f -c -e trace=brk` to count brk
//   BM_FullMeshFrame     the program's whole frame with the full mesh, the view turning a little every frame
//                        (so the mesh is drawn whole): clear, gradient, camera, draw, swap
//   BM_FloorFrame        a bare OpenGL program drawing the same final buffers, uploaded once beforehand,
//                        through the same matrices: clear, draw, swap. The floor for this machine.
//   BM_SceneFrame        the same frame at 0, 3,000 and 9,999 slices with the view still (what the kit keeps
//                        of the scene is reused), the mesh as it is or growing by a slice every frame.
//
// The growth runs time a sample of sizes rather than every frame: at each sampled size the mesh is
// grown (and, for ofMesh, drawn) up to it untimed, then kSampleFrames frames are timed, each growing one
// slice and drawing. Draw time is the draw call to finished rendering (glFinish). Each growth line runs
// three times, in a shuffled order with the other runs; the growth goal sets the incremental line's mean against the
// re-send line's best run. The whole program takes about three minutes under Xvfb. At the end a table and
// the goals are printed beside their figures.

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "ofAppWindow_glfw.h"
#include "ofAppRunner.h"
#include "ofEasyCam.h"
#include "ofGraphics.h"
#include "ofMesh.h"

namespace {

constexpr int kBands = 32;
constexpr int kSliceVertices = kBands + 4;
constexpr int kSliceIndices = (2 * (kSliceVertices - 1) + 4) * 3;
constexpr int kSlices = 9999;  // a "Max Mesh Length" of 10000 keeps 9999 slices
constexpr int kSampleFrames = 20;
constexpr int kSampleSizes[] = {250, 500, 1000, 1500, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, kSlices};
constexpr int kSampleCount = static_cast<int>(sizeof(kSampleSizes) / sizeof(kSampleSizes[0]));
constexpr double kGoalRatio = 1.3;
constexpr int kGrowthRuns = 3;

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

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

// What the program does before growing: room for the whole length, on the CPU and the GPU.
void reserveLikeTheProgram(ofMesh& mesh) {
    mesh.reserveCapacity(static_cast<std::size_t>(kSlices) * kSliceVertices,
                         static_cast<std::size_t>(kSlices) * kSliceIndices);
}

// The naive alternative: the whole mesh sent again every frame.
class ResendingDrawer {
public:
    ResendingDrawer() { glGenBuffers(3, buffers); }
    ~ResendingDrawer() { glDeleteBuffers(3, buffers); }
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

// The figures of one growth run at one sampled size.
struct Sample {
    double meanMs = 0, minMs = 0, maxMs = 0;
    std::size_t maxBytes = 0;
};
// Every run (repetition) of one growth line: its samples and its mean frame time over all of them.
struct GrowthLine {
    std::vector<std::vector<Sample>> runs;
    std::vector<double> runMeans;
    double bestMean() const { return runMeans.empty() ? 0 : *std::min_element(runMeans.begin(), runMeans.end()); }
    double meanOfMeans() const {
        double sum = 0;
        for (double m : runMeans) sum += m;
        return runMeans.empty() ? 0 : sum / static_cast<double>(runMeans.size());
    }
    // Over the runs, the mean (or the best) of one sampled size's mean frame time.
    double sizeMean(int s) const {
        double sum = 0;
        for (const auto& run : runs) sum += run[static_cast<std::size_t>(s)].meanMs;
        return runs.empty() ? 0 : sum / static_cast<double>(runs.size());
    }
    double sizeBest(int s) const {
        double best = 1e300;
        for (const auto& run : runs) best = std::min(best, run[static_cast<std::size_t>(s)].meanMs);
        return runs.empty() ? 0 : best;
    }
    std::size_t maxBytes(int s) const {
        std::size_t most = 0;
        for (const auto& run : runs) most = std::max(most, run[static_cast<std::size_t>(s)].maxBytes);
        return most;
    }
};
GrowthLine incrementalLine, resendLine;
// The frame benchmarks' repeats, by name (without the repetition's suffix).
std::map<std::string, std::vector<double>> frameMs;

// The scene as the program draws it: through the orbit camera, scaled by 0.1, depth tested.
template <typename Draw>
double drawFrame(ofEasyCam& cam, Draw draw) {
    ofWindowControl::prepareFrame();
    glEnable(GL_DEPTH_TEST);
    cam.begin(ofGetCurrentViewport());
    ofScale(0.1f, 0.1f, 0.1f);
    const auto start = Clock::now();
    draw();
    glFinish();  // the software renderer does its work here: count it
    const double ms = msSince(start);
    cam.end();
    glDisable(GL_DEPTH_TEST);
    return ms;
}

// Grows the mesh through the sampled sizes with `drawMesh` (which returns the bytes it sent to the GPU).
// Between samples the mesh grows untimed; `catchUp` says whether to draw it once before timing, as a
// mesh drawn every frame would be in step.
template <typename DrawMesh>
void runGrowth(benchmark::State& state, ofMesh& mesh, GrowthLine& line, bool catchUp, DrawMesh drawMesh) {
    ofEasyCam cam;
    double totalMs = 0;
    int frames = 0;
    std::vector<Sample> samples(kSampleCount);
    for (auto _ : state) {
        int t = 0;
        for (int s = 0; s < kSampleCount; ++s) {
            const int firstTimed = kSampleSizes[s] - kSampleFrames;
            while (t < firstTimed) growSlice(mesh, t++);
            if (catchUp) drawFrame(cam, [&] { drawMesh(); });
            Sample& sample = samples[static_cast<std::size_t>(s)];
            sample = Sample{};
            sample.minMs = 1e300;
            for (int f = 0; f < kSampleFrames; ++f) {
                growSlice(mesh, t++);
                std::size_t bytes = 0;
                const double ms = drawFrame(cam, [&] { bytes = drawMesh(); });
                sample.meanMs += ms / kSampleFrames;
                sample.minMs = std::min(sample.minMs, ms);
                sample.maxMs = std::max(sample.maxMs, ms);
                sample.maxBytes = std::max(sample.maxBytes, bytes);
                totalMs += ms;
                ++frames;
            }
        }
    }
    line.runs.push_back(samples);
    line.runMeans.push_back(totalMs / frames);
    state.counters["mean_draw_ms"] = totalMs / frames;
    state.counters["vertices"] = static_cast<double>(mesh.getNumVertices());
}

void BM_GrowIncremental(benchmark::State& state) {
    ofMesh mesh;
    reserveLikeTheProgram(mesh);
    runGrowth(state, mesh, incrementalLine, true, [&] {
        const std::size_t before = mesh.getGpuBytesUploaded();
        mesh.draw();
        return mesh.getGpuBytesUploaded() - before;
    });
}

void BM_GrowResendAll(benchmark::State& state) {
    ofMesh mesh;
    ResendingDrawer drawer;
    runGrowth(state, mesh, resendLine, false, [&] { return drawer.draw(mesh); });
}

void BM_Grow1500to1999(benchmark::State& state) {
    ofEasyCam cam;
    ofMesh mesh;
    reserveLikeTheProgram(mesh);
    std::vector<double> times;
    for (auto _ : state) {
        mesh.clear();
        int t = 0;
        while (t < 1500) growSlice(mesh, t++);
        drawFrame(cam, [&] { mesh.draw(); });
        times.clear();
        while (t < 2000) {
            growSlice(mesh, t++);
            times.push_back(drawFrame(cam, [&] { mesh.draw(); }));
        }
    }
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double ms : times) sum += ms;
    state.counters["mean_draw_ms"] = sum / static_cast<double>(times.size());
    state.counters["median_draw_ms"] = times[times.size() / 2];
    state.counters["max_draw_ms"] = times.back();
}

void fullMesh(ofMesh& mesh) {
    for (int t = 0; t < kSlices; ++t) growSlice(mesh, t);
}

// The program's frame: clear, gradient, camera, mesh, swap (and the rendering finished).
void programFrame(ofEasyCam& cam, const ofMesh& mesh, bool wireframe) {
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

// The view turns a little every frame, so the whole mesh is drawn every frame.
void BM_FullMeshFrame(benchmark::State& state) {
    const bool wireframe = state.range(0) != 0;
    ofEasyCam cam;
    ofMesh mesh;
    reserveLikeTheProgram(mesh);
    fullMesh(mesh);
    int frame = 0;
    for (auto _ : state) {
        cam.setTarget(ofVec3f(static_cast<float>(frame++ % 2), 0, 0));
        programFrame(cam, mesh, wireframe);
    }
    state.counters["vertices"] = static_cast<double>(mesh.getNumVertices());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Plain OpenGL, none of the kit's drawing: three static buffers filled once, one draw call a frame.
void BM_FloorFrame(benchmark::State& state) {
    ofMesh mesh;
    fullMesh(mesh);
    // The camera's matrices, captured once, so the floor covers the same pixels as the program's frame.
    GLfloat projection[16], modelview[16];
    {
        ofEasyCam cam;
        ofWindowControl::prepareFrame();
        cam.begin(ofGetCurrentViewport());
        ofScale(0.1f, 0.1f, 0.1f);
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        cam.end();
    }
    GLuint buffers[3];
    glGenBuffers(3, buffers);
    const auto upload = [](GLenum target, GLuint buffer, std::size_t bytes, const void* data) {
        glBindBuffer(target, buffer);
        glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    };
    upload(GL_ARRAY_BUFFER, buffers[0], mesh.getNumVertices() * sizeof(ofVec3f), mesh.getVertices().data());
    upload(GL_ARRAY_BUFFER, buffers[1], mesh.getNumColors() * sizeof(ofFloatColor), mesh.getColors().data());
    upload(GL_ELEMENT_ARRAY_BUFFER, buffers[2], mesh.getNumIndices() * sizeof(ofIndexType), mesh.getIndices().data());
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glFinish();

    int width = 0, height = 0;
    glfwGetFramebufferSize(ofGetGLFWWindow(), &width, &height);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelview);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.8f, 0.8f, 0.8f, 1.0f);
    const auto count = static_cast<GLsizei>(mesh.getNumIndices());
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
        ofWindowControl::swapBuffers();
        glFinish();
    }
    glDisable(GL_DEPTH_TEST);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(3, buffers);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

enum SceneView { kStill = 0, kGrowing = 1 };

void BM_SceneFrame(benchmark::State& state) {
    const int slices = static_cast<int>(state.range(0));
    const auto view = static_cast<SceneView>(state.range(1));
    ofEasyCam cam;
    ofMesh mesh;
    // Room for the slices grown while timing too: a buffer that must grow would be drawn anew.
    mesh.reserveCapacity(static_cast<std::size_t>(slices + 2000) * kSliceVertices,
                         static_cast<std::size_t>(slices + 2000) * kSliceIndices);
    int t = 0;
    while (t < slices) growSlice(mesh, t++);
    programFrame(cam, mesh, false);  // the first frame draws everything: not what is measured
    for (auto _ : state) {
        if (view == kGrowing) growSlice(mesh, t++);
        programFrame(cam, mesh, false);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Three runs of each growth line, taking turns, so that a busy spell on the machine touches both alike.
BENCHMARK(BM_GrowIncremental)->Iterations(1)->Repetitions(kGrowthRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowResendAll)->Iterations(1)->Repetitions(kGrowthRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grow1500to1999)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullMeshFrame)->Arg(0)->Arg(1)->ArgName("wireframe")->Repetitions(3)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_FloorFrame)->Repetitions(3)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_SceneFrame)
    ->Args({0, kStill})
    ->Args({3000, kStill})
    ->Args({kSlices, kStill})
    ->Args({3000, kGrowing})
    ->Args({kSlices, kGrowing})
    ->ArgNames({"slices", "view"})
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();

// Keeps the frame benchmarks' times for the goals.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            const std::string name = run.benchmark_name();
            const double ms = run.GetAdjustedRealTime();  // in the benchmark's unit: ms
            if (name.find("Frame") != std::string::npos) frameMs[name.substr(0, name.find("/min_time"))].push_back(ms);
        }
    }
};

const char* verdict(bool met) { return met ? "met" : "NOT MET"; }

// Mean of a frame benchmark's repeats, with their range.
struct Spread {
    double mean = 0, lo = 0, hi = 0;
};
Spread frameTime(const std::string& name) {
    const auto found = frameMs.find(name);
    if (found == frameMs.end() || found->second.empty()) return {};
    const std::vector<double>& v = found->second;
    Spread s{0, *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())};
    for (double ms : v) s.mean += ms / static_cast<double>(v.size());
    return s;
}
Spread sceneFrame(int slices, SceneView view) {
    return frameTime("BM_SceneFrame/slices:" + std::to_string(slices) + "/view:" + std::to_string(view));
}

void printFullMeshGoal() {
    const Spread full = frameTime("BM_FullMeshFrame/wireframe:0"), floor = frameTime("BM_FloorFrame");
    if (full.mean > 0 && floor.mean > 0) {
        const double ratio = full.mean / floor.mean;
        std::printf("  full-mesh frame, view turning, %.2f ms [%.2f .. %.2f] vs bare OpenGL floor %.2f ms [%.2f .. %.2f]"
                    " = %.2fx   goal <= %.1fx: %s\n",
                    full.mean, full.lo, full.hi, floor.mean, floor.lo, floor.hi, ratio, kGoalRatio, verdict(ratio <= kGoalRatio));
    }
}

void printSceneGoals() {
    const Spread empty = sceneFrame(0, kStill);
    if (empty.mean <= 0) return;
    std::printf("  scene frames (mean of repeats, their range in brackets), against the empty scene's %.2f ms [%.2f .. %.2f]:\n",
                empty.mean, empty.lo, empty.hi);
    const struct {
        int slices;
        SceneView view;
        const char* what;
    } still[] = {{3000, kStill, "still"}, {kSlices, kStill, "still"}, {3000, kGrowing, "still, growing"},
                 {kSlices, kGrowing, "still, growing"}};
    for (const auto& c : still) {
        const Spread f = sceneFrame(c.slices, c.view);
        const double ratio = f.mean / empty.mean;
        std::printf("    %5d slices, %-15s %7.2f ms [%.2f .. %.2f] = %.2fx empty   goal <= %.1fx: %s\n", c.slices, c.what,
                    f.mean, f.lo, f.hi, ratio, kGoalRatio, verdict(ratio <= kGoalRatio));
    }
}

void printResults() {
    const bool both = !incrementalLine.runs.empty() && !resendLine.runs.empty();
    if (!both) {
        std::printf("\nGoals:\n");
        printFullMeshGoal();
        printSceneGoals();
        return;
    }
    std::printf("\nDraw time per frame while growing (1280 x 800), %d timed frames at each size, %zu runs:\n",
                kSampleFrames, incrementalLine.runs.size());
    std::printf("%8s %9s | %13s %12s | %13s %12s %12s | %s\n", "slices", "vertices", "incremental B", "mean ms",
                "re-send B", "mean ms", "best run ms", "incremental / re-send best");
    bool fasterEverywhere = true;
    std::size_t maxIncrementalBytes = 0;
    for (int s = 0; s < kSampleCount; ++s) {
        const double inc = incrementalLine.sizeMean(s), reBest = resendLine.sizeBest(s);
        std::printf("%8d %9d | %13zu %12.2f | %13zu %12.2f %12.2f | %.2f\n", kSampleSizes[s],
                    kSampleSizes[s] * kSliceVertices, incrementalLine.maxBytes(s), inc, resendLine.maxBytes(s),
                    resendLine.sizeMean(s), reBest, inc / reBest);
        fasterEverywhere = fasterEverywhere && inc < resendLine.sizeMean(s);
        maxIncrementalBytes = std::max(maxIncrementalBytes, incrementalLine.maxBytes(s));
    }
    const std::size_t sliceBytes = kSliceVertices * (sizeof(ofVec3f) + sizeof(ofFloatColor)) + kSliceIndices * sizeof(ofIndexType);
    std::printf("\nGoals:\n");
    const double growthRatio = incrementalLine.meanOfMeans() / resendLine.bestMean();
    std::printf("  growth: incremental mean %.2f ms (runs %.2f .. %.2f) vs re-send best run %.2f ms = %.2fx"
                "   goal <= %.1fx: %s\n",
                incrementalLine.meanOfMeans(), incrementalLine.bestMean(),
                *std::max_element(incrementalLine.runMeans.begin(), incrementalLine.runMeans.end()),
                resendLine.bestMean(), growthRatio, kGoalRatio, verdict(growthRatio <= kGoalRatio));
    std::printf("  incremental faster than re-sending (mean of runs) at every sampled size   goal: %s\n",
                verdict(fasterEverywhere));
    std::printf("  incremental bytes per frame at most %zu, one slice is %zu   goal O(slice): %s\n",
                maxIncrementalBytes, sliceBytes, verdict(maxIncrementalBytes <= sliceBytes));
    printFullMeshGoal();
    printSceneGoals();
}

}  // namespace

int main(int argc, char** argv) {
    ofSetupOpenGL(1280, 800, OF_WINDOW);
    ofSetVerticalSync(false);
    // The runs of all benchmarks in a shuffled order; flags on the command line come later and win.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printResults();
    ofWindowControl::close();
    return 0;
}
