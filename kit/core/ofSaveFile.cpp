#include "ofSaveFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofSaveLeftovers.h"
#include "ofStandardStreams.h"

namespace fs = std::filesystem;

namespace {
constexpr std::size_t kSinkBufferSize = 64 * 1024;
constexpr int kMaxLinkHops = 40;  // the system's own limit for one path
// How long a pipe or device may take nothing before its save fails: its reader has stopped reading.
constexpr int kStallSeconds = 2;
// How many numbered names a save that keeps existing files tries before it gives up.
constexpr int kMaxNumberedNames = 100000;

std::string systemError(const std::string& what, int err) { return what + ": " + std::strerror(err); }

// The file a chain of symbolic links names (the path itself when it is no link), so a save replaces that
// file and the links stay links. A dangling link gives the missing file it names. False on a loop or a
// chain longer than the system follows: replacing a link of it would break the chain.
bool followLinks(std::string& path) {
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        if (hop == kMaxLinkHops) return false;
        std::error_code ec;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) return true;
        path = target.is_absolute() ? target.string() : (fs::path(path).parent_path() / target).string();
    }
    return false;
}

// Why an existing node that is not a regular file is not written, or "" when it is written in place.
const char* refusalFor(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISBLK(mode)) return "a block device";  // a disk: a save never belongs there
    if (S_ISSOCK(mode)) return "a socket";
    return "";
}

// The permissions a newly created file gets: 0666 less the process's umask.
mode_t newFileMode() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "Umask:") == 0) return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    // No /proc: read the umask by setting it, once per process.
    static std::once_flag once;
    static mode_t mask = 022;
    std::call_once(once, [] {
        mask = ::umask(022);
        ::umask(mask);
    });
    return 0666 & ~mask;
}

bool produceAndFlush(int fd, const ofFileProducer& produce, int& err) {
    ofFileSink sink(fd);
    produce(sink);
    const bool ok = sink.flush();
    err = sink.errorCode();
    return ok;
}

// A folder held open for the length of a save: the file is made, written, renamed and tidied relative to
// it, so a folder moved or renamed meanwhile still gets the whole file, and nothing is left behind.
class Folder {
public:
    Folder() = default;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() { close(); }

    // False, with errno set, when the folder cannot be opened.
    bool open(const std::string& folder) {
        close();
        fd = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        return fd >= 0;
    }
    int get() const { return fd; }

    // Makes the entries made in it durable.
    void sync() const {
        const int listFd = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (listFd < 0) return;
        ::fsync(listFd);
        ::close(listFd);
    }

private:
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    int fd = -1;
};

// The folder and the name within it ("a/b/c.xml" gives "a/b" and "c.xml"; "c.xml" gives "" and "c.xml").
// A path ending in "/" names the folder itself, as ".".
void splitPath(const std::string& path, std::string& folder, std::string& name) {
    const fs::path p(path);
    folder = p.parent_path().string();
    name = p.filename().string();
    if (name.empty()) name = ".";
}

// Opens the folder that is to hold a file, making it first, with its parents, when it cannot be opened
// (ofDirectory::createDirectory logs why it cannot be made). False, with errno set, when it cannot be had.
bool openOrMakeFolder(Folder& dir, const std::string& folder) {
    if (dir.open(folder)) return true;
    if (errno == ELOOP || folder.empty()) return false;
    const int err = errno;
    if (!ofDirectory::createDirectory(folder, false, true)) {
        errno = err;
        return false;
    }
    return dir.open(folder);
}

