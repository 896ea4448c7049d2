#pragma once
// Whole files as bytes, read and written with the standard library alone (not the kit's own file code,
// which is what many tests check).

#include <string>

// The file's bytes; empty when it cannot be read.
std::string readBytes(const std::string& path);
// Replaces the file's content (made if missing).
void writeBytes(const std::string& path, const std::string& bytes);
