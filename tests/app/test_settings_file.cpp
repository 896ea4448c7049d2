// The settings file as the panel writes and reads it: layout, round trips, hand-edited files and
// every failure the file can meet.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "file_size_limit.h"
#include "log_capture.h"
#include "ofFileUtils.h"
#include "ofXml.h"
#include "ofxGuiSettings.h"
#include "settings_default_file.h"
#include "soundmesh_parameters.h"
#include "temp_folder.h"
#include "xmllint.h"

namespace fs = std::filesystem;

namespace {

// The error line of a file that could not be read as XML, with the reason on it.
std::string domError(const std::string& reason) {
    // The error line is compared whole against captured stderr in many tests, so its exact spacing
    // ("[error  ]"), the module name and the trailing newline all have to match what the loader
    // prints.
    return "[error  ] ofXml: loadFromBuffer(): DOM ERROR: " + reason + "\n";
}
// A file that does not exist is reported through the same DOM error line, with the quoted path as
// the reason; a save into a new place logs it too, because a save reads the file first.
std::string noFile(const std::string& path) { return domError("no file \"" + path + "\""); }
// Goes to stdout whenever a file is refused or missing, alongside the stderr error line, so tests
// check both streams separately.
const std::string kEmptyDocument = "[warning] ofXml: setTo(): empty document\n";

// Logged on stdout when a group the panel looks for is absent; the load still returns true, and
// only the values in that group and below it are left alone.
std::string invalidPath(const std::string& name) {
    return "[warning] ofXml: setCurrentElement(): passed invalid path \"" + name + "\"\n";
}

// Every parameter away from its default (some outside their ranges, as a file may hold them).
void setAllChanged(SoundMeshParameters& m) {
    // Each value differs from its default so that expectAllChanged can tell a restored value from
    // an untouched one; selectType 8, maxVolume 1000, a negative thickness and loudColor all zero
    // lie outside ranges or at extremes, which shows neither save nor load clamps.
    m.drawBars.set(false);
    m.showDebug.set(false);
    m.showWireframe.set(true);
    m.pauseMesh.set(true);
    m.selectType.set(8);
    m.typeName.set("Staff");
    m.normalizeOverHistory.set(true);
    m.maxVolume.set(1000);
    m.numFftBins.set(64);
    m.fftPercentage.set(0.37f);
    m.exponentCurve.set(2.25f);
    m.normVolHistoryLength.set(77);
    m.sampleFrameSkip.set(5);
    m.autoResetMesh.set(true);
    m.timePointSpacing.set(3);
    m.meshSpacingWidth.set(250);
    m.spikeScaleFactor.set(-2.5f);
    m.maxMeshLength.set(12345);
    m.thickness.set(-60);
    m.spinRadius.set(1234.5f);
    m.spinSpeed.set(-7.75f);
    m.maxSpikeSize.set(99);
    m.radToSpike.set(0.0625f);
    m.scaleMesh.set(0.35f);
    m.meshX.set(-1280);
    m.meshY.set(799);
    m.meshZ.set(4000);
    m.peakColor.set(ofColor(1, 2, 3, 4));
    m.quietColor.set(ofColor(10, 20, 30, 40));
    m.loudColor.set(ofColor(0, 0, 0, 0));
    m.bottomColor.set(ofColor(200, 100, 50, 25));
}

// Field-for-field mirror of setAllChanged; floats are compared with EXPECT_EQ, so a save must
// write enough digits that reading them back gives the identical float.
void expectAllChanged(const SoundMeshParameters& m) {
    EXPECT_FALSE(m.drawBars.get());
    EXPECT_FALSE(m.showDebug.get());
    EXPECT_TRUE(m.showWireframe.get());
    EXPECT_TRUE(m.pauseMesh.get());
    EXPECT_EQ(m.selectType.get(), 8);
    EXPECT_EQ(m.typeName.get(), "Staff");
    EXPECT_TRUE(m.normalizeOverHistory.get());
    EXPECT_EQ(m.maxVolume.get(), 1000);
    EXPECT_EQ(m.numFftBins.get(), 64);
    EXPECT_EQ(m.fftPercentage.get(), 0.37f);
    EXPECT_EQ(m.exponentCurve.get(), 2.25f);
    EXPECT_EQ(m.normVolHistoryLength.get(), 77);
    EXPECT_EQ(m.sampleFrameSkip.get(), 5);
    EXPECT_TRUE(m.autoResetMesh.get());
    EXPECT_EQ(m.timePointSpacing.get(), 3);
    EXPECT_EQ(m.meshSpacingWidth.get(), 250);
    EXPECT_EQ(m.spikeScaleFactor.get(), -2.5f);
    EXPECT_EQ(m.maxMeshLength.get(), 12345);
    EXPECT_EQ(m.thickness.get(), -60);
    EXPECT_EQ(m.spinRadius.get(), 1234.5f);
    EXPECT_EQ(m.spinSpeed.get(), -7.75f);
    EXPECT_EQ(m.maxSpikeSize.get(), 99);
    EXPECT_EQ(m.radToSpike.get(), 0.0625f);
    EXPECT_EQ(m.scaleMesh.get(), 0.35f);
    EXPECT_EQ(m.meshX.get(), -1280);
    EXPECT_EQ(m.meshY.get(), 799);
    EXPECT_EQ(m.meshZ.get(), 4000);
    EXPECT_EQ(m.peakColor.get(), ofColor(1, 2, 3, 4));
    EXPECT_EQ(m.quietColor.get(), ofColor(10, 20, 30, 40));
    EXPECT_EQ(m.loudColor.get(), ofColor(0, 0, 0, 0));
    EXPECT_EQ(m.bottomColor.get(), ofColor(200, 100, 50, 25));
}

// The error of a file refused by its size.
std::string tooLarge(const std::string& path, std::uintmax_t size) {
    // The exact stderr line for a file refused by its size, built from the path, the file's real
    // size (2147483648 for the 2 GiB sparse case) and ofXml::kMaxFileBytes.
    return "[error  ] ofXml: load(): \"" + path + "\" is " + std::to_string(size) + " bytes, more than the " +
           std::to_string(ofXml::kMaxFileBytes) + " bytes a settings file may hold: not read; a save replaces it "
           "with the panel's values\n";
}

// The text with a comment after its root that brings it to exactly `bytes`.
std::string paddedTo(const std::string& text, std::size_t bytes) {
    // The padding's fixed cost: "<!--", "-->" and CR LF, 9 bytes. For a 1000-byte text padded to
    // 1100 the comment holds 1100 - 1000 - 9 = 91 x's, and 1000 + 4 + 91 + 3 + 2 = 1100.
    const std::size_t frame = std::string("<!---->\r\n").size();
    // Text that is already too long comes back unchanged; callers assert on the resulting size,
    // which then fails instead of producing a file of the wrong length.
    if (text.size() + frame > bytes) return text;  // the caller's size check fails
    // The comment follows the root element, where XML allows comments, so it changes the file's
    // size without changing any value the panel reads.
    return text + "<!--" + std::string(bytes - text.size() - frame, 'x') + "-->\r\n";
}

// Bytes this process has taken in through read calls so far (the kernel's count).
std::uintmax_t bytesReadSoFar() {
    // Linux's per-process I/O counters; rchar counts bytes delivered by read calls, whether or not
    // they came from the page cache, so it measures how much of a file a load actually consumed.
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uintmax_t value = 0;
    // Reads whitespace-separated key and value pairs until rchar is found; a missing file or line
    // yields 0, which would make the measured amount 0 for both readings around a load.
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    return 0;
}

// The parameters as the document a save would write from them.
std::string asFile(const PanelParameters& p) {
    // Serializes the panel into a fresh document without touching any file, so a test can compare
    // every parameter with kDefaultFile in one string comparison.
    ofXml xml;
    xml.serialize(p.panel);
    return xml.toString();
}

// Each test gets its own temporary folder, a data folder inside it and default parameters; the
// settings file itself does not exist until a test writes or saves it.
class SettingsFile : public ::testing::Test {
protected:
    TempFolder temp;
    // Relies on temp being declared before file: members initialise in declaration order, so
    // moving file above temp would call path on an unconstructed folder.
    std::string file = temp.path("data/settings.xml");
    PanelParameters params;

