// FFTW's wisdom kept in the user's cache folder between runs: where it lives, that a first run keeps what
// the planner measured and a later one reads it back, that a damaged file never stops the FFT, and that
// an oversized one is not even read.
#include <gtest/gtest.h>
#include <fftw3.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fft_reference.h"
#include "fftwPlanner.h"
#include "fftwWisdom.h"
#include "log_capture.h"
#include "noise.h"
#include "ofFileUtils.h"
#include "ofxFft.h"
#include "scoped_env.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A private cache folder for the test, as XDG_CACHE_HOME.
class WisdomTest : public ::testing::Test {
protected:
    TempFolder folder;
    ScopedEnv cacheHome{"XDG_CACHE_HOME", folder.path("cache")};
    const std::string file = folder.path("cache/vellomar/fftwf-wisdom");

    std::string fileText() const {
        std::string text, error;
        ofReadFile(file, text, error);
        return text;
    }
    void writeFile(const std::string& text) const {
        fs::create_directories(fs::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
};

std::unique_ptr<ofxFft> makeFftw(int n) {
    return std::unique_ptr<ofxFft>(ofxFft::create(n, OF_FFT_WINDOW_RECTANGULAR, OF_FFT_FFTW));
}

// A cosine centred on bin 5 reads 0.5 there and nothing beside it: the FFT works.
void expectWorking(ofxFft& fft) {
    fft.setSignal(testCosine(fft.getSignalSize(), 5, 0.5, 0));
    EXPECT_NEAR(fft.getAmplitude()[5], 0.5f, 1e-5);
    EXPECT_NEAR(fft.getAmplitude()[6], 0.0f, 1e-5);
}

// Whether FFTW's planner, as it stands, can make the measured plan of this size and kind from its
// wisdom alone (FFTW_WISDOM_ONLY makes no plan otherwise). The planner may be measuring on another thread.
bool planKnown(int n, fftwf_r2r_kind kind) {
    auto lock = fftwPlannerLock();
    float* in = fftwf_alloc_real(size_t(n));
    float* out = fftwf_alloc_real(size_t(n));
    fftwf_plan plan = fftwf_plan_r2r_1d(n, in, out, kind, FFTW_DESTROY_INPUT | FFTW_WISDOM_ONLY);
    const bool known = plan != nullptr;
    if (plan) fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
    return known;
}

// Reads the file into a planner that starts empty and says whether it holds the plan of size n and this
// kind (the forward one unless said). Only while no ofxFftw is alive: it empties the planner's wisdom.
bool fileHoldsPlan(const std::string& file, int n, fftwf_r2r_kind kind = FFTW_R2HC) {
    fftwf_forget_wisdom();
    const bool read = fftwf_import_wisdom_from_filename(file.c_str()) != 0;
    const bool known = read && planKnown(n, kind);
    fftwf_forget_wisdom();
    return known;
}

}  // namespace

TEST(FftwWisdomPath, FollowsTheCacheFolderRules) {
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    const Case cases[] = {
        {std::string("/x/cache"), "/x/cache/vellomar/fftwf-wisdom"},
        {std::nullopt, "/home/u/.cache/vellomar/fftwf-wisdom"},
        {std::string(""), "/home/u/.cache/vellomar/fftwf-wisdom"},
        // A relative XDG_CACHE_HOME is not a place: the home folder's cache is used.
        {std::string("relative/cache"), "/home/u/.cache/vellomar/fftwf-wisdom"},
    };
    ScopedEnv home("HOME", std::string("/home/u"));
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_CACHE_HOME", c.xdg);
        EXPECT_EQ(fftwWisdomPath(), c.expected) << (c.xdg ? *c.xdg : "(unset)");
    }
}

TEST_F(WisdomTest, FirstRunKeepsWhatThePlannerMeasured) {
    ASSERT_FALSE(fs::exists(file));
    {
        auto fft = makeFftw(1024);
        expectWorking(*fft);
    }
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fileText().rfind("(fftw-3", 0), 0u) << fileText().substr(0, 80);
    EXPECT_TRUE(fileHoldsPlan(file, 1024));
    // Replaced whole: no temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(file).parent_path()), fs::directory_iterator()), 1);
}

