// Saving the mesh: the file name from the song name and the tick, the data folder kept as the only
// place files go, an earlier file of the same name kept, and a save that can't be written never reported
// as done.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MeshFileName.h"
#include "file_bytes.h"
#include "log_capture.h"
#include "ofFileUtils.h"
#include "ofSystemDialogTestHooks.h"
#include "ofTimeTestHooks.h"
#include "ply_readers.h"
#include "soundmesh_probe.h"
#include "temp_data_folder.h"

namespace fs = std::filesystem;

TEST(MeshFileName, FormsTheNameFromAnswerAndTick) {
    struct Case {
        std::string answer;
        uint64_t tick;
        std::string expected;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"My Song", 5312874, "My Song 5312874.ply", false},
        {"", 5312874, "mesh_stuff_5312874.ply", false},
        {"  ", 7, "   7.ply", false},  // blanks are an answer, not an empty one
        {"", 4294967295u, "mesh_stuff_4294967295.ply", false},
        {"albums/Blue/Track 1", 42, "albums/Blue/Track 1 42.ply", false},
        {"..", 1, ".. 1.ply", false},      // a file named ".. 1.ply" in the data folder
        {"a/..", 1, "a/.. 1.ply", false},  // likewise, in folder a
        {"..hidden/x", 1, "..hidden/x 1.ply", false},
        {"/etc/cron.d/job", 9, "mesh_stuff_9.ply", true},
        {"../outside", 9, "mesh_stuff_9.ply", true},
        {"a/../../b", 9, "mesh_stuff_9.ply", true},
        {"a/../b", 9, "mesh_stuff_9.ply", true},
        {"..//x", 9, "mesh_stuff_9.ply", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("answer \"" + c.answer + "\"");
        LogCapture log;
        EXPECT_EQ(meshFileName(c.answer, c.tick), c.expected);
        if (c.refused) {
            EXPECT_NE(log.stdoutText().find("[warning] SoundMesh: saveMesh(): the song name \"" + c.answer +
                                            "\" would put the file outside the data folder"),
                      std::string::npos)
                << log.all();
        } else {
            EXPECT_EQ(log.all(), "");
        }
    }
}

namespace {

class SaveMesh : public ::testing::Test {
protected:
    void SetUp() override {
        ofTimeControl::setSystemTime(5312874);
        // One slice of four band vertices with its base, as grown meshes look (no indices yet).
        for (int i = 0; i < 7; ++i) {
            inside(soundMesh).mesh.addVertex({static_cast<float>(i), -30.0f, 0.5f * static_cast<float>(i)});
            inside(soundMesh).mesh.addColor(ofFloatColor(ofColor(255, 255, 255, 255)));
        }
    }
    void TearDown() override {
        ofSystemDialogControl::useRealDialogs();
        ofTimeControl::useRealClocks();
    }

    // Answers the song-name box with `answer`, remembering what was asked.
    void answerWith(const std::string& answer) {
        ofSystemDialogControl::setTextBoxAnswer([this, answer](const std::string& question, const std::string& text) {
            asked.push_back(question);
            defaults.push_back(text);
            return answer;
        });
    }

    std::vector<std::string> filesUnder(const std::string& root) const {
        std::vector<std::string> files;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_regular_file()) files.push_back(fs::relative(it->path(), root).string());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    SoundMesh soundMesh;
    TempDataFolder temp;
    const std::string dir = temp.root.string();
    std::vector<std::string> asked, defaults;
};

}  // namespace

TEST_F(SaveMesh, WritesTheFileNamedAfterTheAnswer) {
    struct Case {
        std::string answer;
        std::string expectedFile;  // under the data folder
    };
    const std::vector<Case> cases = {
        {"My Song", "My Song 5312874.ply"},
        {"", "mesh_stuff_5312874.ply"},
        {"albums/Blue/Track 1", "albums/Blue/Track 1 5312874.ply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("answer \"" + c.answer + "\"");
        answerWith(c.answer);
        LogCapture log;
        soundMesh.saveMesh();
        const std::string path = dir + "/data/" + c.expectedFile;
        ASSERT_TRUE(fs::is_regular_file(path)) << log.all();
        EXPECT_NE(log.stdoutText().find("[notice ] SoundMesh: saveMesh(): saved 7 vertices to \"" + path + "\""),
                  std::string::npos)
            << log.all();
        const plytest::ParsedPly ply = plytest::readWithPython(path);
        ASSERT_TRUE(ply.ok) << ply.error;
        EXPECT_EQ(ply.vertices.size(), 7u);
        EXPECT_EQ(ply.faces.size(), 2u);
    }
    EXPECT_EQ(asked, std::vector<std::string>(3, "Please Enter the name of the song"));
    EXPECT_EQ(defaults, std::vector<std::string>(3, ""));
}

TEST_F(SaveMesh, ReadsTheClockAfterTheBoxCloses) {
    ofSystemDialogControl::setTextBoxAnswer([](const std::string&, const std::string&) {
        ofTimeControl::setSystemTime(777);  // the user took a while
        return std::string("Late");
    });
    soundMesh.saveMesh();
    EXPECT_TRUE(fs::is_regular_file(dir + "/data/Late 777.ply"));
}

