// ofMesh::save: the mesh as an ASCII PLY file.
//
// Layout: "ply", "format ascii 1.0", then "element vertex V" with its properties (x y z, then red green
// blue alpha as uchar when the mesh has colours, u v when it has texture coordinates, nx ny nz when it has
// normals), then for triangle meshes "element face F" with "property list uchar int vertex_indices", and
// "end_header". One line per vertex, then one "3 a b c" line per triangle. Floats are written as
// ofToString writes them, the form the settings file uses too.

#include <charconv>
#include <cstring>
#include <string>

#include "ofAtomicFile.h"
#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofMesh.h"
#include "ofToString.h"

namespace {

// Puts each line together in a small buffer of its own and hands it to the file's sink whole, so a
// mesh of any size streams out through the sink's buffer and no text of the whole file is ever built.
// Numbers are formatted in place (std::to_chars; floats as ofToString writes them).
class PlyOut {
public:
    explicit PlyOut(ofFileSink& sink) : sink(sink) {}
    ~PlyOut() { flushLine(); }

    void text(const char* s) {
        const std::size_t n = std::strlen(s);
        if (n > room()) {
            flushLine();
            sink.write(s, n);
            return;
        }
        std::memcpy(end, s, n);
        end += n;
    }
    void endLine() {
        makeRoom();
        *end++ = '\n';
        flushLine();
    }
    void blank() {
        makeRoom();
        *end++ = ' ';
    }
    void number(unsigned long long n) {
        makeRoom();
        end = std::to_chars(end, line + sizeof line, n).ptr;
    }
    void number(float value) {
        makeRoom();
        end = ofWriteFloatText(end, value);
    }

    bool failed() const { return sink.failed(); }

private:
    // Every single item above fits in this much.
    static constexpr std::size_t kItemMax = 32;
    static_assert(OF_FLOAT_TEXT_MAX <= kItemMax, "a float text must fit");

    std::size_t room() const { return static_cast<std::size_t>(line + sizeof line - end); }
    void makeRoom() {
        if (room() < kItemMax) flushLine();
    }
    void flushLine() {
        if (end != line) sink.write(line, static_cast<std::size_t>(end - line));
        end = line;
    }

    ofFileSink& sink;
    char line[256];
    char* end = line;
};

void headerLine(PlyOut& out, const char* line) {
    out.text(line);
    out.endLine();
}

void writePly(PlyOut& out, const ofMesh& mesh) {
    const std::size_t numVertices = mesh.getNumVertices();
    const bool colors = numVertices > 0 && mesh.hasColors();
    const bool texCoords = numVertices > 0 && mesh.hasTexCoords();
    const bool normals = numVertices > 0 && mesh.hasNormals();
    const bool triangles = mesh.getMode() == OF_PRIMITIVE_TRIANGLES;
    const std::size_t numFaces = mesh.hasIndices() ? mesh.getNumIndices() / 3 : numVertices / 3;

    headerLine(out, "ply");
    headerLine(out, "format ascii 1.0");
    if (numVertices > 0) {
        out.text("element vertex ");
        out.number(static_cast<unsigned long long>(numVertices));
        out.endLine();
        headerLine(out, "property float x");
        headerLine(out, "property float y");
        headerLine(out, "property float z");
        if (colors) {
            headerLine(out, "property uchar red");
            headerLine(out, "property uchar green");
            headerLine(out, "property uchar blue");
            headerLine(out, "property uchar alpha");
        }
        if (texCoords) {
            headerLine(out, "property float u");
            headerLine(out, "property float v");
        }
        if (normals) {
            headerLine(out, "property float nx");
            headerLine(out, "property float ny");
            headerLine(out, "property float nz");
        }
    }
    if (triangles) {
        out.text("element face ");
        out.number(static_cast<unsigned long long>(numFaces));
        out.endLine();
        headerLine(out, "property list uchar int vertex_indices");
    }
    headerLine(out, "end_header");

    // A vertex without its own colour, texture coordinate or normal (the arrays may be shorter than the
    // vertex list) is written with opaque white, 0 0 or 0 0 0, so every line has every declared field.
    for (std::size_t i = 0; i < numVertices && !out.failed(); ++i) {
        const ofVec3f& v = mesh.getVertex(i);
        out.number(v.x);
        out.blank();
        out.number(v.y);
        out.blank();
        out.number(v.z);
        if (colors) {
            const ofColor c = i < mesh.getNumColors() ? ofColor(mesh.getColor(i)) : ofColor::white;
            for (unsigned channel : {c.r, c.g, c.b, c.a}) {
                out.blank();
                out.number(static_cast<unsigned long long>(channel));
            }
        }
        if (texCoords) {
            const ofVec2f t = i < mesh.getNumTexCoords() ? mesh.getTexCoord(i) : ofVec2f(0, 0);
            out.blank();
            out.number(t.x);
            out.blank();
            out.number(t.y);
        }
        if (normals) {
            const ofVec3f n = i < mesh.getNumNormals() ? mesh.getNormal(i) : ofVec3f(0, 0, 0);
            out.blank();
            out.number(n.x);
            out.blank();
            out.number(n.y);
            out.blank();
            out.number(n.z);
        }
        out.endLine();
    }

    if (!triangles) return;
    for (std::size_t f = 0; f < numFaces && !out.failed(); ++f) {
        out.text("3");
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t corner = 3 * f + k;
            out.blank();
            out.number(static_cast<unsigned long long>(mesh.hasIndices() ? mesh.getIndex(corner) : corner));
        }
        out.endLine();
    }
}

}  // namespace

bool ofMesh::save(const std::string& path, bool useBinary) const {
    if (useBinary) {
        ofLogError("ofMesh") << "save(): only ASCII PLY is written; \"" << path << "\" not saved";
        return false;
    }
    const std::string fullPath = ofToDataPath(path);
    std::string error;
    const auto produce = [this](ofFileSink& sink) {
        PlyOut out(sink);
        writePly(out, *this);
    };
    if (!ofSaveFile(fullPath, produce, "ofMesh", error)) {
        ofLogError("ofMesh") << "save(): couldn't write \"" << fullPath << "\": " << error;
        return false;
    }
    return true;
}
