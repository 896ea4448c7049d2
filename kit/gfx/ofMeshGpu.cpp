// ofMesh's GPU side: buffers that mirror the mesh's arrays, topped up with what was appended since the
// previous draw, and the draw calls over them.

#include <GL/glew.h>

#include <algorithm>

#include "ofGLUtils.h"
#include "ofGraphics.h"
#include "ofLog.h"
#include "ofMesh.h"
#include "ofSceneLayerHooks.h"

namespace {

constexpr std::size_t kMinBufferBytes = 64 * 1024;

GLenum glPrimitive(ofPrimitiveMode mode) {
    switch (mode) {
        case OF_PRIMITIVE_TRIANGLES: return GL_TRIANGLES;
        case OF_PRIMITIVE_TRIANGLE_STRIP: return GL_TRIANGLE_STRIP;
        case OF_PRIMITIVE_TRIANGLE_FAN: return GL_TRIANGLE_FAN;
        case OF_PRIMITIVE_LINES: return GL_LINES;
        case OF_PRIMITIVE_LINE_STRIP: return GL_LINE_STRIP;
        case OF_PRIMITIVE_LINE_LOOP: return GL_LINE_LOOP;
        case OF_PRIMITIVE_POINTS: return GL_POINTS;
    }
    return GL_TRIANGLES;
}

// Indices per primitive for modes whose index count must be a multiple of it.
std::size_t indicesPerPrimitive(ofPrimitiveMode mode) {
    switch (mode) {
        case OF_PRIMITIVE_TRIANGLES: return 3;
        case OF_PRIMITIVE_LINES: return 2;
        default: return 1;
    }
}

bool canCopyOnGpu() { return GLEW_VERSION_3_1 || GLEW_ARB_copy_buffer; }

}  // namespace

// Brings one GPU buffer in step with its array: appended (or changed) elements go up with one
// glBufferSubData. When the buffer is too small it is replaced by one of twice the size (or of the size
// reserved, if more), and the part already on the GPU is copied across on the GPU, so growth never
// re-sends what was sent before.
template <typename T, typename GpuArray>
static void syncArray(std::size_t& uploaded, GLenum target, const std::vector<T>& data, GpuArray& gpuArray) {
    unsigned int& buffer = gpuArray.buffer;
    std::size_t& capacityBytes = gpuArray.capacityBytes;
    std::size_t& validCount = gpuArray.validCount;
    const std::size_t count = data.size();
    validCount = std::min(validCount, count);
    if (count == 0 || validCount == count) return;
    const std::size_t needBytes = count * sizeof(T);
    if (buffer == 0) glGenBuffers(1, &buffer);
    if (needBytes > capacityBytes) {
        const std::size_t newCapacity = std::max({needBytes, capacityBytes * 2, kMinBufferBytes, gpuArray.reservedBytes});
        if (validCount > 0 && canCopyOnGpu()) {
            GLuint grown = 0;
            glGenBuffers(1, &grown);
            glBindBuffer(GL_COPY_WRITE_BUFFER, grown);
            glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(newCapacity), nullptr, GL_DYNAMIC_DRAW);
            glBindBuffer(GL_COPY_READ_BUFFER, buffer);
            glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0,
                                static_cast<GLsizeiptr>(validCount * sizeof(T)));
            glBindBuffer(GL_COPY_READ_BUFFER, 0);
            glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
            glDeleteBuffers(1, &buffer);
            buffer = grown;
        } else {
            glBindBuffer(target, buffer);
            glBufferData(target, static_cast<GLsizeiptr>(newCapacity), nullptr, GL_DYNAMIC_DRAW);
            validCount = 0;
        }
        capacityBytes = newCapacity;
    }
    glBindBuffer(target, buffer);
    const std::size_t bytes = (count - validCount) * sizeof(T);
    glBufferSubData(target, static_cast<GLintptr>(validCount * sizeof(T)), static_cast<GLsizeiptr>(bytes),
                    data.data() + validCount);
    uploaded += bytes;
    validCount = count;
}

