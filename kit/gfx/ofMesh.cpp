/*
 * Keeps a mesh's CPU-side arrays and the bookkeeping that tells the GPU side what to upload again.
 * Each change takes a new revision from one process-wide counter and lowers the affected array's
 * validCount, so that only elements from the changed one on are sent again. Copies do not take the
 * source's GPU state, while moves take its buffers and leave the source empty.
 */
#include "ofMesh.h"

#include <algorithm>
#include <atomic>
#include <utility>

// The GPU side (syncGpu, drawWith, releaseGpu) lives in ofMeshGpu.cpp.

ofMesh::~ofMesh() { releaseGpu(); }

// Starts at 1, so 0 is never handed out. It is atomic, so meshes changed on different threads
// never share a number.
std::uint64_t ofMesh::nextRevision() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

void ofMesh::renew() { revision = nextRevision(); }

ofMesh::ofMesh(const ofMesh& other)
    : primitiveMode(other.primitiveMode),
      vertices(other.vertices),
      colors(other.colors),
      normals(other.normals),
      texCoords(other.texCoords),
      indices(other.indices) {}

ofMesh& ofMesh::operator=(const ofMesh& other) {
    if (this == &other) return *this;
    primitiveMode = other.primitiveMode;
    vertices = other.vertices;
    colors = other.colors;
    normals = other.normals;
    texCoords = other.texCoords;
    indices = other.indices;
    // Keeps this mesh's buffers but marks them empty, so the next sync uploads the copied arrays
    // into them where they are large enough.
    forgetGpu();
    renew();
    return *this;
}

ofMesh::ofMesh(ofMesh&& other) noexcept
    : primitiveMode(other.primitiveMode),
      vertices(std::move(other.vertices)),
      colors(std::move(other.colors)),
      normals(std::move(other.normals)),
      texCoords(std::move(other.texCoords)),
      indices(std::move(other.indices)),
      gpu(std::exchange(other.gpu, GpuState{})) {
    other.clear();
}

ofMesh& ofMesh::operator=(ofMesh&& other) noexcept {
    if (this == &other) return *this;
    // Done first because the moved-in GpuState overwrites these buffer names.
    releaseGpu();
    primitiveMode = other.primitiveMode;
    vertices = std::move(other.vertices);
    colors = std::move(other.colors);
    normals = std::move(other.normals);
    texCoords = std::move(other.texCoords);
    indices = std::move(other.indices);
    gpu = std::exchange(other.gpu, GpuState{});
    other.clear();
    renew();
    return *this;
}

void ofMesh::setVertex(std::size_t i, const ofVec3f& v) {
    vertices[i] = v;
    // The next sync re-sends from element i on. Example: with 100 vertices uploaded, setVertex(40)
    // re-sends 40 to 99.
    gpu.vertices.validCount = std::min(gpu.vertices.validCount, i);
    renew();
}

void ofMesh::setColor(std::size_t i, const ofFloatColor& c) {
    colors[i] = c;
    gpu.colors.validCount = std::min(gpu.colors.validCount, i);
    renew();
}

void ofMesh::setNormal(std::size_t i, const ofVec3f& n) {
    normals[i] = n;
    gpu.normals.validCount = std::min(gpu.normals.validCount, i);
    renew();
}

void ofMesh::setIndex(std::size_t i, ofIndexType index) {
    indices[i] = index;
    gpu.indices.validCount = std::min(gpu.indices.validCount, i);
    renew();
}

// Only ever raises the reserved sizes. Normals and texture coordinates get no reservation.
void ofMesh::reserveCapacity(std::size_t numVertices, std::size_t numIndices) {
    vertices.reserve(numVertices);
    colors.reserve(numVertices);
    indices.reserve(numIndices);
    gpu.vertices.reservedBytes = std::max(gpu.vertices.reservedBytes, numVertices * sizeof(ofVec3f));
    gpu.colors.reservedBytes = std::max(gpu.colors.reservedBytes, numVertices * sizeof(ofFloatColor));
    gpu.indices.reservedBytes = std::max(gpu.indices.reservedBytes, numIndices * sizeof(ofIndexType));
}

void ofMesh::clear() {
    vertices.clear();
    colors.clear();
    normals.clear();
    texCoords.clear();
    indices.clear();
    forgetGpu();
    renew();
}

// Buffers stay allocated and only their contents count as stale. The bad-index warning can appear
// again afterwards.
void ofMesh::forgetGpu() const {
    gpu.vertices.validCount = 0;
    gpu.colors.validCount = 0;
    gpu.normals.validCount = 0;
    gpu.indices.validCount = 0;
    gpu.highestIndex = 0;
    gpu.warnedBadIndex = false;
}