    void SetUp() override { fs::create_directories(temp.root / "data"); }

    // The capture swallows the no-file error a first save logs; an ASSERT inside a helper only
    // returns from the helper, so the calling test carries on after a failed save.
    void saveQuietly() {
        LogCapture cap;
        ASSERT_TRUE(ofxGuiSaveToFile(params.panel, file));
    }
};

}  // namespace

// The save creates both missing folders, logs the read step's no-file error, and still returns
// true with the default bytes written.
TEST_F(SettingsFile, FreshSaveCreatesTheFolderAndWritesTheDefaultFile) {
    const std::string inNewFolder = temp.path("fresh/data/settings.xml");
    LogCapture cap;
    ASSERT_TRUE(ofxGuiSaveToFile(params.panel, inNewFolder));
    EXPECT_EQ(cap.stderrText(), noFile(inNewFolder));  // the read step found no file
    EXPECT_EQ(cap.stdoutText(), "");
    EXPECT_EQ(readBytes(inNewFolder), kDefaultFile);
    EXPECT_TRUE(xmllintAccepts(inNewFolder));
}

// A second save over its own output must be byte-identical and, at verbose level, must log no
// "creating" line, meaning every element was found in place rather than added.
TEST_F(SettingsFile, SavingAgainWritesTheSameBytesAndAddsNothing) {
    saveQuietly();
    LogLevelGuard level;
    ofSetLogLevel(OF_LOG_VERBOSE);
    LogCapture cap;
    ASSERT_TRUE(ofxGuiSaveToFile(params.panel, file));
    EXPECT_EQ(readBytes(file), kDefaultFile);
    EXPECT_EQ(cap.stderrText(), "");
    EXPECT_EQ(cap.stdoutText().find("creating"), std::string::npos) << cap.stdoutText();
    EXPECT_TRUE(xmllintAccepts(file));
}

