#include "fftwWisdom.h"

#include <fftw3.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "fftwLock.h"
#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofSaveFile.h"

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
    auto lock = fftwPlannerLock();
    fftwf_export_wisdom(appendChar, &text);
    return text;
}

void fftwLoadWisdom(const std::string& path) {
    if (path.empty()) {
        ofLogVerbose(kModule) << "no home folder: FFTW plans are measured afresh";
        return;
    }
    // A valid wisdom file is never written again, so this is where leftovers of a killed save go.
    ofRemoveSaveLeftovers(path, kModule);
    std::string text, error;
    std::uintmax_t size = 0;
    const ofReadResult result = ofReadFile(path, kFftwWisdomMaxBytes, text, size, error);
    if (result == ofReadResult::tooLarge) {
        // Not wisdom this program wrote: reading it would cost seconds and memory at every start.
        ofLogWarning(kModule) << "FFTW wisdom \"" << path << "\" is " << size << " bytes, more than the "
                              << kFftwWisdomMaxBytes << " a plan cache needs: not read; the plans are measured "
                              << "and the file is replaced with fresh wisdom";
        return;
    }
    if (result == ofReadResult::failed) {
        ofLogVerbose(kModule) << "no FFTW wisdom read (" << error << "): the plans are measured";
        return;
    }
    auto lock = fftwPlannerLock();
    if (!fftwf_import_wisdom_from_string(text.c_str())) {
        // FFTW takes a file whole or not at all, so a damaged one leaves the planner as it was.
        ofLogVerbose(kModule) << "FFTW wisdom in \"" << path << "\" is damaged or from another FFTW build: ignored";
    }
}

void fftwSaveWisdom(const std::string& path) {
    if (path.empty()) return;
    static std::mutex saving;
    std::lock_guard<std::mutex> inOrder(saving);
    std::string error;
    if (!ofSaveFile(path, fftwCurrentWisdom(), kModule, error)) {
        ofLogVerbose(kModule) << "FFTW wisdom not kept: " << error;
    }
}
