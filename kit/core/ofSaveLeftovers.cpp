#include "ofSaveLeftovers.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A save writes its temporary file at least every buffer-full, so one untouched for this long belongs to
// no save that is still running.
constexpr time_t kStaleSeconds = 15 * 60;
constexpr std::size_t kRandomLetters = 6;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The target's part of a temporary name: the name itself, or when it is too long its start (cut before a
// UTF-8 sequence, never inside one) and "~" with a hash of the whole, which keeps two long names apart.
std::string targetPart(const std::string& target) {
    if (target.size() <= kSaveTempTargetMax) return target;
    uint32_t hash = 2166136261u;  // FNV-1a
    for (const unsigned char c : target) hash = (hash ^ c) * 16777619u;
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", hash);
    std::size_t keep = kSaveTempTargetMax - 1 - 8;
    while (keep > 0 && (static_cast<unsigned char>(target[keep]) & 0xC0) == 0x80) --keep;
    return target.substr(0, keep) + "~" + hex;
}

void randomBytes(unsigned char* out, std::size_t n) {
    if (::getrandom(out, n, GRND_NONBLOCK) == static_cast<ssize_t>(n)) return;
    // No entropy to be had yet: the clock and the process still make a clash unlikely, and a clash only
    // means another try.
    static std::atomic<unsigned> counter{0};
    uint64_t x = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 (static_cast<uint64_t>(::getpid()) << 32) ^ ++counter;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 6364136223846793005u + 1442695040888963407u;
        out[i] = static_cast<unsigned char>(x >> 56);
    }
}

}  // namespace

std::string saveTempName(const std::string& target) {
    unsigned char bytes[kRandomLetters];
    randomBytes(bytes, kRandomLetters);
    std::string name = "." + targetPart(target) + kSaveTempMark;
    for (const unsigned char b : bytes) name += kLetters[b % (sizeof kLetters - 1)];
    return name;
}

bool isSaveTempName(const std::string& name) {
    const std::size_t mark = std::strlen(kSaveTempMark), tail = mark + kRandomLetters;
    if (name.size() < 2 + tail || name.front() != '.') return false;
    const std::size_t part = name.size() - 1 - tail;
    if (part > kSaveTempTargetMax || name.compare(1 + part, mark, kSaveTempMark) != 0) return false;
    for (std::size_t i = name.size() - kRandomLetters; i < name.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    }
    return true;
}

int removeStaleSaveTemps(int folderFd) {
    const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return 0;
    DIR* dir = ::fdopendir(listFd);
    if (dir == nullptr) {
        ::close(listFd);
        return 0;
    }
    const time_t now = std::time(nullptr);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isSaveTempName(entry->d_name)) continue;
        struct stat st;
        if (::fstatat(listFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || now - st.st_mtime < kStaleSeconds) continue;
        if (::unlinkat(listFd, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}