// Checks the start and the end of the verbose trace, not all of it; element names appear in their
// escaped form, with spaces turned into underscores, as the Norm._Vol._History_Length line shows.
TEST_F(SettingsFile, SaveLogsEachStepAtVerboseLevel) {
    LogLevelGuard level;
    ofSetLogLevel(OF_LOG_VERBOSE);
    LogCapture cap;
    ofxGuiSaveToFile(params.panel, file);
    const std::string out = cap.stdoutText();
    // The two outer groups are created and entered before the first leaf; Draw_Bars is the first
    // value written, at its default of 1.
    const std::string opening =
        "[verbose] ofXml: creating group Parameters\n"
        "[verbose] ofXml: group Parameters\n"
        "[verbose] ofXml: creating group group\n"
        "[verbose] ofXml: group group\n"
        "[verbose] ofXml: creating tag Draw_Bars\n"
        "[verbose] ofXml: setting tag Draw_Bars: 1\n";
    // Bottom_Color is the last leaf, and the groups close innermost first: Color_Controls, then
    // group, then Parameters.
    const std::string closing =
        "[verbose] ofXml: creating tag Bottom_Color\n"
        "[verbose] ofXml: setting tag Bottom_Color: 244, 244, 244, 255\n"
        "[verbose] ofXml: end group Color_Controls\n"
        "[verbose] ofXml: end group group\n"
        "[verbose] ofXml: end group Parameters\n";
    EXPECT_NE(out.find(opening), std::string::npos) << out;
    ASSERT_GE(out.size(), closing.size());
    EXPECT_EQ(out.substr(out.size() - closing.size()), closing);
    EXPECT_NE(out.find("[verbose] ofXml: setting tag Norm._Vol._History_Length: 600\n"), std::string::npos);
}

TEST_F(SettingsFile, SaveThenLoadRestoresEveryValue) {
    setAllChanged(params.mesh);
    saveQuietly();
    EXPECT_TRUE(xmllintAccepts(file));

    PanelParameters loaded;
    int notified = 0;
    // The listener is held in a variable because it is removed when the returned object is
    // destroyed; a count of one shows the load sets peakColor once, through the parameter.
    auto listener = loaded.mesh.peakColor.newListener([&](const ofColor&) { ++notified; });
    LogCapture cap;
    EXPECT_TRUE(ofxGuiLoadFromFile(loaded.panel, file));
    EXPECT_EQ(cap.all(), "");
    expectAllChanged(loaded.mesh);
    EXPECT_EQ(notified, 1);  // set through the parameter, so the panel's control follows
}

// All five XML special characters in a text are written as entities, including &quot; and &apos;,
// and decode back to the original text on load.
TEST_F(SettingsFile, TextsAreEscapedAndEmptyTextIsAnEmptyElement) {
    params.mesh.typeName.set("a&b <c> \"d\" 'e'");
    saveQuietly();
    const std::string bytes = readBytes(file);
    EXPECT_NE(bytes.find("\t\t\t<Type>a&amp;b &lt;c&gt; &quot;d&quot; &apos;e&apos;</Type>\r\n"), std::string::npos);
    EXPECT_TRUE(xmllintAccepts(file));
    PanelParameters loaded;
    ofxGuiLoadFromFile(loaded.panel, file);
    EXPECT_EQ(loaded.mesh.typeName.get(), "a&b <c> \"d\" 'e'");

    // From a fresh file, an empty text is one empty-element tag; it loads back as the empty text.
    fs::remove(file);
    params.mesh.typeName.set("");
    saveQuietly();
    EXPECT_EQ(readBytes(file), replaceAll(kDefaultFile, "<Type>Disc</Type>", "<Type/>"));
    EXPECT_TRUE(xmllintAccepts(file));
    loaded.mesh.typeName.set("something");
    ofxGuiLoadFromFile(loaded.panel, file);
    EXPECT_EQ(loaded.mesh.typeName.get(), "");
}

// The three line-end styles must all load the same values, and each save rewrites the file with CR
// LF, which is why every variant's result is compared with changed.
TEST_F(SettingsFile, LineEndsOfEveryKindReadAlikeAndAreWrittenAsCrLf) {
    const std::string changed = replaceAll(kDefaultFile, "<Max_Volume>80<", "<Max_Volume>123<");
    const std::vector<std::pair<const char*, std::string>> variants = {
        {"CR LF", changed},
        {"LF", replaceAll(changed, "\r\n", "\n")},
        {"CR CR LF", replaceAll(changed, "\r\n", "\r\r\n")},
    };
    // The capture is opened after the file is written, so it holds only what the load and the save
    // log, which must be nothing.
    for (const auto& v : variants) {
        SCOPED_TRACE(v.first);
        writeBytes(file, v.second);
        PanelParameters loaded;
        LogCapture cap;
        EXPECT_TRUE(ofxGuiLoadFromFile(loaded.panel, file));
        EXPECT_EQ(loaded.mesh.maxVolume.get(), 123);
        EXPECT_EQ(loaded.mesh.bottomColor.get(), ofColor(244, 244, 244, 255));
        EXPECT_TRUE(ofxGuiSaveToFile(loaded.panel, file));
        EXPECT_EQ(cap.all(), "");
        EXPECT_EQ(readBytes(file), changed);
        EXPECT_TRUE(xmllintAccepts(file));
    }
}

