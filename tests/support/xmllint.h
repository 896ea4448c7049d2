#pragma once
// Helpers for the settings-file tests: a private temporary folder, whole-file access, and the
// independent well-formedness check by xmllint.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "temp_folder.h"

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// xmllint (libxml2) as the reference parser: true when it finds the file well-formed.
inline bool xmllintAccepts(const std::string& path) {
    const std::string command = "xmllint --noout '" + path + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Replaces every occurrence of `from` in `text`.
inline std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}
