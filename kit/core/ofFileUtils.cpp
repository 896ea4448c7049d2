#include "ofFileUtils.h"

#include <errno.h>  // program_invocation_short_name
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

#include "ofLog.h"

namespace fs = std::filesystem;

namespace {
std::mutex rootMutex;
std::string dataRoot;  // empty until first asked: then "data/" beside the program

std::string withSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string exeDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return withSlash(fs::current_path(ec).string());
    return withSlash(exe.parent_path().string());
}

std::string exeName() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(program_invocation_short_name) : exe.filename().string();
}
}  // namespace

std::string ofGetDataPathRoot() {
    std::lock_guard<std::mutex> lock(rootMutex);
    if (dataRoot.empty()) dataRoot = exeDir() + "data/";
    return dataRoot;
}

void ofSetDataPathRoot(const std::string& root) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(root, ec);
    std::lock_guard<std::mutex> lock(rootMutex);
    dataRoot = withSlash((ec ? fs::path(root) : absolute).lexically_normal().string());
}

std::string ofToDataPath(const std::string& path, bool /*absolute*/) {
    const std::string root = ofGetDataPathRoot();
    if (!path.empty() && path.front() == '/') return path;
    // The root without its slash also counts as "already resolved".
    if (path.compare(0, root.size(), root) == 0 || path == root.substr(0, root.size() - 1)) return path;
    return root + path;
}

namespace ofFilePath {

std::string getCurrentExeDir() { return exeDir(); }
std::string getCurrentExeName() { return exeName(); }

std::string getEnclosingDirectory(const std::string& filePath, bool bRelativeToData) {
    const std::string full = bRelativeToData ? ofToDataPath(filePath) : filePath;
    const std::string::size_type slash = full.find_last_of('/');
    if (slash == std::string::npos) return "";
    return full.substr(0, slash + 1);
}

bool createEnclosingDirectory(const std::string& filePath, bool bRelativeToData, bool bRecursive) {
    const std::string dir = getEnclosingDirectory(filePath, bRelativeToData);
    if (dir.empty()) return true;  // a bare name lives in the working directory, which exists
    return ofDirectory::createDirectory(dir, false, bRecursive);
}

}  // namespace ofFilePath

bool ofDirectory::createDirectory(const std::string& dirPath, bool bRelativeToData, bool recursive) {
    const std::string path = bRelativeToData ? ofToDataPath(dirPath) : dirPath;
    fs::path target(path);
    if (!target.has_filename()) target = target.parent_path();  // "a/b/" names the folder "a/b"
    std::error_code ec;
    if (fs::is_directory(target, ec)) return true;
    if (recursive) {
        fs::create_directories(target, ec);
    } else {
        fs::create_directory(target, ec);
    }
    if (!ec && fs::is_directory(target, ec)) return true;
    if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
    ofLogError("ofDirectory") << "createDirectory(): couldn't create directory \"" << path << "\": " << ec.message();
    return false;
}

bool ofDirectory::doesDirectoryExist(const std::string& dirPath, bool bRelativeToData) {
    std::error_code ec;
    return fs::is_directory(bRelativeToData ? ofToDataPath(dirPath) : dirPath, ec);
}

bool ofReadFile(const std::string& path, std::string& out, std::string& error) {
    out.clear();
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        error = "no file \"" + path + "\"";
        return false;
    }
    if (!fs::is_regular_file(status)) {
        error = "\"" + path + "\" is not a regular file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    if (in) buffer << in.rdbuf();
    if (!in || in.bad()) {
        error = "cannot read \"" + path + "\"";
        return false;
    }
    out = buffer.str();
    return true;
}