TEST_F(SettingsFile, HandEditedContentSurvivesSavesInPlace) {
    // An unknown element with an attribute and children, comments, a processing instruction, a CDATA
    // value and a leaf split over lines: all stay where they are, only the values change.
    const std::string edited = replaceAll(
        replaceAll(replaceAll(kDefaultFile, "\t\t<Sound_Params>\r\n",
                              "\t\t<!-- tuned for the living room -->\r\n"
                              "\t\t<Sound_Params>\r\n"
                              "\t\t\t<Mine kind=\"x &amp; y\">\r\n\t\t\t\t<Deep>keep</Deep>\r\n\t\t\t</Mine>\r\n"),
                   "<Type>Disc</Type>", "<Type><![CDATA[Disc]]></Type>"),
        "<Spin_Radius>700</Spin_Radius>", "<Spin_Radius>\r\n\t\t\t\t700\r\n\t\t\t</Spin_Radius>") +
        "<?note leave me?>\r\n";
    // The hand-edited file sits in place before the save, so the save works on it rather than on a
    // fresh document.
    writeBytes(file, edited);
    params.mesh.maxVolume.set(90);
    params.mesh.typeName.set("Spire");
    LogCapture cap;
    // Saved twice to show that a second save over an already edited file changes nothing more.
    ASSERT_TRUE(ofxGuiSaveToFile(params.panel, file));
    ASSERT_TRUE(ofxGuiSaveToFile(params.panel, file));
    EXPECT_EQ(cap.all(), "");
    // Only values change: the CDATA section keeps its form with the new text, while the leaf split
    // over lines has its whole text replaced, so it collapses onto one line.
    const std::string expected =
        replaceAll(replaceAll(replaceAll(edited, "<Max_Volume>80<", "<Max_Volume>90<"), "[CDATA[Disc]]",
                              "[CDATA[Spire]]"),
                   "<Spin_Radius>\r\n\t\t\t\t700\r\n\t\t\t</Spin_Radius>", "<Spin_Radius>700</Spin_Radius>");
    EXPECT_EQ(readBytes(file), expected);
    EXPECT_TRUE(xmllintAccepts(file));
}

TEST_F(SettingsFile, MissingLeafKeepsItsValueSilentlyAndIsAppendedAtTheEndOfItsGroup) {
    // Max_Volume is removed from the file and set to 321 in the panel, so an untouched value is
    // easy to tell from a read one.
    writeBytes(file, replaceAll(kDefaultFile, "\t\t\t<Max_Volume>80</Max_Volume>\r\n", ""));
    params.mesh.maxVolume.set(321);
    {
        LogCapture cap;
        EXPECT_TRUE(ofxGuiLoadFromFile(params.panel, file));
        EXPECT_EQ(cap.all(), "");
    }
    EXPECT_EQ(params.mesh.maxVolume.get(), 321);

    // The save that follows must add the missing element, since the panel holds a value the file
    // lacks.
    saveQuietly();
    // The new element goes last in its group; it follows the white space that stood before the end
    // tag, and the end tag gets a fresh line of its own.
    const std::string expected = replaceAll(
        replaceAll(kDefaultFile, "\t\t\t<Max_Volume>80</Max_Volume>\r\n", ""),
        "\t\t\t<Sample_frame_skip>2</Sample_frame_skip>\r\n\t\t</Sound_Params>",
        "\t\t\t<Sample_frame_skip>2</Sample_frame_skip>\r\n\t\t<Max_Volume>321</Max_Volume>\r\n\t\t</Sound_Params>");
    EXPECT_EQ(readBytes(file), expected);
    EXPECT_TRUE(xmllintAccepts(file));
    // And the next save keeps that layout.
    saveQuietly();
    EXPECT_EQ(readBytes(file), expected);
}

