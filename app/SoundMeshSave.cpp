// SoundMesh::saveMesh: the mesh as it stands, written as a PLY file named after the song.

#include <cstdint>
#include <string>

#include "MeshFileName.h"
#include "SoundMesh.h"
#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofSystemDialog.h"
#include "ofTime.h"

void SoundMesh::saveMesh() {
    const std::string answer = ofSystemTextBoxDialog("Please Enter the name of the song", "");
    const uint64_t tick = ofGetSystemTime();  // read after the box has closed
    const std::string fileName = meshFileName(answer, tick);

    std::string savedAs;
    if (mesh.save(fileName, false)) {
        savedAs = fileName;
    } else {
        // The typed name may be one the file system refuses (too long, say): keep the mesh under the
        // default name rather than lose it.
        const std::string fallback = defaultMeshFileName(tick);
        if (fileName != fallback) {
            ofLogWarning("SoundMesh") << "saveMesh(): trying the default name \"" << fallback << "\"";
            if (mesh.save(fallback, false)) savedAs = fallback;
        }
    }
    if (savedAs.empty()) {
        ofLogError("SoundMesh") << "saveMesh(): the mesh was not saved";
        return;
    }
    ofLogNotice("SoundMesh") << "saveMesh(): saved " << mesh.getNumVertices() << " vertices to \""
                             << ofToDataPath(savedAs) << "\"";
}
