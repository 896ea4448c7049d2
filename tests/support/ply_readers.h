#pragma once
// Reading saved PLY files back with readers that share no code with the writer: the strict Python
// reader beside the tests (tests/support/ply_reader.py) and assimp's command-line tool.

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

#ifndef VELLOMAR_TESTS_DIR
#error "VELLOMAR_TESTS_DIR must name the tests folder"
#endif

namespace plytest {

// What the Python reader made of a file.
struct ParsedPly {
    bool ok = false;
    std::string error;
    std::vector<std::string> vertexProperties;
    std::vector<std::vector<double>> vertices;  // one value per property
    std::vector<std::vector<long>> faces;
    bool hasVertexElement = false;
};

inline ParsedPly readWithPython(const std::string& path) {
    ParsedPly ply;
    const std::string reader = std::string(VELLOMAR_TESTS_DIR) + "/support/ply_reader.py";
    const ProcessResult r = runProcess({"python3", reader, path});
    if (r.exitCode != 0) {
        ply.error = r.output;
        return ply;
    }
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (tag == "vertex_properties") {
            ply.hasVertexElement = true;
            for (std::string p; words >> p;) ply.vertexProperties.push_back(p);
        } else if (tag == "v") {
            ply.vertices.emplace_back();
            for (double v; words >> v;) ply.vertices.back().push_back(v);
        } else if (tag == "f") {
            ply.faces.emplace_back();
            for (long v; words >> v;) ply.faces.back().push_back(v);
        }
    }
    ply.ok = true;
    return ply;
}

// The counts assimp reports for a file ("Vertices:" and "Faces:" of `assimp info`), -1 when it fails.
struct AssimpCounts {
    long vertices = -1;
    long faces = -1;
    std::string output;
};

inline AssimpCounts readWithAssimp(const std::string& path) {
    AssimpCounts counts;
    const ProcessResult r = runProcess({"assimp", "info", path});
    counts.output = r.output;
    if (r.exitCode != 0) return counts;
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line)) {
        long value;
        if (std::sscanf(line.c_str(), "Vertices: %ld", &value) == 1) counts.vertices = value;
        if (std::sscanf(line.c_str(), "Faces: %ld", &value) == 1) counts.faces = value;
    }
    return counts;
}

}  // namespace plytest