// In each case the log names the first path not found; values below it keep their defaults
// (maxVolume 80). Draw_Bars is read only where group exists: the first and third cases keep true,
// although the file says 0.
TEST_F(SettingsFile, MissingGroupsAreReportedAndTheRestIsStillRead) {
    struct Case {
        const char* what;
        std::string file;
        std::string log;
        int maxVolume;       // from Sound_Params
        bool drawBars;       // a switch directly in group, 0 in every file
    } cases[] = {
        {"no group element",
         "<Parameters>\r\n\t<Draw_Bars>0</Draw_Bars>\r\n\t<Sound_Params><Max_Volume>5</Max_Volume></Sound_Params>\r\n"
         "</Parameters>\r\n",
         invalidPath("group"), 80, true},
        {"no Sound_Params",
         replaceAll(replaceAll(kDefaultFile, "<Sound_Params>", "<Sound_Parameters>"), "</Sound_Params>",
                    "</Sound_Parameters>"),
         invalidPath("Sound_Params"), 80, false},
        {"another root name",
         replaceAll(replaceAll(kDefaultFile, "<Parameters>", "<Settings>"), "</Parameters>", "</Settings>"),
         invalidPath("Parameters"), 80, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every Draw_Bars value is made 0, so any Draw_Bars that was actually read shows up as
        // false; the first case's file already has 0.
        writeBytes(file, replaceAll(c.file, "<Draw_Bars>1<", "<Draw_Bars>0<"));
        PanelParameters loaded;
        LogCapture cap;
        EXPECT_TRUE(ofxGuiLoadFromFile(loaded.panel, file));
        EXPECT_EQ(cap.stdoutText(), c.log);
        EXPECT_EQ(cap.stderrText(), "");
        EXPECT_EQ(loaded.mesh.maxVolume.get(), c.maxVolume);
        EXPECT_EQ(loaded.mesh.drawBars.get(), c.drawBars);
    }
}

// Texts are converted from their leading number, with the rest ignored, and 0 when there is none;
// nothing is clamped to a slider's range, and nothing is logged.
TEST_F(SettingsFile, ValuesAreConvertedAsReadWithoutClamping) {
    struct Case {
        const char* element;
        const char* text;
    } cases[] = {
        {"Select_Type", "8"},            // beyond the slider: the Staff shape
        {"Max_Volume", "1000"},          // beyond the range
        {"Num_FFT_Bins", " 48 bins"},    // leading number, rest ignored
        {"Thickness", "lots"},           // no number: 0
        {"Spin_Radius", "12.5e2xyz"},
        {"Rad_To_Spike", ""},
        {"Show_Debug", "yes"},           // no number: false
        {"Pause_Mesh", "1"},
        {"Peak_Color", "10, 20, 30, 40"},
        {"Loud_Color", "300, -1, 7, 8"},
    };
    // Each case replaces the text between the named start tag and the next '<'; every element
    // named must exist in kDefaultFile for find to land on it.
    std::string text = kDefaultFile;
    for (const auto& c : cases) {
        const std::string open = std::string("<") + c.element + ">";
        const std::size_t from = text.find(open) + open.size();
        text.replace(from, text.find('<', from) - from, c.text);
    }
    writeBytes(file, text);
    LogCapture cap;
    ofxGuiLoadFromFile(params.panel, file);
    EXPECT_EQ(cap.all(), "");
    const SoundMeshParameters& m = params.mesh;
    EXPECT_EQ(m.selectType.get(), 8);
    EXPECT_EQ(m.maxVolume.get(), 1000);
    EXPECT_EQ(m.numFftBins.get(), 48);
    EXPECT_EQ(m.thickness.get(), 0);
    // "12.5e2xyz" reads its leading number in exponent form, 12.5 × 100 = 1250, and ignores "xyz".
    EXPECT_EQ(m.spinRadius.get(), 1250.0f);
    EXPECT_EQ(m.radToSpike.get(), 0.0f);
    EXPECT_FALSE(m.showDebug.get());
    EXPECT_TRUE(m.pauseMesh.get());
    EXPECT_EQ(m.peakColor.get(), ofColor(10, 20, 30, 40));
    // Components are stored as bytes without clamping: 300 becomes 300 - 256 = 44, and -1 becomes
    // 255.
    EXPECT_EQ(m.loudColor.get(), ofColor(44, 255, 7, 8));
}

// A name that differs from the escaped name only in its punctuation is not recognised; the load is
// silent and leaves the value at 444.
TEST_F(SettingsFile, ElementNamesMustMatchTheEscapedNamesExactly) {
    writeBytes(file, replaceAll(kDefaultFile, "<Norm._Vol._History_Length>600</Norm._Vol._History_Length>",
                                "<Norm__Vol__History_Length>5</Norm__Vol__History_Length>"));
    params.mesh.normVolHistoryLength.set(444);
    LogCapture cap;
    ofxGuiLoadFromFile(params.panel, file);
    EXPECT_EQ(cap.all(), "");
    EXPECT_EQ(params.mesh.normVolHistoryLength.get(), 444);
}

// Every broken file makes the load return false, logs one error with a line and column, and leaves
// all values alone, even where part of the file parsed before the error.
TEST_F(SettingsFile, NoFileOrABrokenOneLeavesEveryValueAlone) {
    struct Broken {
        const char* name;
        std::string text;
        std::string reason;  // what the error line says
    };
    const std::vector<Broken> broken = {
        {"missing", "", ""},  // not written at all: the error names the file
        {"empty", "", "line 1, column 1: Document is empty"},
        {"blank", " \r\n\t\r\n", "line 3, column 1: Start tag expected, '<' not found"},
        {"not XML", "Draw_Bars = 1\r\n", "line 1, column 1: Start tag expected, '<' not found"},
        {"truncated", kDefaultFile.substr(0, kDefaultFile.size() / 2),
          "line 23, column 18: Couldn't find end of Start Tag Mesh_Spacing_ line 23"},
        {"mismatched tags", replaceAll(kDefaultFile, "</Sound_Params>", "</Sound_Param>"),
          "line 19, column 17: Opening and ending tag mismatch: Sound_Params line 11 and Sound_Param"},
        {"two roots", kDefaultFile + "<Parameters/>\r\n",
          "line 46, column 1: Extra content at the end of the document"},
        {"text after the root", kDefaultFile + "junk\r\n",
          "line 46, column 1: Extra content at the end of the document"},
        {"unknown entity", replaceAll(kDefaultFile, "<Type>Disc", "<Type>&disc;"),
          "line 9, column 16: Entity 'disc' not defined"},
        {"bare ampersand", replaceAll(kDefaultFile, "<Type>Disc", "<Type>D&c"),
          "line 9, column 13: EntityRef: expecting ';'"},
        {"double dash in a comment", "<!-- a -- b -->\r\n" + kDefaultFile,
          "line 1, column 8: Double hyphen within comment: <!-- a"},
        {"control character", replaceAll(kDefaultFile, "<Type>Disc", "<Type>D\x01"),
          "line 9, column 11: PCDATA invalid Char value 1"},
        {"invalid UTF-8", replaceAll(kDefaultFile, "<Type>Disc", "<Type>D\xC3("),
          "line 9, column 11: Input is not proper UTF-8, indicate encoding ! Bytes: 0xC3 0x28 0x3C 0x2F"},
        {"NUL byte", replaceAll(kDefaultFile, "<Type>Disc", std::string("<Type>D\0c", 9)),
          "line 9, column 11: Char 0x0 out of allowed range"},
        {"attribute twice", replaceAll(kDefaultFile, "<group>", "<group a=\"1\" a=\"2\">"),
          "line 2, column 20: Attribute a redefined"},
        {"declaration not first", "\r\n<?xml version=\"1.0\"?>" + kDefaultFile,
          "line 2, column 6: XML declaration allowed only at the start of the document"},
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.name);
        // The missing case removes the file; the other cases overwrite it, so the order of the
        // cases does not matter.
        if (std::string(b.name) == "missing") fs::remove(file);
        else writeBytes(file, b.text);
        PanelParameters loaded;
        setAllChanged(loaded.mesh);
        LogCapture cap;
        EXPECT_FALSE(ofxGuiLoadFromFile(loaded.panel, file));
        // A missing file names its path in the error; all other cases name the parser's reason.
        EXPECT_EQ(cap.stderrText(), std::string(b.name) == "missing" ? noFile(file) : domError(b.reason));
        EXPECT_EQ(cap.stdoutText(), kEmptyDocument);
        expectAllChanged(loaded.mesh);
        if (std::string(b.name) != "missing") {
            // The reference parser also rejects each broken file, so the loader is not refusing
            // anything that is valid XML.
            EXPECT_FALSE(xmllintAccepts(file)) << "the reference parser disagrees";
        }
    }
}