// A name that would leave the data folder is not followed: the mesh goes under the default name inside
// (the second save of the same tick beside the first).
TEST_F(SaveMesh, KeepsFilesInsideTheDataFolder) {
    for (const std::string& answer : {std::string("../escaped"), dir + "/elsewhere"}) {
        SCOPED_TRACE(answer);
        answerWith(answer);
        LogCapture log;
        soundMesh.saveMesh();
        EXPECT_NE(log.stdoutText().find("would put the file outside the data folder"), std::string::npos);
    }
    EXPECT_EQ(filesUnder(dir), (std::vector<std::string>{"data/mesh_stuff_5312874-2.ply", "data/mesh_stuff_5312874.ply"}));
}

// The tick repeats after a restart or a wrap, so a mesh's name may be taken: whatever holds it stays as it
// is (a file keeps its bytes, a link is not written through), and the mesh goes under the first free
// numbered name, logged, with the same bytes as under a free name.
TEST_F(SaveMesh, NeverReplacesWhatHoldsTheName) {
    answerWith("My Song");
    soundMesh.saveMesh();
    const std::string data = dir + "/data/";
    const std::string reference = readBytes(data + "My Song 5312874.ply");
    ASSERT_EQ(reference.rfind("ply\nformat ascii 1.0\nelement vertex 7\n", 0), 0u);
    fs::remove(data + "My Song 5312874.ply");
    writeBytes(dir + "/notes.txt", "someone's notes");

    struct Case {
        std::string what;
        std::vector<std::string> taken;  // files holding these names already
        bool link;                       // the song's own name is a link to notes.txt
        std::string expected;
    };
    const Case cases[] = {
        {"an earlier mesh", {"My Song 5312874.ply"}, false, "My Song 5312874-2.ply"},
        {"the numbered name too", {"My Song 5312874.ply", "My Song 5312874-2.ply"}, false, "My Song 5312874-3.ply"},
        {"a link to another file", {}, true, "My Song 5312874-2.ply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data);
        fs::create_directories(data);
        for (const std::string& name : c.taken) writeBytes(data + name, "earlier " + name);
        if (c.link) fs::create_symlink("../notes.txt", data + "My Song 5312874.ply");
        LogCapture log;
        soundMesh.saveMesh();
        EXPECT_EQ(readBytes(data + c.expected), reference);
        for (const std::string& name : c.taken) EXPECT_EQ(readBytes(data + name), "earlier " + name);
        if (c.link) {
            EXPECT_TRUE(fs::is_symlink(data + "My Song 5312874.ply"));
        }
        EXPECT_EQ(readBytes(dir + "/notes.txt"), "someone's notes");
        EXPECT_NE(log.stdoutText().find("saveMesh(): saved 7 vertices to \"" + data + c.expected + "\""),
                  std::string::npos)
            << log.all();
        EXPECT_NE(log.stdoutText().find("[notice ] ofMesh: save(): \"" + data + "My Song 5312874.ply\" exists and is "
                                        "kept; saved as \"" + data + c.expected + "\""),
                  std::string::npos)
            << log.all();
        EXPECT_EQ(log.stderrText(), "");
    }
}

// A name the file system refuses (a folder name over 255 bytes) still saves, under the default name.
TEST_F(SaveMesh, FallsBackToTheDefaultNameWhenTheTypedOneIsRefused) {
    answerWith(std::string(300, 'x'));
    LogCapture log;
    soundMesh.saveMesh();
    EXPECT_NE(log.stderrText().find("[error  ] ofMesh: save(): couldn't write"), std::string::npos) << log.all();
    EXPECT_NE(log.stdoutText().find("trying the default name \"mesh_stuff_5312874.ply\""), std::string::npos);
    EXPECT_EQ(filesUnder(dir), (std::vector<std::string>{"data/mesh_stuff_5312874.ply"}));
}

// Every song name that gives a file name the file system takes is the name written, up to its limit of
// 255 bytes; only past it does the default name step in.
TEST_F(SaveMesh, LongSongNamesKeepTheirNameUpToTheFileSystemsLimit) {
    const std::size_t suffix = std::string(" 5312874.ply").size();
    for (std::size_t length : {241u, 250u, 255u}) {
        SCOPED_TRACE("a file name of " + std::to_string(length) + " bytes");
        const std::string answer(length - suffix, 'M');
        answerWith(answer);
        LogCapture log;
        soundMesh.saveMesh();
        EXPECT_EQ(filesUnder(dir + "/data"), std::vector<std::string>{answer + " 5312874.ply"}) << log.all();
        EXPECT_EQ(log.stderrText(), "");
        fs::remove_all(dir + "/data");
    }
}

// Nowhere to write: errors in the log, no success reported, nothing thrown.
TEST_F(SaveMesh, RefusedWriteIsNeverReportedAsSaved) {
    std::ofstream(dir + "/not_a_folder") << "x";
    ofSetDataPathRoot(dir + "/not_a_folder");
    for (const std::string& answer : {std::string("Song"), std::string("")}) {
        SCOPED_TRACE("answer \"" + answer + "\"");
        answerWith(answer);
        LogCapture log;
        soundMesh.saveMesh();
        EXPECT_NE(log.stderrText().find("[error  ] SoundMesh: saveMesh(): the mesh was not saved"), std::string::npos)
            << log.all();
        EXPECT_EQ(log.stdoutText().find("saved "), std::string::npos) << log.all();
    }
    EXPECT_EQ(filesUnder(dir), (std::vector<std::string>{"not_a_folder"}));
}
