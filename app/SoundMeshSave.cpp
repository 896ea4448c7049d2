// SoundMesh::saveMesh: the mesh as it stands, written as a PLY file named after the song.

#include <cstdint>
#include <string>

#include "MeshFileName.h"
#include "SoundMesh.h"
#include "ofLog.h"
#include "ofSystemDialog.h"
#include "ofTime.h"

void SoundMesh::saveMesh() {
    const std::string answer = ofSystemTextBoxDialog("Please Enter the name of the song", "");
    const uint64_t tick = ofGetSystemTime();  // read after the box has closed
    const std::string fileName = meshFileName(answer, tick);

    // The tick repeats after a restart or when it wraps, so the name may belong to an earlier mesh: that
    // one is kept, and this one gets a numbered name beside it.
    std::string savedAs;
    if (!mesh.saveAsNew(fileName, false, savedAs)) {
        // The typed name may be one the file system refuses (too long, say): keep the mesh under the
        // default name rather than lose it.
        const std::string fallback = defaultMeshFileName(tick);
        if (fileName != fallback) {
            ofLogWarning("SoundMesh") << "saveMesh(): trying the default name \"" << fallback << "\"";
            mesh.saveAsNew(fallback, false, savedAs);
        }
    }
    if (savedAs.empty()) {
        ofLogError("SoundMesh") << "saveMesh(): the mesh was not saved";
        return;
    }
    ofLogNotice("SoundMesh") << "saveMesh(): saved " << mesh.getNumVertices() << " vertices to \"" << savedAs << "\"";
}