// The read step fails and logs the mismatch, yet the save returns true and writes the default file
// in place of the broken one.
TEST_F(SettingsFile, SavingOverABrokenFileWritesAFreshOne) {
    writeBytes(file, "<Parameters><group><Max_Volume>5</group>");
    LogCapture cap;
    ASSERT_TRUE(ofxGuiSaveToFile(params.panel, file));
    EXPECT_EQ(cap.stderrText(),
              domError("line 1, column 41: Opening and ending tag mismatch: Max_Volume line 1 and group"));
    EXPECT_EQ(readBytes(file), kDefaultFile);
    EXPECT_TRUE(xmllintAccepts(file));
}

// A failed save is logged under the settings file's module with the file's name, and the file is kept
// (what a failed save does is the save rule's, tested with it).
TEST_F(SettingsFile, AFailedSaveIsLoggedAndKeepsTheFile) {
    saveQuietly();
    params.mesh.maxVolume.set(99);
    bool saved;
    std::string logged;
    {
        // The size limit makes the write stop part-way, after about 100 bytes.
        FileSizeLimit limit(100);  // the write fails part-way
        LogCapture cap;
        saved = ofxGuiSaveToFile(params.panel, file);
        logged = cap.all();
    }
    EXPECT_FALSE(saved);
    // The reason is the system's text for a write past the file size limit, logged with the file's
    // quoted name.
    EXPECT_EQ(logged, "[error  ] ofXml: save(): cannot write \"" + file + "\": File too large\n");
    // The file after the failed save holds the bytes of the earlier save, not a partial write.
    EXPECT_EQ(readBytes(file), kDefaultFile);
}

