// ofMesh::save: the mesh as an ASCII PLY file.
//
// Layout: "ply", "format ascii 1.0", then "element vertex V" with its properties (x y z, then red green
// blue alpha as uchar when the mesh has colours, u v when it has texture coordinates, nx ny nz when it has
// normals), then for triangle meshes "element face F" with "property list uchar int vertex_indices", and
// "end_header". One line per vertex, then one "3 a b c" line per triangle. Floats are written as
// ofToString writes them, the form the settings file uses too.

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "ofChunkedWrite.h"
#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofMesh.h"
#include "ofSaveFile.h"
#include "ofToString.h"

namespace {

// Lines formatted per chunk: several hundred kilobytes of text, so that each write to the file is large
// (the system's cost per write is what adds up), while a full mesh still splits into enough chunks to
// keep every thread busy.
constexpr std::size_t kLinesPerChunk = 16384;
// The longest texts of the fields, each with the blank or line end after it: a float ("-1.23457e-045"), a
// colour channel; a number has at most 20 digits. Writers may use this much room past a chunk's text.
constexpr std::size_t kFloatField = 14, kByteField = 4, kNumberDigits = 20;
constexpr std::size_t kScratch = OF_FLOAT_TEXT_MAX + kNumberDigits;

// " 0" to " 255": a colour channel with its blank, copied from a table rather than formatted.
struct ByteTexts {
    char text[256][4];
    unsigned char length[256];
    constexpr ByteTexts() : text(), length() {
        for (int b = 0; b < 256; ++b) {
            int n = 0;
            text[b][n++] = ' ';
            if (b >= 100) text[b][n++] = static_cast<char>('0' + b / 100);
            if (b >= 10) text[b][n++] = static_cast<char>('0' + b / 10 % 10);
            text[b][n++] = static_cast<char>('0' + b % 10);
            length[b] = static_cast<unsigned char>(n);
        }
    }
    char* write(char* out, unsigned char b) const {
        std::memcpy(out, text[b], 4);
        return out + length[b];
    }
};
constexpr ByteTexts kByteTexts;

// The lines after the header, numbered from 0: the vertex lines, then the face lines. Any range of them
// can be written on its own, so the file's body is formatted in chunks on several threads.
class PlyBody {
public:
    explicit PlyBody(const ofMesh& mesh)
        : mesh(mesh),
          numVertices(mesh.getNumVertices()),
          colors(numVertices > 0 && mesh.hasColors()),
          texCoords(numVertices > 0 && mesh.hasTexCoords()),
          normals(numVertices > 0 && mesh.hasNormals()),
          triangles(mesh.getMode() == OF_PRIMITIVE_TRIANGLES),
          numFaces(mesh.hasIndices() ? mesh.getNumIndices() / 3 : numVertices / 3) {}

    std::string header() const {
        std::string h = "ply\nformat ascii 1.0\n";
        if (numVertices > 0) {
            h += "element vertex " + std::to_string(numVertices) + "\n";
            h += "property float x\nproperty float y\nproperty float z\n";
            if (colors) h += "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n";
            if (texCoords) h += "property float u\nproperty float v\n";
            if (normals) h += "property float nx\nproperty float ny\nproperty float nz\n";
        }
        if (triangles) h += "element face " + std::to_string(numFaces) + "\nproperty list uchar int vertex_indices\n";
        return h + "end_header\n";
    }

    std::size_t lines() const { return numVertices + (triangles ? numFaces : 0); }
    std::size_t longestLine() const {
        const std::size_t floats = 3 + (texCoords ? 2 : 0) + (normals ? 3 : 0);
        const std::size_t vertex = kFloatField * floats + kByteField * (colors ? 4 : 0);
        const std::size_t numberDigits = mesh.hasIndices() ? 10 : std::to_string(3 * numFaces).size();
        const std::size_t face = 2 + 3 * (1 + numberDigits);
        return std::max(vertex, face);
    }

