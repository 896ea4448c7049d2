/*
 * Builds the save name from the typed answer and the tick, and refuses any name whose path leaves
 * the data folder by falling back to the default name.
 */
#include "MeshFileName.h"

#include "ofLog.h"
#include "ofToString.h"

namespace {

// True when the name is absolute or climbs out of its folder with a ".." segment.
bool leavesDataFolder(const std::string& name) {
    if (!name.empty() && name.front() == '/') return true;
    std::string::size_type start = 0;
    // Checks each slash-separated segment in turn; only a segment of exactly two dots counts, so
    // "..x" and "x.." pass, and a trailing slash yields one empty final segment.
    while (start <= name.size()) {
        const std::string::size_type slash = name.find('/', start);
        const std::string::size_type end = slash == std::string::npos ? name.size() : slash;
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return false;
}

}  // namespace

std::string defaultMeshFileName(uint64_t tick) { return "mesh_stuff_" + ofToString(tick) + ".ply"; }

std::string meshFileName(const std::string& answer, uint64_t tick) {
    if (answer.empty()) return defaultMeshFileName(tick);
    // E.g. answer "a/../b" with tick 5 gives "a/../b 5.ply", which is refused for its ".."
    // segment.
    const std::string name = answer + " " + ofToString(tick) + ".ply";
    if (leavesDataFolder(name)) {
        const std::string fallback = defaultMeshFileName(tick);
        ofLogWarning("SoundMesh") << "saveMesh(): the song name \"" << answer
                                  << "\" would put the file outside the data folder (an absolute path or a \"..\" "
                                     "folder); saving as \""
                                  << fallback << "\" instead";
        return fallback;
    }
    return name;
}
