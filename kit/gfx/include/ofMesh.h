#pragma once
// A mesh: vertices with optional per-vertex colours, normals and texture coordinates, and indices that
// group them into primitives.
//
// Drawing keeps the arrays in GPU buffers. A draw uploads only what was appended (or changed through a
// setter) since the previous draw, so a mesh that grows by a slice a frame costs one slice of upload a
// frame however large it is; after clear() everything is uploaded again. The data part needs no window:
// only draw() and drawWireframe() need a current OpenGL context.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ofColor.h"
#include "ofVec2f.h"
#include "ofVec3f.h"

using ofIndexType = uint32_t;

enum ofPrimitiveMode {
    OF_PRIMITIVE_TRIANGLES,
    OF_PRIMITIVE_TRIANGLE_STRIP,
    OF_PRIMITIVE_TRIANGLE_FAN,
    OF_PRIMITIVE_LINES,
    OF_PRIMITIVE_LINE_STRIP,
    OF_PRIMITIVE_LINE_LOOP,
    OF_PRIMITIVE_POINTS,
};

class ofMesh {
public:
    ofMesh() = default;
    ~ofMesh();
    // Copies share no GPU buffers: a copy uploads its own on its first draw.
    ofMesh(const ofMesh& other);
    ofMesh& operator=(const ofMesh& other);
    ofMesh(ofMesh&& other) noexcept;
    ofMesh& operator=(ofMesh&& other) noexcept;

    void setMode(ofPrimitiveMode mode) {
        primitiveMode = mode;
        renew();
    }
    ofPrimitiveMode getMode() const { return primitiveMode; }

    void addVertex(const ofVec3f& v) { vertices.push_back(v); }
    void addVertices(const std::vector<ofVec3f>& vs) { vertices.insert(vertices.end(), vs.begin(), vs.end()); }
    void addColor(const ofFloatColor& c) { colors.push_back(c); }
    void addColors(const std::vector<ofFloatColor>& cs) { colors.insert(colors.end(), cs.begin(), cs.end()); }
    void addNormal(const ofVec3f& n) { normals.push_back(n); }
    void addTexCoord(const ofVec2f& t) { texCoords.push_back(t); }
    void addIndex(ofIndexType i) { indices.push_back(i); }
    void addIndices(const std::vector<ofIndexType>& is) { indices.insert(indices.end(), is.begin(), is.end()); }
    void addTriangle(ofIndexType a, ofIndexType b, ofIndexType c) {
        addIndex(a);
        addIndex(b);
        addIndex(c);
    }

    // Element access; i must be below the matching count.
    const ofVec3f& getVertex(std::size_t i) const { return vertices[i]; }
    const ofFloatColor& getColor(std::size_t i) const { return colors[i]; }
    const ofVec3f& getNormal(std::size_t i) const { return normals[i]; }
    const ofVec2f& getTexCoord(std::size_t i) const { return texCoords[i]; }
    ofIndexType getIndex(std::size_t i) const { return indices[i]; }

    // Changing an element that was already drawn makes the next draw upload from it onwards.
    void setVertex(std::size_t i, const ofVec3f& v);
    void setColor(std::size_t i, const ofFloatColor& c);
    void setNormal(std::size_t i, const ofVec3f& n);
    void setIndex(std::size_t i, ofIndexType index);

    const std::vector<ofVec3f>& getVertices() const { return vertices; }
    const std::vector<ofFloatColor>& getColors() const { return colors; }
    const std::vector<ofVec3f>& getNormals() const { return normals; }
    const std::vector<ofVec2f>& getTexCoords() const { return texCoords; }
    const std::vector<ofIndexType>& getIndices() const { return indices; }

    std::size_t getNumVertices() const { return vertices.size(); }
    std::size_t getNumColors() const { return colors.size(); }
    std::size_t getNumNormals() const { return normals.size(); }
    std::size_t getNumTexCoords() const { return texCoords.size(); }
    std::size_t getNumIndices() const { return indices.size(); }

    bool hasVertices() const { return !vertices.empty(); }
    bool hasColors() const { return !colors.empty(); }
    bool hasNormals() const { return !normals.empty(); }
    bool hasTexCoords() const { return !texCoords.empty(); }
    bool hasIndices() const { return !indices.empty(); }

    // Room for a mesh that will grow to this size: the vertex, colour and index arrays, and from the next
    // draw their GPU buffers, are sized once, so growing up to it copies nothing. Smaller than the mesh
    // already is: nothing changes. Growth past it still works (the buffers then double).
    void reserveCapacity(std::size_t numVertices, std::size_t numIndices);

    // Empties vertices, colours, normals, texture coordinates and indices (the mode stays).
    void clear();

    // Writes the mesh as an ASCII PLY file (relative names land in the data folder, whose subfolders are
    // made as needed). False, with an error logged, when the file can't be written; binary is not offered.
    bool save(const std::string& path, bool useBinary = false) const;
    // The same, but an existing file is never replaced: when the name is taken the mesh is saved as
    // "<name>-2.ply", "-3", ... (ofSaveNewFile). savedAs gets the full path written.
    bool saveAsNew(const std::string& path, bool useBinary, std::string& savedAs) const;

    // Filled primitives with the per-vertex colours when every vertex has one, else in the current colour.
    void draw() const;
    // The edges of the primitives as lines (triangles show their three edges), coloured like draw().
    void drawWireframe() const;

    // Bytes this mesh has sent to the GPU since it was made: shows what the incremental upload saves.
    std::size_t getGpuBytesUploaded() const { return gpu.bytesUploaded; }

    // Changes whenever the mesh changes other than by appending (setters, clear, assignment, mode), and
    // differs between meshes: a drawing kept from an earlier draw of the same revision needs only what
    // was appended since.
    std::uint64_t getRevision() const { return revision; }

private:
    // One GPU buffer mirroring one array. The first `validCount` elements on the GPU match the array.
    struct GpuArray {
        unsigned int buffer = 0;
        std::size_t capacityBytes = 0;
        std::size_t validCount = 0;
        std::size_t reservedBytes = 0;  // the capacity the buffer is made with, at least
    };
    struct GpuState {
        unsigned long context = 0;  // the GL context the buffers belong to (0: none yet)
        GpuArray vertices, colors, normals, indices;
        ofIndexType highestIndex = 0;  // over the indices on the GPU
        bool warnedBadIndex = false;
        std::size_t bytesUploaded = 0;
    };

    enum class DrawStyle { Filled, Wireframe };
    void drawWith(DrawStyle style) const;
    // The draw calls for elements [first, count) (indices, else vertices).
    void drawElements(DrawStyle style, bool useColors, bool useNormals, std::size_t first, std::size_t count) const;
    void syncGpu() const;
    void forgetGpu() const;  // after clear: everything uploads again, the buffers are reused
    void releaseGpu();
    void renew();  // a new revision

    ofPrimitiveMode primitiveMode = OF_PRIMITIVE_TRIANGLES;
    std::vector<ofVec3f> vertices;
    std::vector<ofFloatColor> colors;
    std::vector<ofVec3f> normals;
    std::vector<ofVec2f> texCoords;
    std::vector<ofIndexType> indices;
    mutable GpuState gpu;
    std::uint64_t revision = nextRevision();
    static std::uint64_t nextRevision();
};
