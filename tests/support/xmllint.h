#pragma once
// The settings tests' independent checks: xmllint (libxml2) as the reference parser, and texts swapped
// in the files they compare.

#include <string>

#include "process.h"

// True when xmllint finds the file well-formed.
inline bool xmllintAccepts(const std::string& path) {
    ProcessOptions quiet;
    quiet.output = ProcessOptions::Output::Discard;
    return runProcess({"xmllint", "--noout", path}, quiet).exitCode == 0;
}

// Replaces every occurrence of `from` in `text`.
inline std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}
