// The panel's font lookup: the data folder first, then the installed fonts; a font that can't be found or
// read gives one error line and a readable fallback. fontconfig's own command-line tools are the reference
// for what is installed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "log_capture.h"
#include "ofFileUtils.h"
#include "ofxGuiFontLookup.h"
#include "ofxGuiFont_freetype.h"
#include "process.h"
#include "temp_folder.h"

// fontconfig 2.14 loses a few bytes while it parses its configuration files, once per process: not ours
// to mend, so the leak checker of sanitizer builds is told to let it pass.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// What a fontconfig tool prints on its standard output.
std::string fontconfigSays(const std::vector<std::string>& argv) {
    ProcessOptions stdoutOnly;
    stdoutOnly.output = ProcessOptions::Output::CaptureStdout;
    return runProcess(argv, stdoutOnly).output;
}

// Splits on newlines and drops empty lines, so a trailing newline adds no entry and output with no
// text gives an empty vector; the tests count error lines with it.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) result.push_back(line);
    }
    return result;
}

// The installed font file fc-list reports with this file name, or with this exact full name.
std::string fcListFileNamed(const std::string& fileName) {
    // Only the last path component is compared, with exact case. The first match in fc-list's
    // order wins, and an empty string means no match.
    for (const auto& file : lines(fontconfigSays({"fc-list", "--format", "%{file}\\n"}))) {
        if (std::filesystem::path(file).filename() == fileName) return file;
    }
    return "";
}
std::string fcListFileWithFullName(const std::string& fullName) {
    // Each line reads "file|names". The names field may hold several full names separated by
    // commas, and each one is compared exactly.
    for (const auto& line : lines(fontconfigSays({"fc-list", "--format", "%{file}|%{fullname}\\n"}))) {
        const auto bar = line.find('|');
        std::istringstream names(line.substr(bar + 1));
        for (std::string name; std::getline(names, name, ',');) {
            if (name == fullName) return line.substr(0, bar);
        }
    }
    return "";
}

const std::string kCantarellRegular = "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf";
const std::string kCantarellBold = "/usr/share/fonts/opentype/cantarell/Cantarell-Bold.otf";

// A private data folder for each test.
class GuiFont : public ::testing::Test {
protected:
    // Each test gets its own empty data root, so a file copied in by one test cannot be found by
    // another. TearDown points the root back at the executable's data folder.
    void SetUp() override { ofSetDataPathRoot(data.root.string()); }
    void TearDown() override { ofSetDataPathRoot(ofFilePath::getCurrentExeDir() + "data/"); }
    void copyIntoData(const std::string& from, const std::string& name) {
        // With the default options, copy_file fails if the target already exists, so each name is
        // copied in only once per test.
        std::filesystem::copy_file(from, data.path(name));
    }
    TempFolder data;
};

}  // namespace

TEST_F(GuiFont, LooksInTheDataFolderThenAmongInstalledFonts) {
    ASSERT_TRUE(std::filesystem::exists(kCantarellRegular)) << "fonts-cantarell is needed";
    copyIntoData(kCantarellRegular, "My Panel Font.otf");
    // Bold's bytes are stored under an installed font's file name. The expected path is the
    // data-folder copy, so the test fails if installed fonts are searched first.
    copyIntoData(kCantarellBold, "DejaVuSans.ttf");  // a data-folder file with an installed font's name

    struct Case {
        const char* what;
        std::string name;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"in the data folder", "My Panel Font.otf", data.path("My Panel Font.otf")},
        {"the data folder before the installed fonts", "DejaVuSans.ttf", data.path("DejaVuSans.ttf")},
        {"installed, by file name", "Cantarell-Light.otf", fcListFileNamed("Cantarell-Light.otf")},
        {"installed, by file name in another case", "cantarell-light.OTF", fcListFileNamed("Cantarell-Light.otf")},
        {"installed, by full name", "DejaVu Sans Mono.ttf", fcListFileWithFullName("DejaVu Sans Mono")},
        {"an absolute path", kCantarellBold, kCantarellBold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty reference stops the test here, so a font missing from this machine is not
        // reported as a lookup mismatch.
        ASSERT_FALSE(c.expected.empty()) << "the reference found no such font";
        const ofxGuiFontLookup found = ofxGuiFindFont(c.name);
        EXPECT_EQ(found.path, c.expected);
        EXPECT_EQ(found.problem, "");
    }
}