    char* write(std::size_t first, std::size_t last, char* out) const {
        last = std::min(last, lines());
        for (std::size_t i = first; i < std::min(last, numVertices); ++i) out = vertexLine(i, out);
        for (std::size_t i = std::max(first, numVertices); i < last; ++i) out = faceLine(i - numVertices, out);
        return out;
    }

private:
    template <class Unsigned>
    static char* number(char* out, Unsigned n) {
        return std::to_chars(out, out + kNumberDigits, n).ptr;
    }

    // A vertex without its own colour, texture coordinate or normal (the arrays may be shorter than the
    // vertex list) is written with opaque white, 0 0 or 0 0 0, so every line has every declared field.
    char* vertexLine(std::size_t i, char* out) const {
        const ofVec3f& v = mesh.getVertex(i);
        out = ofWriteFloatText(out, v.x);
        *out++ = ' ';
        out = ofWriteFloatText(out, v.y);
        *out++ = ' ';
        out = ofWriteFloatText(out, v.z);
        if (colors) {
            const ofColor c = i < mesh.getNumColors() ? ofColor(mesh.getColor(i)) : ofColor::white;
            for (unsigned char channel : {c.r, c.g, c.b, c.a}) out = kByteTexts.write(out, channel);
        }
        if (texCoords) {
            const ofVec2f t = i < mesh.getNumTexCoords() ? mesh.getTexCoord(i) : ofVec2f(0, 0);
            for (float x : {t.x, t.y}) {
                *out++ = ' ';
                out = ofWriteFloatText(out, x);
            }
        }
        if (normals) {
            const ofVec3f n = i < mesh.getNumNormals() ? mesh.getNormal(i) : ofVec3f(0, 0, 0);
            for (float x : {n.x, n.y, n.z}) {
                *out++ = ' ';
                out = ofWriteFloatText(out, x);
            }
        }
        *out++ = '\n';
        return out;
    }

    char* faceLine(std::size_t f, char* out) const {
        *out++ = '3';
        for (std::size_t corner = 3 * f; corner < 3 * f + 3; ++corner) {
            *out++ = ' ';
            out = mesh.hasIndices() ? number(out, mesh.getIndex(corner)) : number(out, corner);
        }
        *out++ = '\n';
        return out;
    }

    const ofMesh& mesh;
    const std::size_t numVertices;
    const bool colors, texCoords, normals, triangles;
    // Faces are written only for a mesh made of triangles: the index triples, or else the vertex triples.
    const std::size_t numFaces;
};

// The PLY text of the mesh, for the sink of a save.
ofFileProducer plyProducer(const ofMesh& mesh) {
    return [&mesh](ofFileSink& sink) {
        const PlyBody body(mesh);
        sink.write(body.header());
        const std::size_t chunks = (body.lines() + kLinesPerChunk - 1) / kLinesPerChunk;
        const std::size_t room = std::min(kLinesPerChunk, body.lines()) * body.longestLine() + kScratch;
        ofWriteChunksInOrder(sink, chunks, room, [&body](std::size_t chunk, char* out) {
            return body.write(chunk * kLinesPerChunk, (chunk + 1) * kLinesPerChunk, out);
        });
    };
}

bool refuseBinary(const std::string& path, bool useBinary) {
    if (useBinary) ofLogError("ofMesh") << "save(): only ASCII PLY is written; \"" << path << "\" not saved";
    return useBinary;
}

}  // namespace

bool ofMesh::save(const std::string& path, bool useBinary) const {
    if (refuseBinary(path, useBinary)) return false;
    const std::string fullPath = ofToDataPath(path);
    std::string error;
    if (!ofSaveFile(fullPath, plyProducer(*this), "ofMesh", error)) {
        ofLogError("ofMesh") << "save(): couldn't write \"" << fullPath << "\": " << error;
        return false;
    }
    return true;
}

bool ofMesh::saveAsNew(const std::string& path, bool useBinary, std::string& savedAs) const {
    savedAs.clear();
    if (refuseBinary(path, useBinary)) return false;
    const std::string fullPath = ofToDataPath(path);
    std::string error;
    if (!ofSaveNewFile(fullPath, plyProducer(*this), "ofMesh", savedAs, error)) {
        ofLogError("ofMesh") << "save(): couldn't write \"" << fullPath << "\": " << error;
        return false;
    }
    return true;
}
