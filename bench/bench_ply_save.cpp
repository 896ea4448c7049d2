// Saving the full default mesh as PLY (what the 's' key does once the song is named) against `dd` writing
// the same bytes with fsync into the same folder, run after run so both see the disk alike. Prints every
// repetition, then the medians with their spread, the ratio (goal: at most 2x dd), the writer alone (to
// /dev/null: formatting and buffering, no disk), the memory the process holds after the saves compared
// with before them (goal: back where it was), and whether the file is, byte for byte, the text C's own
// formatting gives for the mesh.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BandAnalyzerProbe.h"
#include "bench_support.h"
#include "file_bytes.h"
#include "ofFileUtils.h"
#include "ofLog.h"
#include "process.h"
#include "printf_float_text.h"
#include "soundmesh_probe.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFftSize = 16384;
constexpr int kRepetitions = 7;

// The mesh of a full run at the defaults ("Max Mesh Length" 10000, 32 bands) grown from a loud block.
std::unique_ptr<SoundMesh> fullMesh() {
    auto sm = std::make_unique<SoundMesh>();
    sm->setup();
    sm->sampleFrameSkip = 1;
    std::vector<float> block = whiteNoise(kFftSize, 0.5f, 12345);
    BandAnalyzerProbe::easyFft(inside(*sm).bandAnalyzer).audioIn(block.data(), kFftSize, 1, 0, 0);
    sm->update();
    sm->reset();
    for (int i = 0; i < 9999; ++i) sm->update();
    return sm;
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Resident memory of this process in bytes.
long residentBytes() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

bool runDd(const std::string& from, const std::string& to) {
    ProcessOptions inherit;
    inherit.output = ProcessOptions::Output::Inherit;
    return runProcess({"dd", "if=" + from, "of=" + to, "bs=1M", "conv=fsync", "status=none"}, inherit).exitCode == 0;
}

// The file's text built another way: every number through C's printf (floats as %g with the exponent
// widened to three digits).
std::string cText(const ofMesh& mesh) {
    std::string text = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(mesh.getNumVertices()) +
                       "\nproperty float x\nproperty float y\nproperty float z\nproperty uchar red\n"
                       "property uchar green\nproperty uchar blue\nproperty uchar alpha\nelement face " +
                       std::to_string(mesh.getNumIndices() / 3) + "\nproperty list uchar int vertex_indices\nend_header\n";
    char buf[32];
    for (std::size_t i = 0; i < mesh.getNumVertices(); ++i) {
        const ofVec3f& v = mesh.getVertex(i);
        for (float x : {v.x, v.y, v.z}) text.append(buf, printfFloatText(x, buf)).push_back(' ');
        const ofColor c(mesh.getColor(i));
        std::snprintf(buf, sizeof buf, "%d %d %d %d\n", c.r, c.g, c.b, c.a);
        text += buf;
    }
    for (std::size_t f = 0; f < mesh.getNumIndices() / 3; ++f) {
        std::snprintf(buf, sizeof buf, "3 %u %u %u\n", mesh.getIndex(3 * f), mesh.getIndex(3 * f + 1), mesh.getIndex(3 * f + 2));
        text += buf;
    }
    return text;
}

struct Spread {
    double median, low, high;
};
Spread spreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

}  // namespace

int main() {
    hideAudioDevices();
    ofSetLogLevel(OF_LOG_WARNING);
    const auto sm = fullMesh();
    const ofMesh& mesh = inside(*sm).mesh;

    const fs::path folder = fs::path(ofFilePath::getCurrentExeDir()) / "ply-save-bench";
    fs::create_directories(folder);
    const std::string saved = (folder / "mesh.ply").string(), copied = (folder / "dd.ply").string();

    const long residentBefore = residentBytes();
    std::vector<double> save, dd, alone, ratio;
    std::printf("full mesh: %zu vertices, %zu triangles\n", mesh.getNumVertices(), mesh.getNumIndices() / 3);
    for (int r = 0; r < kRepetitions; ++r) {
        auto start = Clock::now();
        if (!mesh.save(saved)) return 1;
        save.push_back(secondsSince(start));
        start = Clock::now();
        if (!runDd(saved, copied)) return 1;
        dd.push_back(secondsSince(start));
        start = Clock::now();
        if (!mesh.save("/dev/null")) return 1;
        alone.push_back(secondsSince(start));
        ratio.push_back(save.back() / dd.back());
        std::printf("  run %d: save %.3f s, dd %.3f s (%.2fx), writer alone %.3f s\n", r + 1, save.back(), dd.back(),
                    ratio.back(), alone.back());
    }
    const long residentAfter = residentBytes();

    const Spread s = spreadOf(save), d = spreadOf(dd), a = spreadOf(alone), q = spreadOf(ratio);
    std::printf("file: %.1f MB, byte for byte C's text: %s\n", double(fs::file_size(saved)) / 1e6,
                readBytes(saved) == cText(mesh) ? "yes" : "NO");
    std::printf("save:         median %.3f s [%.3f - %.3f]\n", s.median, s.low, s.high);
    std::printf("dd, fsync:    median %.3f s [%.3f - %.3f]\n", d.median, d.low, d.high);
    std::printf("save / dd:    median %.2fx [%.2f - %.2f]   goal: at most 2x\n", q.median, q.low, q.high);
    std::printf("writer alone: median %.3f s [%.3f - %.3f]\n", a.median, a.low, a.high);
    std::printf("resident memory after %d saves: %+.1f MB against before them   goal: +0\n", 2 * kRepetitions,
                double(residentAfter - residentBefore) / 1e6);
    fs::remove_all(folder);
    return 0;
}
