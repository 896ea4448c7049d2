// FFTW's wisdom kept in the user's cache folder between runs: where it lives, that a first run keeps what
// the planner measured and a later one reads it back, and that a damaged file never stops the FFT.
#include <gtest/gtest.h>
#include <fftw3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "fft_reference.h"
#include "fftwWisdom.h"
#include "log_capture.h"
#include "ofAtomicFile.h"
#include "ofxFft.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable (or removes it) for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name(name) {
        if (const char* old = std::getenv(name)) saved = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (saved) setenv(name, saved->c_str(), 1);
        else unsetenv(name);
    }

private:
    const char* name;
    std::optional<std::string> saved;
};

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
// wisdom alone (FFTW_WISDOM_ONLY makes no plan otherwise).
bool planKnown(int n, fftwf_r2r_kind kind) {
    float* in = fftwf_alloc_real(size_t(n));
    float* out = fftwf_alloc_real(size_t(n));
    fftwf_plan plan = fftwf_plan_r2r_1d(n, in, out, kind, FFTW_DESTROY_INPUT | FFTW_WISDOM_ONLY);
    const bool known = plan != nullptr;
    if (plan) fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
    return known;
}

// Reads the file into a planner that starts empty and says whether it holds both plans of size n.
bool fileHoldsPlans(const std::string& file, int n) {
    fftwf_forget_wisdom();
    const bool read = fftwf_import_wisdom_from_filename(file.c_str()) != 0;
    const bool both = read && planKnown(n, FFTW_R2HC) && planKnown(n, FFTW_HC2R);
    fftwf_forget_wisdom();
    return both;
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
    EXPECT_TRUE(fileHoldsPlans(file, 1024));
    // Replaced whole: no temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(file).parent_path()), fs::directory_iterator()), 1);
}

TEST_F(WisdomTest, LaterRunReadsTheKeptWisdomAndAddsToIt) {
    // Wisdom for a size the object never plans marks the file as the one that was read.
    {
        auto first = makeFftw(96);
    }
    const std::string only96 = fileText();
    ASSERT_TRUE(fileHoldsPlans(file, 96));

    {
        auto fft = makeFftw(128);
        EXPECT_TRUE(planKnown(96, FFTW_R2HC)) << "the kept wisdom was not read at set-up";
        expectWorking(*fft);
    }
    EXPECT_NE(fileText(), only96);
    EXPECT_TRUE(fileHoldsPlans(file, 96));
    EXPECT_TRUE(fileHoldsPlans(file, 128));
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
            EXPECT_TRUE(fileHoldsPlans(file, 256)) << "the file was not repaired";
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
    EXPECT_TRUE(fileHoldsPlans(file, 64));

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
