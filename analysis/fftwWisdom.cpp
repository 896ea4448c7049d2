#include "fftwWisdom.h"

#include <fftw3.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "ofAtomicFile.h"
#include "ofLog.h"

namespace {

const char* const kModule = "ofxFftw";

// The XDG base-directory rule: the variable counts only when it holds an absolute path.
std::string cacheFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') return "";
    return std::string(home) + "/.cache";
}

void appendChar(char c, void* text) { static_cast<std::string*>(text)->push_back(c); }

}  // namespace

std::string fftwWisdomPath() {
    const std::string folder = cacheFolder();
    return folder.empty() ? folder : folder + "/vellomar/fftwf-wisdom";
}

std::string fftwCurrentWisdom() {
    std::string text;
    fftwf_export_wisdom(appendChar, &text);
    return text;
}

std::string fftwLoadWisdom(const std::string& path) {
    if (path.empty()) {
        ofLogVerbose(kModule) << "no home folder: FFTW plans are measured afresh";
        return fftwCurrentWisdom();
    }
    std::string text, error;
    if (!ofReadFile(path, text, error)) {
        ofLogVerbose(kModule) << "no FFTW wisdom read (" << error << "): the plans are measured";
    } else if (!fftwf_import_wisdom_from_string(text.c_str())) {
        // FFTW takes a file whole or not at all, so a damaged one leaves the planner as it was.
        ofLogVerbose(kModule) << "FFTW wisdom in \"" << path << "\" is damaged or from another FFTW build: ignored";
    }
    return fftwCurrentWisdom();
}

void fftwSaveWisdom(const std::string& path, const std::string& loaded) {
    if (path.empty()) return;
    const std::string now = fftwCurrentWisdom();
    if (now == loaded) return;
    std::string error;
    if (!ofSaveFile(path, now, kModule, error)) {
        ofLogVerbose(kModule) << "FFTW wisdom not kept: " << error;
    }
}
