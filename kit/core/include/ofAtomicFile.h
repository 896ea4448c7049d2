#pragma once
// Whole-file reading and crash-safe writing for the kit's stored files.

#include <string>

// Reads the whole file. False, with out empty, when it is missing, not a regular file or unreadable;
// error then says why.
bool ofReadFile(const std::string& path, std::string& out, std::string& error);

// Replaces the file's content with bytes so that no reader ever sees a partial file: the bytes go to a
// new temporary file in the same folder, which is flushed to disk and renamed over the old one. The
// folder is created when missing; an existing file keeps its permissions, and a symbolic link keeps
// pointing at the file it names. False, with the old file untouched, when anything fails; error then
// says why.
bool ofWriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);