// Creates a new temporary file for `target` in the folder. The descriptor, or -1 with errno set.
int createTempFile(const Folder& dir, const std::string& target, std::string& tempName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = saveTempName(target);
        const int fd = ::openat(dir.get(), tempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Writes the temporary file, gives it its permissions and flushes it to disk; closes it either way.
bool writeTempFile(int fd, const ofFileProducer& produce, mode_t mode, int& err) {
    bool ok = produceAndFlush(fd, produce, err);
    if (ok && ::fchmod(fd, mode) != 0) ok = false, err = errno;
    if (ok && ::fsync(fd) != 0) ok = false, err = errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    return ok;
}

// Gives the temporary file the name `name` unless something already has that name. 0, or the system's
// error (EEXIST when the name is taken).
int renameWithoutReplacing(const Folder& dir, const std::string& temp, const std::string& name) {
    if (::renameat2(dir.get(), temp.c_str(), dir.get(), name.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    // A file system without that kind of rename: a hard link never replaces anything either.
    if (::linkat(dir.get(), temp.c_str(), dir.get(), name.c_str(), 0) == 0) {
        ::unlinkat(dir.get(), temp.c_str(), 0);
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS) return errno;
    // Nor hard links: claim the name with an empty file of our own, then replace that one.
    const int claim = ::openat(dir.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (claim < 0) return errno;
    ::close(claim);
    if (::renameat(dir.get(), temp.c_str(), dir.get(), name.c_str()) == 0) return 0;
    const int err = errno;
    ::unlinkat(dir.get(), name.c_str(), 0);
    return err;
}

// "name-n.ext" from "name.ext" ("name-n" when there is no extension; a leading point starts no extension).
std::string numberedName(const std::string& name, int n) {
    const std::string::size_type dot = name.rfind('.');
    const std::string::size_type at = dot == std::string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, at) + "-" + std::to_string(n) + name.substr(at);
}

int removeLeftoversIn(const Folder& dir, const std::string& folder, const std::string& module) {
    const int removed = removeStaleSaveTemps(dir.get());
    if (removed > 0) {
        ofLogNotice(module) << "removed " << removed << " hidden temporary file" << (removed == 1 ? "" : "s")
                            << " left by an interrupted save in \"" << (folder.empty() ? "." : folder) << "\"";
    }
    return removed;
}

// The plain truncating write of `name` in the folder (shown as `shown`), for devices, pipes and folders
// that take no new files. `opened` runs once the file is open for writing.
bool writeInPlace(int dirFd, const std::string& name, const std::string& shown, const ofFileProducer& produce,
                  std::string& error, const std::function<void()>& opened = {}) {
    // Never blocking: a pipe that nothing reads is refused at once, and one whose reader stops reading
    // fails the save after a while (ofFileSink::flush) instead of hanging the program.
    const int fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int err = errno;
        error = err == ENXIO ? "nothing is reading the pipe \"" + shown + "\""
                             : systemError("cannot open \"" + shown + "\" for writing", err);
        return false;
    }
    if (opened) opened();
    // A reader that closes its end must fail the save with EPIPE, not end the program: programs that did
    // not start through ofSetupOpenGL (tools, tests) have SIGPIPE at its default action.
    ofIgnoreBrokenPipeSignal();

    int err = 0;
    bool ok = produceAndFlush(fd, produce, err);
    struct stat st;
    if (ok && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fsync(fd) != 0) ok = false, err = errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (!ok) {
        error = err == ETIMEDOUT ? "cannot write \"" + shown + "\": nothing was read from it for " +
                                       std::to_string(kStallSeconds) + " seconds"
                                 : systemError("cannot write \"" + shown + "\"", err);
    }
    return ok;
}
}  // namespace

ofFileSink::ofFileSink(int fd) : fd(fd), buffer(new char[kSinkBufferSize]) {}

void ofFileSink::write(const char* data, std::size_t size) {
    // A block the size of the buffer or more goes to the file as it is: copying it first gains nothing.
    if (size >= kSinkBufferSize) {
        if (flush()) writeOut(data, size);
        return;
    }
    while (size > 0 && errorNumber == 0) {
        if (used == kSinkBufferSize && !flush()) return;
        const std::size_t n = std::min(size, kSinkBufferSize - used);
        std::memcpy(buffer.get() + used, data, n);
        used += n;
        data += n;
        size -= n;
    }
}

bool ofFileSink::flush() {
    writeOut(buffer.get(), used);
    used = 0;
    return errorNumber == 0;
}

void ofFileSink::writeOut(const char* p, std::size_t size) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastProgress = Clock::now();
    while (size > 0 && errorNumber == 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A pipe or device that is full: wait for room, but not for ever.
            const auto left = std::chrono::seconds(kStallSeconds) - (Clock::now() - lastProgress);
            const int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count());
            pollfd ready{fd, POLLOUT, 0};
            const int r = ms > 0 ? ::poll(&ready, 1, ms) : 0;
            if (r == 0) errorNumber = ETIMEDOUT;
            if (r < 0 && errno != EINTR) errorNumber = errno;
            continue;
        }
        if (n > 0) lastProgress = Clock::now();
        if (n < 0) {
            if (errno != EINTR) errorNumber = errno;
            continue;
        }
        if (n == 0) errorNumber = EIO;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

bool ofSaveFile(const std::string& path, const ofFileProducer& produce, const std::string& module,
                std::string& error) {
    const std::string loop = systemError("not writing \"" + path + "\"", ELOOP);
    std::string target = path;
    // A loop or an overlong chain, of the file's own links or of the folders on its way, is left as it is.
    if (!followLinks(target)) {
        error = loop;
        return false;
    }
    std::string folder, name;
    splitPath(target, folder, name);
    Folder dir;
    if (!openOrMakeFolder(dir, folder)) {
        if (errno == ELOOP) {
            error = loop;
            return false;
        }
        // Without its folder there is nothing to make a temporary file in: the plain write reports why.
        return writeInPlace(AT_FDCWD, target, target, produce, error);
    }

    struct stat old;
    const bool exists = ::fstatat(dir.get(), name.c_str(), &old, 0) == 0;
    if (!exists && errno == ELOOP) {
        error = loop;
        return false;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        const std::string refusal = refusalFor(old.st_mode);
        if (!refusal.empty()) {
            error = "not writing \"" + target + "\": it is " + refusal;
            return false;
        }
        return writeInPlace(dir.get(), name, target, produce, error);  // a character device or a pipe
    }
    // A file the user made read-only stays as it is, as it would under a plain write.
    if (exists && ::faccessat(dir.get(), name.c_str(), W_OK, 0) != 0) {
        error = systemError("cannot write \"" + target + "\"", errno);
        return false;
    }

    std::string temp;
    const int fd = createTempFile(dir, name, temp);
    if (fd < 0) {
        const int err = errno;
        // Only a folder that refuses new entries is worked around. On a full disk or quota the old file
        // would be truncated before a write that is likely to fail too: keep it and report instead.
        if (exists && err != EACCES && err != EPERM) {
            error = systemError("cannot create a temporary file beside \"" + target + "\"", err);
            return false;
        }
        bool opened = false;
        const bool written = writeInPlace(dir.get(), name, target, produce, error, [&] {
            opened = true;
            ofLogWarning(module) << "save(): couldn't create a temporary file in \""
                                 << (folder.empty() ? "." : folder) << "\" (" << std::strerror(err) << "), so \""
                                 << target << "\" is written in place: this save is not atomic";
        });
        // A new file the folder refuses as well: neither could be made.
        if (!opened && !exists) {
            error = systemError("cannot create \"" + target + "\" or a temporary file beside it", err);
        }
        return written;
    }

    int err = 0;
    // A replaced file keeps its own permissions; a new one gets the usual ones (the temporary file is 0600).
    bool ok = writeTempFile(fd, produce, exists ? (old.st_mode & 07777) : newFileMode(), err);
    if (ok && ::renameat(dir.get(), temp.c_str(), dir.get(), name.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        ::unlinkat(dir.get(), temp.c_str(), 0);
        error = systemError("cannot write \"" + target + "\"", err);
        return false;
    }
    dir.sync();  // makes the rename itself durable
    removeLeftoversIn(dir, folder, module);
    return true;
}

bool ofSaveNewFile(const std::string& path, const ofFileProducer& produce, const std::string& module,
                   std::string& savedAs, std::string& error) {
    savedAs.clear();
    std::string folder, name;
    splitPath(path, folder, name);
    Folder dir;
    if (!openOrMakeFolder(dir, folder)) {
        error = systemError("cannot create \"" + path + "\"", errno);
        return false;
    }
    std::string temp;
    const int fd = createTempFile(dir, name, temp);
    if (fd < 0) {
        error = systemError("cannot create \"" + path + "\" or a temporary file beside it", errno);
        return false;
    }
    int err = 0;
    bool ok = writeTempFile(fd, produce, newFileMode(), err);
    // The written file takes the first free name, in one step with the check, so that no other save can
    // take the same name in between; whatever has the name (a file, a link, a folder, a device) stays.
    std::string used = name;
    for (int n = 2; ok; ++n) {
        err = renameWithoutReplacing(dir, temp, used);
        if (err == 0) break;
        if (err != EEXIST || n > kMaxNumberedNames) {
            ok = false;
            break;
        }
        used = numberedName(name, n);
    }
    const std::string shown = (folder.empty() ? std::string() : folder + "/") + used;
    if (!ok) {
        ::unlinkat(dir.get(), temp.c_str(), 0);
        error = systemError("cannot write \"" + shown + "\"", err);
        return false;
    }
    dir.sync();
    if (used != name) {
        ofLogNotice(module) << "save(): \"" << path << "\" exists and is kept; saved as \"" << shown << "\"";
    }
    removeLeftoversIn(dir, folder, module);
    savedAs = shown;
    return true;
}

int ofRemoveSaveLeftovers(const std::string& path, const std::string& module) {
    std::string target = path;
    followLinks(target);  // the temporary files lie beside the file the links name, where saves make them
    std::string folder, name;
    splitPath(target, folder, name);
    Folder dir;
    return dir.open(folder) ? removeLeftoversIn(dir, folder, module) : 0;
}

bool ofSaveFile(const std::string& path, const std::string& bytes, const std::string& module, std::string& error) {
    return ofSaveFile(
        path, [&bytes](ofFileSink& sink) { sink.write(bytes); }, module, error);
}
