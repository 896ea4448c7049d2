#pragma once
// The data folder, the folders that files are written into, and whole-file reading.
//
// Relative file names resolve under the data folder "data/" beside the program, whatever the working
// directory. Writers call ofFilePath::createEnclosingDirectory before they open a file, so a name such as
// "meshes/song.ply" lands in a folder made for it.

#include <cstdint>
#include <string>

// The full path of a file in the data folder. Absolute paths, and paths that already lie under the data
// folder, come back unchanged. The result is always absolute, so `absolute` changes nothing; it is kept
// for callers written against the usual signature.
std::string ofToDataPath(const std::string& path, bool absolute = false);

// The data folder, ending in '/'. Defaults to "data/" beside the program.
std::string ofGetDataPathRoot();
// Moves the data folder (tools and tests); a relative root is taken from the working directory.
void ofSetDataPathRoot(const std::string& root);

namespace ofFilePath {
// The folder of the running program, ending in '/'.
std::string getCurrentExeDir();
// The running program's file name ("vellomar"): what the kit calls the program where it must name it (the
// window's title until the app sets one, the sound server's client name).
std::string getCurrentExeName();
// The folder that holds a file ("a/b/c.txt" gives "a/b/"), resolved in the data folder when asked.
std::string getEnclosingDirectory(const std::string& filePath, bool bRelativeToData = true);
// Makes the folder that is to hold the file, with missing parent folders when recursive. True when the
// folder exists afterwards; a failure is logged under "ofDirectory".
bool createEnclosingDirectory(const std::string& filePath, bool bRelativeToData = true, bool bRecursive = true);
}  // namespace ofFilePath

class ofDirectory {
public:
    // Makes a folder (with its missing parents when recursive). True when the folder exists afterwards;
    // a failure is logged under "ofDirectory" with the folder and the system's reason.
    static bool createDirectory(const std::string& dirPath, bool bRelativeToData = true, bool recursive = false);
    static bool doesDirectoryExist(const std::string& dirPath, bool bRelativeToData = true);
};

// Reads the whole file. False, with out empty, when it is missing, not a regular file or unreadable;
// error then says why.
bool ofReadFile(const std::string& path, std::string& out, std::string& error);

// The same for a file that may hold at most maxBytes. A larger one is not read at all: its size is taken
// from the opened file (the one that would be read, not a name that may change meanwhile) and put in
// `size`; error then says what is wrong as for a file that cannot be read.
enum class ofReadResult { read, failed, tooLarge };
ofReadResult ofReadFile(const std::string& path, std::uintmax_t maxBytes, std::string& out, std::uintmax_t& size,
                        std::string& error);