TEST_F(GuiFont, AFontThatCannotBeUsedGivesOneErrorAndAReadableFallback) {
    writeBytes(data.path("broken.ttf"), "not a font at all\n");
    // The format has no trailing newline, so the output is the bare path and compares directly
    // with the settings' path.
    const std::string expectedFallback = fontconfigSays({"fc-match", "--format", "%{file}", "sans-serif:scalable=true"});
    ASSERT_FALSE(expectedFallback.empty());

    struct Case {
        const char* what;
        std::string name;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"installed nowhere", "Avenir Light.otf", "not found in the data folder"},
        {"not a font", "broken.ttf", "is not a font file that can be read"},
        {"no name", "", "no font name given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The generation is read before each call: even a failed set must raise it by exactly one.
        const unsigned long before = ofxGuiGetFontSettings().generation;
        LogCapture log;
        ofxGuiSetFont(c.name, 10, true, false, 0);
        const std::vector<std::string> errors = lines(log.stderrText());
        // The message on failure prints the whole stderr, so extra lines show up.
        ASSERT_EQ(errors.size(), 1u) << log.stderrText();
        // rfind with position 0 is a starts-with check on the error line.
        EXPECT_EQ(errors[0].rfind("[error  ] ofxGui: couldn't load font \"" + c.name + "\": ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("using " + expectedFallback + " instead"), std::string::npos) << errors[0];
        EXPECT_EQ(log.stdoutText(), "");

        const ofxGuiFontSettings& now = ofxGuiGetFontSettings();
        EXPECT_EQ(now.path, expectedFallback);
        // The fallback itself must pass the same usability check a named font faces.
        EXPECT_TRUE(ofxGuiIsUsableFont(now.path));
        EXPECT_EQ(now.generation, before + 1);
    }
}

TEST_F(GuiFont, SizeIsInPointsAtTheGivenDpi) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float size;
        int dpi;
        float pixels;
        bool error;
    };
    // The expected pixels are points × dpi / 72, and dpi 0 means 96. For example, 10 pt at 0 dpi
    // gives 10×96/72 ≈ 13.333, and 12 pt at 144 dpi gives 24.
    const std::vector<Case> cases = {
        {10, 0, 10 * 96 / 72.0f, false},  // the screen's usual 96 dpi
        {10, 72, 10, false},
        {12, 144, 24, false},
        {0, 0, 10 * 96 / 72.0f, true},  // not a size: 10 points
        {-3, 0, 10 * 96 / 72.0f, true},
        {nan, 0, 10 * 96 / 72.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " pt at " + std::to_string(c.dpi) + " dpi");
        LogCapture log;
        ofxGuiSetFont("Cantarell-Regular.otf", c.size, false, true, c.dpi);
        const ofxGuiFontSettings& now = ofxGuiGetFontSettings();
        EXPECT_NEAR(now.pixelSize, c.pixels, 1e-4);
        // This test's data folder is empty, so the name must resolve to the installed file that
        // fc-list reports.
        EXPECT_EQ(now.path, fcListFileNamed("Cantarell-Regular.otf"));
        EXPECT_FALSE(now.antialiased);
        EXPECT_TRUE(now.fullCharacterSet);
        // A valid size logs nothing, and an invalid one logs exactly one line.
        EXPECT_EQ(lines(log.stderrText()).size(), c.error ? 1u : 0u) << log.stderrText();
    }
}