// The inverse plan is made, measured and kept only once the inverse is used.
TEST_F(WisdomTest, TheInversePlanIsMeasuredOnlyWhenUsed) {
    {
        auto fft = makeFftw(1024);
        expectWorking(*fft);
    }
    EXPECT_FALSE(fileHoldsPlan(file, 1024, FFTW_HC2R));
    {
        auto fft = makeFftw(1024);
        const std::vector<float> x = whiteNoise(1024, 1.0f, 3);
        fft->setSignal(x);
        const std::vector<float> re(fft->getReal(), fft->getReal() + fft->getBinSize());
        const std::vector<float> im(fft->getImaginary(), fft->getImaginary() + fft->getBinSize());
        fft->setCartesian(re.data(), im.data());
        for (int i = 0; i < 1024; i++) ASSERT_NEAR(fft->getSignal()[i], x[i], 1e-5) << i;
    }
    EXPECT_TRUE(fileHoldsPlan(file, 1024, FFTW_HC2R));
    EXPECT_TRUE(fileHoldsPlan(file, 1024));
}

TEST_F(WisdomTest, LaterRunReadsTheKeptWisdomAndAddsToIt) {
    // Wisdom for a size the object never plans marks the file as the one that was read.
    {
        auto first = makeFftw(96);
    }
    const std::string only96 = fileText();
    ASSERT_TRUE(fileHoldsPlan(file, 96));

    {
        auto fft = makeFftw(128);
        EXPECT_TRUE(planKnown(96, FFTW_R2HC)) << "the kept wisdom was not read at set-up";
        expectWorking(*fft);
    }
    EXPECT_NE(fileText(), only96);
    EXPECT_TRUE(fileHoldsPlan(file, 96));
    EXPECT_TRUE(fileHoldsPlan(file, 128));
}

TEST_F(WisdomTest, WisdomThatCoversThePlansIsNotWrittenAgain) {
    {
        auto fft = makeFftw(512);
    }
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    {
        auto fft = makeFftw(512);
        expectWorking(*fft);
    }
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
}

// Whatever lies in the file, the FFT is set up and works, the program prints nothing at its usual log
// level, the verbose log says why nothing was read, and the file is then replaced with good wisdom.
TEST_F(WisdomTest, DamagedOrForeignFilesAreIgnored) {
    {
        auto fft = makeFftw(256);
    }
    const std::string good = fileText();
    ASSERT_FALSE(good.empty());
    // The same entries, each claiming its problem cannot be solved: FFTW plans around them by itself.
    std::string infeasible;
    {
        std::istringstream lines(good);
        for (std::string line; std::getline(lines, line);) {
            const auto name = line.find("(fftwf_");
            const auto hashes = line.find(" #x");
            if (name != std::string::npos && hashes != std::string::npos) {
                line = line.substr(0, name) + "(TIMEOUT 0" + line.substr(hashes);
            }
            infeasible += line + "\n";
        }
    }
    ASSERT_NE(infeasible, good);

    struct Case {
        const char* what;
        std::string text;
        bool rejected = true;  // FFTW refuses the file as a whole
    };
    const Case cases[] = {
        {"empty", ""},
        {"not wisdom", "settings, not wisdom\n"},
        {"cut short", good.substr(0, good.size() / 2)},
        {"binary", std::string("\0\xff\x01(fftw", 8)},
        {"another FFTW", "(fftw-2.0 fftwf_wisdom #x1 #x2 #x3 #x4\n)\n"},
        {"every plan infeasible", infeasible, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.text);
        {
            LogCapture quiet;
            auto fft = makeFftw(256);
            expectWorking(*fft);
            EXPECT_EQ(quiet.all(), "");
        }
        if (c.rejected) {
            EXPECT_TRUE(fileHoldsPlan(file, 256)) << "the file was not repaired";
        }

        writeFile(c.text);
        LogLevelGuard level;
        ofSetLogLevel(OF_LOG_VERBOSE);
        LogCapture verbose;
        auto fft = makeFftw(256);
        expectWorking(*fft);
        if (c.rejected) {
            EXPECT_NE(verbose.stdoutText().find("[verbose] ofxFftw: "), std::string::npos) << verbose.all();
        }
    }
}

