/*
 * Resolves paths against a data folder, creates folders, and reads files up to a size bound. The
 * data root is shared state behind a mutex: it is the data folder beside the executable, worked
 * out on first use, unless ofSetDataPathRoot set it, and ofToDataPath puts it in front of relative
 * paths. ofReadFile checks the path by name, opens it without blocking, checks the opened file
 * again, and reads until end of file or one byte past the bound. The three-argument form reads
 * with no bound.
 */
#include "ofFileUtils.h"

#include <errno.h>  // program_invocation_short_name
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include <filesystem>
#include <mutex>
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
    // /proc/self/exe names the running program on Linux; when it cannot be read, the working
    // directory is used.
    if (ec) return withSlash(fs::current_path(ec).string());
    return withSlash(exe.parent_path().string());
}

std::string exeName() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // program_invocation_short_name is the glibc name the program was started under, used when
    // /proc cannot be read.
    return ec ? std::string(program_invocation_short_name) : exe.filename().string();
}
}  // namespace

std::string ofGetDataPathRoot() {
    std::lock_guard<std::mutex> lock(rootMutex);
    // Worked out once under the lock, and then returned as it is until ofSetDataPathRoot replaces
    // it.
    if (dataRoot.empty()) dataRoot = exeDir() + "data/";
    return dataRoot;
}

void ofSetDataPathRoot(const std::string& root) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(root, ec);
    std::lock_guard<std::mutex> lock(rootMutex);
    // A relative root is made absolute from the working directory and normalised, so "./assets"
    // run from /work gives "/work/assets/". If that fails, the root as given is normalised.
    dataRoot = withSlash((ec ? fs::path(root) : absolute).lexically_normal().string());
}

std::string ofToDataPath(const std::string& path, bool /*absolute*/) {
    const std::string root = ofGetDataPathRoot();
    // An absolute path is never prefixed.
    if (!path.empty() && path.front() == '/') return path;
    // The root without its slash also counts as "already resolved".
    if (path.compare(0, root.size(), root) == 0 || path == root.substr(0, root.size() - 1)) return path;
    // With root /app/data/, "img.png" becomes /app/data/img.png.
    return root + path;
}

namespace ofFilePath {

std::string getCurrentExeDir() { return exeDir(); }
std::string getCurrentExeName() { return exeName(); }

std::string getEnclosingDirectory(const std::string& filePath, bool bRelativeToData) {
    const std::string full = bRelativeToData ? ofToDataPath(filePath) : filePath;
    const std::string::size_type slash = full.find_last_of('/');
    // A name with no slash has no enclosing folder and gives ""; "a/b.txt" gives "a/", slash kept.
    if (slash == std::string::npos) return "";
    return full.substr(0, slash + 1);
}

bool createEnclosingDirectory(const std::string& filePath, bool bRelativeToData, bool bRecursive) {
    const std::string dir = getEnclosingDirectory(filePath, bRelativeToData);
    if (dir.empty()) return true;  // a bare name lives in the working directory, which exists
    // false because dir is already resolved against the data root when asked.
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
    // When creation reports no error but no folder is there, the error is set to not_a_directory,
    // so the log line still carries a reason.
    if (!ec && fs::is_directory(target, ec)) return true;
    if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
    ofLogError("ofDirectory") << "createDirectory(): couldn't create directory \"" << path << "\": " << ec.message();
    return false;
}

bool ofDirectory::doesDirectoryExist(const std::string& dirPath, bool bRelativeToData) {
    std::error_code ec;
    return fs::is_directory(bRelativeToData ? ofToDataPath(dirPath) : dirPath, ec);
}

ofReadResult ofReadFile(const std::string& path, std::uintmax_t maxBytes, std::string& out, std::uintmax_t& size,
                        std::string& error) {
    out.clear();
    size = 0;
    // Asked first by name so that a pipe or a device is never opened: opening one may block or act.
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        error = "no file \"" + path + "\"";
        return ofReadResult::failed;
    }
    if (!fs::is_regular_file(status)) {
        error = "\"" + path + "\" is not a regular file";
        return ofReadResult::failed;
    }
    const std::string cannotRead = "cannot read \"" + path + "\"";
    // O_NONBLOCK: should a pipe have taken the name since, opening it does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = errno == ENOENT ? "no file \"" + path + "\"" : cannotRead;
        return ofReadResult::failed;
    }
    struct stat opened {};
    ofReadResult result = ofReadResult::read;
    // The opened file is checked again, because the name may have been given to another file
    // between the status check and open.
    if (::fstat(fd, &opened) != 0) {
        error = cannotRead;
        result = ofReadResult::failed;
    } else if (!S_ISREG(opened.st_mode)) {
        error = "\"" + path + "\" is not a regular file";
        result = ofReadResult::failed;
    } else if (std::uintmax_t(opened.st_size) > maxBytes) {
        size = std::uintmax_t(opened.st_size);
        // Nothing is read; size carries the reported length for the message.
        result = ofReadResult::tooLarge;
    } else {
        // Up to one byte beyond the bound, so that a file that grew since fstat is still caught.
        const std::uintmax_t bound = maxBytes < UINTMAX_MAX ? maxBytes + 1 : maxBytes;
        // The buffer is one byte larger than fstat reported: a 10-byte file gets 11 bytes, so a
        // file that has grown shows up as a full buffer.
        out.resize(std::size_t(opened.st_size) + 1);
        std::size_t got = 0;
        while (true) {
            if (got == out.size()) {
                if (got >= bound) break;
                // When the buffer is full it doubles, but never past bound. With maxBytes 100 and
                // a file that grew from 10 bytes, it goes 11, 22, 44, 88, 101, and a full 101
                // stops the read as too large.
                out.resize(std::size_t(std::min<std::uintmax_t>(bound, std::uintmax_t(out.size()) * 2)));
            }
            const ssize_t n = ::read(fd, &out[got], out.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                result = ofReadResult::failed;
                break;
            }
            // A read of 0 bytes is end of file.
            if (n == 0) break;
            got += std::size_t(n);
        }
        out.resize(got);
        if (result == ofReadResult::failed) {
            error = cannotRead;
        } else if (got > maxBytes) {
            struct stat grown {};
            // The size reported is the larger of the current size and the bytes read, so it is
            // never below what was seen.
            size = ::fstat(fd, &grown) == 0 ? std::max<std::uintmax_t>(std::uintmax_t(grown.st_size), got) : got;
            result = ofReadResult::tooLarge;
        }
    }
    ::close(fd);
    // Only a complete read returns content; on failure or excess the string is emptied.
    if (result != ofReadResult::read) out.clear();
    if (result == ofReadResult::tooLarge) {
        error = "\"" + path + "\" is " + std::to_string(size) + " bytes, more than " + std::to_string(maxBytes);
    }
    return result;
}

bool ofReadFile(const std::string& path, std::string& out, std::string& error) {
    std::uintmax_t size = 0;
    // With UINTMAX_MAX the bound stays at maxBytes, since adding one would overflow.
    return ofReadFile(path, UINTMAX_MAX, out, size, error) == ofReadResult::read;
}
