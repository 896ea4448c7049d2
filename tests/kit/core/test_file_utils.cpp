// The data folder: where relative file names resolve and the folders made before a file is written.

#include <gtest/gtest.h>

#include <errno.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "log_capture.h"
#include "ofFileUtils.h"

namespace fs = std::filesystem;

namespace {
// A fresh temporary data folder for each test; the default root comes back afterwards.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedRoot = ofGetDataPathRoot();
        base = fs::temp_directory_path() / ("vellomar_data_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
        fs::create_directories(base);
        ofSetDataPathRoot(base.string());
    }
    void TearDown() override {
        ofSetDataPathRoot(savedRoot);
        fs::remove_all(base);
    }
    std::string savedRoot;
    fs::path base;
};
}  // namespace

TEST(DataPath, DefaultsToDataBesideTheProgram) {
    const std::string exeDir = ofFilePath::getCurrentExeDir();
    EXPECT_TRUE(fs::exists(exeDir + program_invocation_short_name)) << exeDir;
    EXPECT_EQ(ofGetDataPathRoot(), exeDir + "data/");
}

TEST_F(DataFolderTest, ResolvesRelativeNamesUnderTheDataFolder) {
    const std::string root = base.string() + "/";
    EXPECT_EQ(ofGetDataPathRoot(), root);
    struct Case { std::string in, out; };
    const Case cases[] = {
        {"settings.xml", root + "settings.xml"},
        {"My Song 5312874.ply", root + "My Song 5312874.ply"},
        {"meshes/a.ply", root + "meshes/a.ply"},
        {"/tmp/elsewhere.ply", "/tmp/elsewhere.ply"},           // absolute: unchanged
        {root + "settings.xml", root + "settings.xml"},         // already resolved: not doubled
        {"", root},
    };
    for (const Case& c : cases) EXPECT_EQ(ofToDataPath(c.in), c.out) << "'" << c.in << "'";
    EXPECT_EQ(ofFilePath::getEnclosingDirectory("meshes/a.ply"), root + "meshes/");
}

TEST_F(DataFolderTest, CreatesTheFolderOfAFileBeforeItIsWritten) {
    EXPECT_TRUE(ofFilePath::createEnclosingDirectory("songs/2024/My Song 1.ply"));
    EXPECT_TRUE(fs::is_directory(base / "songs" / "2024"));
    std::ofstream(ofToDataPath("songs/2024/My Song 1.ply")) << "ply\n";
    EXPECT_TRUE(fs::exists(base / "songs" / "2024" / "My Song 1.ply"));
    // An existing folder is fine; so is a bare name in the data folder itself.
    EXPECT_TRUE(ofFilePath::createEnclosingDirectory("songs/2024/other.ply"));
    EXPECT_TRUE(ofFilePath::createEnclosingDirectory("top.ply"));
    EXPECT_TRUE(ofDirectory::doesDirectoryExist("songs"));
}

TEST_F(DataFolderTest, ARefusedFolderIsLoggedWithTheSystemsReason) {
    std::ofstream(base / "blocker") << "a file where a folder should go";
    LogCapture cap;
    EXPECT_FALSE(ofFilePath::createEnclosingDirectory("blocker/sub/x.ply"));
    const std::string expected =
        "[error  ] ofDirectory: createDirectory(): couldn't create directory \"" + base.string() + "/blocker/sub/\": ";
    EXPECT_EQ(cap.stderrText().rfind(expected, 0), 0u) << cap.stderrText();
    EXPECT_NE(cap.stderrText().find("Not a directory"), std::string::npos) << cap.stderrText();
    // Without recursion a missing parent is refused too.
    EXPECT_FALSE(ofDirectory::createDirectory("missing/child", true, false));
    EXPECT_TRUE(ofDirectory::createDirectory("missing/child", true, true));
}
