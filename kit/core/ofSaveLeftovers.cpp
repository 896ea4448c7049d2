#include "ofSaveLeftovers.h"

#include <cctype>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A save writes its temporary file at least every buffer-full, so one untouched for this long belongs to
// no save that is still running.
constexpr time_t kStaleSeconds = 15 * 60;

bool isSaveTempName(const char* name) {
    const char* pattern = kSaveTempPattern;
    if (std::strlen(name) != std::strlen(pattern)) return false;
    for (; *pattern != '\0'; ++pattern, ++name) {
        if (*pattern == 'X' ? !std::isalnum(static_cast<unsigned char>(*name)) : *name != *pattern) return false;
    }
    return true;
}

}  // namespace

int removeStaleSaveTemps(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return 0;
    const int fd = ::dirfd(dir);
    const time_t now = std::time(nullptr);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isSaveTempName(entry->d_name)) continue;
        struct stat st;
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || now - st.st_mtime < kStaleSeconds) continue;
        if (::unlinkat(fd, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}