TEST_F(SettingsFile, RelativeNamesAreTakenInTheDataFolder) {
    const std::string oldRoot = ofGetDataPathRoot();
    // The data root does not exist yet; the save creates it.
    ofSetDataPathRoot(temp.path("appdata"));  // missing: the save makes it
    params.mesh.meshZ.set(-3);
    bool saved, loaded;
    PanelParameters back;
    {
        LogCapture cap;
        saved = ofxGuiSaveToFile(params.panel, "settings.xml");
        loaded = ofxGuiLoadFromFile(back.panel, "settings.xml");
    }
    // The old root is restored before any assertion, so a failing ASSERT cannot leave a changed
    // data path for later tests.
    ofSetDataPathRoot(oldRoot);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(readBytes(temp.path("appdata/settings.xml")), replaceAll(kDefaultFile, "<Mesh_Z>0<", "<Mesh_Z>-3<"));
    EXPECT_EQ(back.mesh.meshZ.get(), -3);
}

// A file over the size limit is refused by its size alone: nothing of it is read, the values stay, the
// file stays as it is, 'l' refuses it again, and only a save ('j') replaces it with the panel's values.
// A file exactly at the limit is read.
TEST_F(SettingsFile, AFileOverTheSizeLimitIsRefusedUnreadUntilASaveReplacesIt) {
    setAllChanged(params.mesh);
    saveQuietly();
    const std::string changed = readBytes(file);
    const std::size_t limit = ofXml::kMaxFileBytes;
    // A sparseSize of 0 means the bytes are written out; otherwise the file is made sparse at that
    // size, so a 2 GiB file costs little disk or time.
    const struct {
        const char* name;
        std::string bytes;            // the file's content, when written out
        std::uintmax_t sparseSize;    // else its size, a hole with a marker at the end
    } cases[] = {
        {"exactly at the limit", paddedTo(changed, limit), 0},
        {"a well-formed file one byte over", paddedTo(changed, limit + 1), 0},
        {"a sparse file of 2 GiB", "", std::uintmax_t(2) << 30},
    };
    const std::string marker = "<!-- end -->";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::uintmax_t size = c.bytes.size();
        if (c.sparseSize == 0) {
            writeBytes(file, c.bytes);
        } else {
            size = c.sparseSize;
            // O_TRUNC without O_CREAT needs the file to exist, which holds because the earlier
            // cases wrote it.
            const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            // ftruncate extends the file with a hole of zeros; the marker written into its last
            // bytes lets fileUnchanged check the file without reading 2 GiB.
            ASSERT_EQ(::ftruncate(fd, off_t(size)), 0);
            ASSERT_EQ(::pwrite(fd, marker.data(), marker.size(), off_t(size - marker.size())), ssize_t(marker.size()));
            ::close(fd);
        }
        ASSERT_EQ(fs::file_size(file), size);
        const bool over = size > limit;
        // For the sparse case only the size and the tail are compared; for the others, every byte.
        const auto fileUnchanged = [&] {
            if (c.sparseSize == 0) return readBytes(file) == c.bytes;
            std::ifstream in(file, std::ios::binary);
            std::string tail(marker.size(), '\0');
            in.seekg(std::streamoff(size - marker.size()));
            in.read(&tail[0], std::streamsize(tail.size()));
            return fs::file_size(file) == size && tail == marker;
        };

        // Loaded twice to show that a refused file stays refused and the refusal leaves no state
        // behind.
        for (const char* key : {"l", "l again"}) {
            SCOPED_TRACE(key);
            PanelParameters loaded;
            LogCapture cap;
            // The counter readings bracket the load alone: fewer than 4096 bytes taken means the
            // content was never read, and at least size bytes means the whole file was.
            const std::uintmax_t before = bytesReadSoFar();
            const bool read = ofxGuiLoadFromFile(loaded.panel, file);
            const std::uintmax_t taken = bytesReadSoFar() - before;
            EXPECT_EQ(read, !over);
            if (over) {
                EXPECT_LT(taken, 4096u) << "the file was read";
                EXPECT_EQ(cap.stderrText(), tooLarge(file, size));
                EXPECT_EQ(cap.stdoutText(), kEmptyDocument);
                // Every value stays at its default, compared in one go through the serialised
                // form.
                EXPECT_EQ(asFile(loaded), kDefaultFile);  // every value as it was
            } else {
                EXPECT_GE(taken, size);
                EXPECT_EQ(cap.all(), "");
                expectAllChanged(loaded.mesh);
            }
            EXPECT_TRUE(fileUnchanged());
        }
        // Only oversized files go on to the save step.
        if (!over) continue;

        // 'j': the read step refuses the file as 'l' does, then the panel's values replace it.
        PanelParameters panel;
        panel.mesh.maxVolume.set(99);
        LogCapture cap;
        EXPECT_TRUE(ofxGuiSaveToFile(panel.panel, file));
        // The save's read step logs the same refusal, then the panel's values replace the file,
        // and the new file loads back with 99.
        EXPECT_EQ(cap.all(), tooLarge(file, size));
        EXPECT_EQ(readBytes(file), replaceAll(kDefaultFile, "<Max_Volume>80<", "<Max_Volume>99<"));
        PanelParameters again;
        EXPECT_TRUE(ofxGuiLoadFromFile(again.panel, file));
        EXPECT_EQ(again.mesh.maxVolume.get(), 99);
    }
}

