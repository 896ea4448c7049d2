/*
 * Reads a whole regular file into a string, and replaces a file's bytes by writing them to a new
 * temporary file beside it, flushing it to disk and renaming it over the target. A symbolic link
 * is followed first, so the link stays and the file it names is replaced. Failures return false
 * with a message in error.
 */
#include "ofAtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string systemError(const std::string& what, int err) { return what + ": " + std::strerror(err); }

// Where the bytes really go: the file a symbolic link names, so the link survives the rename.
std::string resolveTarget(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(path, ec);
        // A relative link target is taken from the link's own folder, not the working directory: a
        // link data/a pointing to b resolves to data/b.
        if (!ec) return target.is_absolute() ? target.string() : (fs::path(path).parent_path() / target).string();
    }
    return path;
}

bool writeAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop moves past what was taken and retries
        // a call cut short by a signal.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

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

bool ofWriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
    const std::string target = resolveTarget(path);
    const fs::path folder = fs::path(target).parent_path();
    std::error_code ec;
    // An empty folder means a bare name, which is written in the working directory.
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) {
            error = "cannot create folder \"" + folder.string() + "\": " + ec.message();
            return false;
        }
    }

    // A new file takes the usual permissions (0666 less the umask); a replaced one keeps its own.
    struct stat old;
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    // A file the user made read-only stays as it is, as it would under a plain write.
    if (replacing && ::access(target.c_str(), W_OK) != 0) {
        error = systemError("cannot write \"" + target + "\"", errno);
        return false;
    }
    // Saves may run on several threads at once: each takes its own number.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // The process id and the counter keep the names apart across processes and threads. O_EXCL
        // turns a clash with an existing file into EEXIST, which moves on to the next number, for
        // at most 100 tries.
        temp = target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = systemError("cannot create \"" + temp + "\"", errno);
        return false;
    }

    bool ok = writeAll(fd, bytes);
    // errno is kept at once, because the calls that follow may change it.
    int err = errno;
    // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits.
    if (ok && replacing && ::fchmod(fd, old.st_mode & 07777) != 0) ok = false, err = errno;
    if (ok && ::fsync(fd) != 0) ok = false, err = errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false, err = errno;
    // No rename has happened on this path, so the target keeps its old bytes and only the
    // temporary file is removed.
    if (!ok) {
        ::unlink(temp.c_str());
        error = systemError("cannot write \"" + target + "\"", err);
        return false;
    }

    // Make the rename itself durable.
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The file is already in place here, so a folder that cannot be opened or synced still returns
    // true.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