// A file too large to be a plan cache is not read (a 100 MB one cost seconds and hundreds of megabytes at
// every start) and is replaced with fresh wisdom; one within the bound is read as usual. Both are well
// formed: the first run's wisdom for 96 points, its entries repeated to the size wanted.
TEST_F(WisdomTest, OversizedFileIsNotReadAndIsReplaced) {
    {
        auto first = makeFftw(96);
    }
    const std::string wisdom = fileText();
    const auto firstEntry = wisdom.find('\n') + 1;
    const auto closing = wisdom.rfind(')');
    ASSERT_LT(firstEntry, closing);
    const std::string head = wisdom.substr(0, firstEntry), entries = wisdom.substr(firstEntry, closing - firstEntry);
    const auto wellFormed = [&](std::size_t size) {
        std::string text = head;
        while (text.size() + entries.size() + 2 <= size) text += entries;
        return text + ")\n";
    };

    struct Case {
        const char* what;
        std::size_t size;
        bool read;
    };
    const Case cases[] = {
        {"within the bound", kFftwWisdomMaxBytes, true},
        {"beyond the bound", kFftwWisdomMaxBytes + 1 + 2 * entries.size(), false},
        {"far beyond", 8 * kFftwWisdomMaxBytes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string big = wellFormed(c.size);
        ASSERT_EQ(big.size() > kFftwWisdomMaxBytes, !c.read) << big.size();
        writeFile(big);
        ASSERT_TRUE(fileHoldsPlan(file, 96));
        {
            LogCapture log;
            auto fft = makeFftw(128);
            EXPECT_EQ(planKnown(96, FFTW_R2HC), c.read);
            expectWorking(*fft);
            const std::string said = "[warning] ofxFftw: FFTW wisdom \"" + file + "\" is " +
                                     std::to_string(big.size()) + " bytes";
            EXPECT_EQ(log.all().find(said) != std::string::npos, !c.read) << log.all();
        }
        // Either way the file is then rewritten with the planner's wisdom, each plan once: what was read
        // and what was measured now.
        EXPECT_TRUE(fileHoldsPlan(file, 128));
        EXPECT_EQ(fileHoldsPlan(file, 96), c.read);
        EXPECT_LT(fs::file_size(file), 64u * 1024);
    }
}

// A save killed part-way leaves its temporary file beside the wisdom, and wisdom that covers the plans is
// never written again: reading it at start removes such leftovers once they are old, with a notice, and
// keeps a fresh one (a save may be writing it) and people's own files.
TEST_F(WisdomTest, ReadingTheWisdomRemovesWhatAKilledSaveLeftBesideIt) {
    {
        auto fft = makeFftw(512);
    }
    const fs::path folder = fs::path(file).parent_path();
    const time_t dayAgo = std::time(nullptr) - 24 * 3600;
    const timespec old[2] = {{dayAgo, 0}, {dayAgo, 0}};
    const std::string leftover = ".fftwf-wisdom.vellomar-save-Ab12Cd", fresh = ".fftwf-wisdom.vellomar-save-Ef34Gh";
    for (const std::string& name : {leftover, fresh, std::string(".saving-notes1")}) {
        std::ofstream((folder / name).string()) << "(fftw-3.3.10 fftwf_wisdom\n";
        if (name != fresh) {
            ASSERT_EQ(::utimensat(AT_FDCWD, (folder / name).c_str(), old, 0), 0);
        }
    }
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    {
        LogCapture log;
        auto fft = makeFftw(512);
        expectWorking(*fft);
        EXPECT_EQ(log.all(), "[notice ] ofxFftw: removed 1 hidden temporary file left by an interrupted save in \"" +
                                 folder.string() + "\"\n");
    }
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the wisdom was written again";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{fresh, ".saving-notes1", "fftwf-wisdom"}));
}

TEST_F(WisdomTest, NoFileOrNoPlaceForOneStillWorks) {
    LogLevelGuard level;
    ofSetLogLevel(OF_LOG_VERBOSE);
    {
        // Missing: said at verbose level, then written.
        LogCapture verbose;
        auto fft = makeFftw(64);
        expectWorking(*fft);
        EXPECT_NE(verbose.stdoutText().find("no FFTW wisdom read"), std::string::npos) << verbose.all();
    }
    EXPECT_TRUE(fileHoldsPlan(file, 64));

    // A folder where the file belongs can be neither read nor replaced.
    fs::remove(file);
    fs::create_directories(file);
    {
        LogCapture verbose;
        auto fft = makeFftw(64);
        expectWorking(*fft);
        EXPECT_EQ(verbose.stderrText(), "");
    }
    EXPECT_TRUE(fs::is_directory(file));
}