void ofMesh::syncGpu() const {
    const unsigned long context = ofGetGLContextId();
    if (gpu.context != context) {
        // Buffers of a context that is gone went with it: start afresh in this one.
        GpuState fresh;
        fresh.bytesUploaded = gpu.bytesUploaded;
        fresh.context = context;
        fresh.vertices.reservedBytes = gpu.vertices.reservedBytes;
        fresh.colors.reservedBytes = gpu.colors.reservedBytes;
        fresh.indices.reservedBytes = gpu.indices.reservedBytes;
        gpu = fresh;
    }
    syncArray(gpu.bytesUploaded, GL_ARRAY_BUFFER, vertices, gpu.vertices);
    syncArray(gpu.bytesUploaded, GL_ARRAY_BUFFER, colors, gpu.colors);
    syncArray(gpu.bytesUploaded, GL_ARRAY_BUFFER, normals, gpu.normals);
    // The highest index is kept up to date from the indices that go up, so checking it costs nothing
    // per frame beyond the new ones.
    gpu.indices.validCount = std::min(gpu.indices.validCount, indices.size());
    if (gpu.indices.validCount == 0) gpu.highestIndex = 0;
    for (std::size_t i = gpu.indices.validCount; i < indices.size(); ++i) {
        gpu.highestIndex = std::max(gpu.highestIndex, indices[i]);
    }
    syncArray(gpu.bytesUploaded, GL_ELEMENT_ARRAY_BUFFER, indices, gpu.indices);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void ofMesh::releaseGpu() {
    // Buffers can only be deleted in the context that made them, while it exists.
    if (gpu.context != 0 && gpu.context == ofGetGLContextId()) {
        const GLuint names[] = {gpu.vertices.buffer, gpu.colors.buffer, gpu.normals.buffer, gpu.indices.buffer};
        for (GLuint name : names) {
            if (name != 0) glDeleteBuffers(1, &name);
        }
    }
    gpu = GpuState{};
}

void ofMesh::draw() const { drawWith(DrawStyle::Filled); }
void ofMesh::drawWireframe() const { drawWith(DrawStyle::Wireframe); }

void ofMesh::drawWith(DrawStyle style) const {
    if (!ofGL::hasContext()) {
        static bool warned = false;
        if (!warned) ofLogWarning("ofMesh") << "draw(): no OpenGL context: open a window first";
        warned = true;
        return;
    }
    const std::size_t numVertices = vertices.size();
    const std::size_t per = indicesPerPrimitive(primitiveMode);
    std::size_t drawIndices = 0;
    if (numVertices > 0) {
        syncGpu();
        drawIndices = indices.size() - indices.size() % per;
    }
    // An index past the last vertex would make the GPU read outside the buffer: draw only the primitives
    // before the first such index.
    if (drawIndices > 0) {
        const ofIndexType highest = gpu.highestIndex;
        if (highest >= numVertices) {
            std::size_t firstBad = 0;
            while (firstBad < drawIndices && indices[firstBad] < numVertices) ++firstBad;
            drawIndices = firstBad - firstBad % per;
            if (!gpu.warnedBadIndex) {
                ofLogWarning("ofMesh") << "draw(): index " << highest << " names no vertex (the mesh has "
                                       << numVertices << "); drawing the " << drawIndices / per
                                       << " primitives before it";
            }
            gpu.warnedBadIndex = true;
        }
    }
    // Per-vertex colours only when every vertex has one; otherwise the current colour.
    const bool useColors = colors.size() >= numVertices;
    const bool useNormals = normals.size() >= numVertices;

    ofSceneLayerKey::MeshDraw layerDraw;
    layerDraw.mesh = this;
    layerDraw.revision = revision;
    layerDraw.style = static_cast<int>(style);
    layerDraw.primitive = glPrimitive(primitiveMode);
    layerDraw.appendable = primitiveMode == OF_PRIMITIVE_TRIANGLES || primitiveMode == OF_PRIMITIVE_LINES ||
                           primitiveMode == OF_PRIMITIVE_POINTS;
    layerDraw.indexed = !indices.empty();
    layerDraw.useColors = useColors;
    layerDraw.useNormals = useNormals;
    layerDraw.context = gpu.context;
    layerDraw.buffers[0] = gpu.vertices.buffer;
    layerDraw.buffers[1] = gpu.colors.buffer;
    layerDraw.buffers[2] = gpu.normals.buffer;
    layerDraw.buffers[3] = gpu.indices.buffer;
    layerDraw.count = indices.empty() ? numVertices - numVertices % per : drawIndices;
    // The scene layer may hold the first primitives already.
    const std::size_t first = ofSceneLayerHooks::meshBegin(layerDraw);
    if (first < layerDraw.count) drawElements(style, useColors, useNormals, first, layerDraw.count);
    ofSceneLayerHooks::meshEnd();
}

void ofMesh::drawElements(DrawStyle style, bool useColors, bool useNormals, std::size_t first, std::size_t count) const {
    const std::size_t numVertices = vertices.size();
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices.buffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(ofVec3f), nullptr);
    if (useColors) {
        glBindBuffer(GL_ARRAY_BUFFER, gpu.colors.buffer);
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, sizeof(ofFloatColor), nullptr);
    } else {
        ofGL::applyColor(ofGetStyle().color);
    }
    if (useNormals) {
        glBindBuffer(GL_ARRAY_BUFFER, gpu.normals.buffer);
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, sizeof(ofVec3f), nullptr);
    }
    if (style == DrawStyle::Wireframe) {
        glPushAttrib(GL_POLYGON_BIT);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    }

    const GLenum mode = glPrimitive(primitiveMode);
    const auto drawn = static_cast<GLsizei>(count - first);
    if (!indices.empty()) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices.buffer);
        // The index range spares the driver a scan of the indices for it.
        const auto last = std::min<ofIndexType>(gpu.highestIndex, static_cast<ofIndexType>(numVertices - 1));
        glDrawRangeElements(mode, 0, last, drawn, GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(first * sizeof(ofIndexType)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    } else {
        glDrawArrays(mode, static_cast<GLint>(first), drawn);
    }

    if (style == DrawStyle::Wireframe) glPopAttrib();
    if (useNormals) glDisableClientState(GL_NORMAL_ARRAY);
    if (useColors) glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Drawing with a colour array leaves GL's current colour undefined.
    ofGL::applyColor(ofGetStyle().color);
}
