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
#include <stdlib.h>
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

// The plain truncating write, for devices, pipes and folders that take no new files. `opened` runs once the
// file is open for writing.
bool writeInPlace(const std::string& target, const ofFileProducer& produce, std::string& error,
                  const std::function<void()>& opened = {}) {
    // Never blocking: a pipe that nothing reads is refused at once, and one whose reader stops reading
    // fails the save after a while (ofFileSink::flush) instead of hanging the program.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int err = errno;
        error = err == ENXIO ? "nothing is reading the pipe \"" + target + "\""
                             : systemError("cannot open \"" + target + "\" for writing", err);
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
        error = err == ETIMEDOUT ? "cannot write \"" + target + "\": nothing was read from it for " +
                                       std::to_string(kStallSeconds) + " seconds"
                                 : systemError("cannot write \"" + target + "\"", err);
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
    std::string target = path;
    struct stat old;
    const bool linksEnd = followLinks(target);
    const bool exists = linksEnd && ::stat(target.c_str(), &old) == 0;
    // A loop or an overlong chain, of the file's own links or of the folders on its way, is left as it is.
    if (!linksEnd || (!exists && errno == ELOOP)) {
        error = systemError("not writing \"" + path + "\"", ELOOP);
        return false;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        const std::string refusal = refusalFor(old.st_mode);
        if (!refusal.empty()) {
            error = "not writing \"" + target + "\": it is " + refusal;
            return false;
        }
        return writeInPlace(target, produce, error);  // a character device or a pipe
    }
    // A file the user made read-only stays as it is, as it would under a plain write.
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        error = systemError("cannot write \"" + target + "\"", errno);
        return false;
    }

    const std::string folder = fs::path(target).parent_path().string();
    // Without its folder there is nothing to make a temporary file in: the plain write reports why.
    if (!exists && !folder.empty() && !ofDirectory::createDirectory(folder, false, true)) {
        return writeInPlace(target, produce, error);
    }

    std::string temp = (folder.empty() ? std::string() : folder + "/") + kSaveTempPattern;
    const int fd = ::mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        // Only a folder that refuses new entries is worked around. On a full disk or quota the old file
        // would be truncated before a write that is likely to fail too: keep it and report instead.
        if (exists && err != EACCES && err != EPERM) {
            error = systemError("cannot create a temporary file beside \"" + target + "\"", err);
            return false;
        }
        bool opened = false;
        const bool written = writeInPlace(target, produce, error, [&] {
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
    bool ok = produceAndFlush(fd, produce, err);
    // A replaced file keeps its own permissions; a new one gets the usual ones (mkstemp makes it 0600).
    if (ok && ::fchmod(fd, exists ? (old.st_mode & 07777) : newFileMode()) != 0) ok = false, err = errno;
    if (ok && ::fsync(fd) != 0) ok = false, err = errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        ::unlink(temp.c_str());
        error = systemError("cannot write \"" + target + "\"", err);
        return false;
    }

    // Make the rename itself durable.
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    const int removed = removeStaleSaveTemps(folder);
    if (removed > 0) {
        ofLogNotice(module) << "removed " << removed << " hidden temporary file" << (removed == 1 ? "" : "s")
                            << " left by an interrupted save in \"" << (folder.empty() ? "." : folder) << "\"";
    }
    return true;
}

bool ofSaveFile(const std::string& path, const std::string& bytes, const std::string& module, std::string& error) {
    return ofSaveFile(
        path, [&bytes](ofFileSink& sink) { sink.write(bytes); }, module, error);
}