// Contents within the size limit that cost the reader most: each loads or is refused with one clear
// error, and the values are what the file holds, or untouched.
TEST_F(SettingsFile, ContentsThatCostTheReaderMostLoadOrAreRefusedClearly) {
    setAllChanged(params.mesh);
    saveQuietly();
    const std::string changed = readBytes(file);
    const std::size_t limit = ofXml::kMaxFileBytes;
    // Builds count attributes of the form prefix0="v", prefix1="v", and so on, each preceded by a
    // space, to put inside a start tag.
    const auto attributes = [](const std::string& prefix, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += " " + prefix + std::to_string(i) + "=\"v\"";
        return text;
    };
    // Puts extra attributes into group's start tag and content just after it, so the parser has to
    // get past them before reaching the values.
    const auto inGroup = [&changed](const std::string& tagEnd, const std::string& content) {
        return replaceAll(changed, "\t<group>\r\n", "\t<group" + tagEnd + ">" + content + "\r\n");
    };
    // Only whole pieces are added, never more than bytes in total: "<a/>" repeated into 10 bytes
    // gives two copies, 8 bytes.
    const auto repeated = [](const std::string& piece, std::size_t bytes) {
        std::string text;
        while (text.size() + piece.size() <= bytes) text += piece;
        return text;
    };
    // group is the second level, so 255 nested a's reach 257 levels, the deepest read; tooDeep
    // wraps one more level around them.
    std::string deepest, tooDeep;  // `group` is the second level; libxml2 reads 257
    for (int i = 0; i < 255; ++i) deepest += "<a>";
    for (int i = 0; i < 255; ++i) deepest += "</a>";
    tooDeep = "<a>" + deepest + "</a>";
    // Leaves 200 bytes below the limit for replacing "Staff" with the long text, so paddedTo can
    // still reach the limit exactly.
    const std::string longType(limit - changed.size() - 200, 'L');
    // One empty element carrying the most attributes an element may have, repeated to fill the
    // first case.
    const std::string crowded = "<a" + attributes("a", ofXml::kMaxAttributes) + "/>";

    const struct {
        const char* name;
        std::string text;
        std::string refusal;  // the error's reason; "" when the file loads
        std::string type;     // the "Type" read, when the file loads
    } cases[] = {
        {"as many attributes as an element may have, on many elements",
         inGroup(attributes("g", ofXml::kMaxAttributes), repeated(crowded, limit - changed.size() - 4200)), "",
         "Staff"},
        {"one attribute too many",
         inGroup(attributes("g", ofXml::kMaxAttributes + 1), ""),
         "line 2, column 2: Element group has 257 attributes, more than the 256 an element may have", ""},
        {"namespace declarations are attributes too",
         inGroup(attributes("xmlns:p", 300), "<p0:a/>"),
         "line 2, column 2: Element group has 300 attributes, more than the 256 an element may have", ""},
        {"a tag that is only attributes, not closed",
         changed + "<b" + attributes("b", 400),
         "line 46, column 1: Element b has 400 attributes, more than the 256 an element may have", ""},
        {"many elements", inGroup("", repeated("<a/>", limit - changed.size() - 100)), "", "Staff"},
        {"a long text", replaceAll(changed, "<Type>Staff<", "<Type>" + longType + "<"), "", longType},
        {"character references",
         replaceAll(changed, "<Type>Staff<", "<Type>" + repeated("&#x4C;", longType.size()) + "<"), "",
         std::string(longType.size() / 6, 'L')},
        {"nesting as deep as is read", inGroup("", deepest), "", "Staff"},
        {"nesting deeper", inGroup("", tooDeep),
         "line 2, column 774: Excessive depth in document: 256 use XML_PARSE_HUGE option", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case is padded to exactly the limit, the largest file that is still read.
        const std::string text = paddedTo(c.text, limit);
        ASSERT_EQ(text.size(), limit);
        writeBytes(file, text);
        PanelParameters loaded;
        LogCapture cap;
        EXPECT_EQ(ofxGuiLoadFromFile(loaded.panel, file), c.refusal.empty());
        if (c.refusal.empty()) {
            EXPECT_EQ(cap.all(), "");
            EXPECT_EQ(loaded.mesh.typeName.get(), c.type);
            // Type is set back to Staff because it is the only value the cases change, so the
            // remaining values can be checked in one call.
            loaded.mesh.typeName.set("Staff");
            expectAllChanged(loaded.mesh);
        } else {
            EXPECT_EQ(cap.stderrText(), domError(c.refusal));
            EXPECT_EQ(cap.stdoutText(), kEmptyDocument);
            // A refused file leaves every value at its default.
            EXPECT_EQ(asFile(loaded), kDefaultFile);
        }
        // A load never writes: the file's bytes are the same as before, whether it loaded or was
        // refused.
        EXPECT_EQ(readBytes(file), text);
    }
}
