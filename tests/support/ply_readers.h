#pragma once
// Reading saved PLY files back with readers that share no code with the writer: the strict Python
// reader beside the tests (tests/support/ply_reader.py) and assimp's command-line tool.

#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#ifndef VELLOMAR_TESTS_DIR
#error "VELLOMAR_TESTS_DIR must name the tests folder"
#endif

namespace plytest {

struct CommandResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error together
};

inline std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

inline CommandResult run(const std::string& command) {
    CommandResult result;
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) result.output.append(buf, n);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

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
    const CommandResult r = run("python3 " + shellQuote(reader) + " " + shellQuote(path));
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
    const CommandResult r = run("assimp info " + shellQuote(path));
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
