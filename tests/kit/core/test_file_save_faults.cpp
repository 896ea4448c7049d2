// Saving to what a careless or hostile set-up puts in the way: a pipe whose reader stops reading or goes
// away, links that loop or run on too long, and temporary files that an interrupted save left behind.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "file_bytes.h"
#include "folder_entries.h"
#include "log_capture.h"
#include "ofSaveFile.h"
#include "process.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

bool saveText(const std::string& path, const std::string& bytes, std::string& error) {
    return ofSaveFile(path, bytes, "test", error);
}

}  // namespace

// The child of the test below: saves a megabyte to the pipe it names, with a reader that never reads and,
// when a time is given, goes away after it. Run in a fresh program, where SIGPIPE ends the process.
TEST(FileSaveFaultsChild, DISABLED_SaveToThePipe) {
    const char* pipe = std::getenv("VELLOMAR_PIPE");
    const char* closeAfter = std::getenv("VELLOMAR_CLOSE_READER_AFTER_MS");
    ASSERT_TRUE(pipe != nullptr && closeAfter != nullptr);
    const int reader = ::open(pipe, O_RDONLY | O_NONBLOCK);
    std::thread closer;
    if (std::atoi(closeAfter) >= 0) {
        closer = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(closeAfter)));
            ::close(reader);
        });
    }
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    const bool saved = saveText(pipe, std::string(1 << 20, 'x'), error);  // far more than a pipe holds
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (closer.joinable()) closer.join();
    std::cout << (saved ? "saved" : "failed") << "|" << error << "|" << (took < 10 ? "bounded" : "slow");
}

// A pipe whose reader stopped reading fails the save after a bounded wait; one whose reader went away
// fails it with the system's error. Either way the program carries on.
TEST(FileSaveFaults, APipeWhoseReaderStopsFailsTheSaveWithoutHangingOrEndingTheProgram) {
    TempFolder temp;
    const std::string pipe = temp.path("settings.xml");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    struct Case {
        const char* what;
        int closeReaderAfterMs;  // -1: the reader stays open and never reads
        std::string error;
    };
    const Case cases[] = {
        {"a reader that stops reading", -1, "cannot write \"" + pipe + "\": nothing was read from it for 2 seconds"},
        {"a reader that goes away", 300, "cannot write \"" + pipe + "\": Broken pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessOptions options;
        options.setEnvironment = {"VELLOMAR_PIPE=" + pipe,
                                  "VELLOMAR_CLOSE_READER_AFTER_MS=" + std::to_string(c.closeReaderAfterMs)};
        options.timeoutSeconds = 20;
        const ProcessResult child = runChildTest("FileSaveFaultsChild.DISABLED_SaveToThePipe", options);
        ASSERT_FALSE(child.timedOut) << "still blocked at the deadline";
        ASSERT_EQ(child.signal, 0) << "ended by signal " << child.signal;
        ASSERT_EQ(child.exitCode, 0) << child.output;
        EXPECT_EQ(printedByTest(child.output), "failed|" + c.error + "|bounded");
        EXPECT_EQ(kindOf(pipe), static_cast<mode_t>(S_IFIFO));
    }
}

// The system follows at most 40 links for one path. A loop, or a chain longer than that, is refused whole:
// replacing its last link by a file would break the chain (or the loop) somewhere in the middle.
TEST(FileSaveFaults, LinkLoopsAndOverlongChainsAreRefusedAndStayAsTheyAre) {
    TempFolder temp;
    writeBytes(temp.path("real.xml"), "old");
    fs::create_symlink("l1", temp.path("settings.xml"));
    fs::create_symlink("settings.xml", temp.path("l1"));
    fs::create_symlink("self", temp.path("self"));
    fs::create_symlink("self/settings.xml", temp.path("through-a-loop"));
    // Chains of n links ending at real.xml: chainN-1 -> chainN-2 -> ... -> chainN-0 -> real.xml.
    for (int n : {40, 46}) {
        std::string next = "real.xml";
        for (int i = 0; i < n; ++i) {
            const std::string name = "chain" + std::to_string(n) + "-" + std::to_string(i);
            fs::create_symlink(next, temp.path(name));
            next = name;
        }
    }
    const std::vector<std::string> before = entriesOf(temp.root);
    const std::string loop = ": Too many levels of symbolic links";
    struct Case {
        std::string what, path;
        bool saved;
    };
    const Case cases[] = {
        {"a loop of two", "settings.xml", false},
        {"a link to itself", "self", false},
        {"a folder through a loop", "through-a-loop", false},
        {"a chain of 46", "chain46-45", false},
        {"a chain of 40, as far as the system follows", "chain40-39", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        LogCapture log;
        const bool saved = saveText(temp.path(c.path), "new", error);
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(error, c.saved ? "" : "not writing \"" + temp.path(c.path) + "\"" + loop);
        EXPECT_EQ(log.all(), "");
    }
    EXPECT_EQ(entriesOf(temp.root), before) << "nothing made, nothing left beside";
    for (const std::string& name : before) {
        if (name != "real.xml") {
            EXPECT_EQ(kindOf(temp.path(name)), static_cast<mode_t>(S_IFLNK)) << name;
        }
    }
    EXPECT_EQ(readBytes(temp.path("real.xml")), "new") << "written through the chain of 40 only";
}

namespace {

const time_t kDayAgo = std::time(nullptr) - 24 * 3600;

void age(const std::string& path) {
    const timespec times[2] = {{kDayAgo, 0}, {kDayAgo, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

}  // namespace

// Hidden temporary files of our own naming that an interrupted save left are removed when the folder is
// next saved to, whichever file they stood in for; anything else, and any that a save still running could
// own, stays.
TEST(FileSaveFaults, TheNextSaveRemovesStaleTemporaryFilesOfAnInterruptedSaveOnly) {
    TempFolder temp;
    writeBytes(temp.path("settings.xml"), "old");
    const std::string longPart = std::string(91, 'M') + "~0123abcd";  // a long target's name, shortened
    const std::vector<std::string> stale = {".settings.xml.vellomar-save-AbC123", ".song 5.ply.vellomar-save-000000",
                                            ".x.vellomar-save-zzzzzz", "." + longPart + ".vellomar-save-Q1w2E3",
                                            "..hidden.vellomar-save-abcdef"};
    for (const std::string& name : stale) {
        writeBytes(temp.path(name), std::string(1000, 'p'));
        age(temp.path(name));
    }
    std::vector<std::string> kept = {
        ".settings.xml.vellomar-save-Fresh1",  // a save still writing
        ".vellomar-save-abcdef",                // names no file
        ".x.vellomar-save-abc", ".x.vellomar-save-abcdefg", ".x.vellomar-save-ab.def", "x.vellomar-save-abcdef",
        ".x.vellomar-save-abcdef.txt", ".x.vellomar-saveXabcdef", "." + longPart + "M.vellomar-save-Q1w2E3",
        // the temporary names of earlier versions, which people use too
        ".saving-AbC123", ".saving-notes1", "notes.txt", ".x.vellomar-save-Folder", ".x.vellomar-save-Link12"};
    writeBytes(temp.path(kept[0]), "a save still writing");
    for (std::size_t i = 1; i < kept.size() - 2; ++i) {
        writeBytes(temp.path(kept[i]), "not ours");
        age(temp.path(kept[i]));
    }
    fs::create_directory(temp.path(".x.vellomar-save-Folder"));
    age(temp.path(".x.vellomar-save-Folder"));
    fs::create_symlink("notes.txt", temp.path(".x.vellomar-save-Link12"));
    age(temp.path(".x.vellomar-save-Link12"));
    const struct passwd* nobody = ::getpwnam("nobody");
    const bool otherUser = ::geteuid() == 0 && nobody != nullptr;
    if (otherUser) {
        const std::string other = ".settings.xml.vellomar-save-Other1";
        writeBytes(temp.path(other), "another user's");
        ASSERT_EQ(::chown(temp.path(other).c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        age(temp.path(other));
        kept.push_back(other);
    } else {
        std::cout << "[  NOTE    ] the case of another user's file needs root to make one; skipped\n";
    }

    std::string error;
    LogCapture log;
    ASSERT_TRUE(saveText(temp.path("settings.xml"), "new", error)) << error;
    EXPECT_EQ(log.all(), "[notice ] test: removed 5 hidden temporary files left by an interrupted save in \"" +
                             temp.root.string() + "\"\n");
    kept.push_back("settings.xml");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(entriesOf(temp.root), kept);
    EXPECT_EQ(readBytes(temp.path("settings.xml")), "new");
}

// Names people give their own hidden files, however old, survive both saves: a mesh saved into the data
// folder, and the settings saved through a link into a folder of documents, where their temporary file is
// made and where the clean-up looks. A real leftover in each folder is removed.
TEST(FileSaveFaults, PeoplesHiddenFilesBesideASaveSurvive) {
    TempFolder temp;
    const fs::path data = temp.root / "data", docs = temp.root / "docs";
    fs::create_directories(data);
    fs::create_directories(docs);
    writeBytes((docs / "my-settings.xml").string(), "old");
    fs::create_symlink("../docs/my-settings.xml", data / "settings.xml");
    const std::vector<std::string> people = {".saving-notes1", ".saving-thesis", ".saving-", ".saving-AbC123"};
    for (const fs::path& folder : {data, docs}) {
        for (const std::string& name : people) {
            writeBytes((folder / name).string(), "a person's file");
            age((folder / name).string());
        }
    }
    const std::string meshLeftover = ".mesh_stuff_5.ply.vellomar-save-a1B2c3";
    const std::string settingsLeftover = ".my-settings.xml.vellomar-save-d4E5f6";
    writeBytes((data / meshLeftover).string(), "ply\n");
    age((data / meshLeftover).string());
    writeBytes((docs / settingsLeftover).string(), "<Parameters>");
    age((docs / settingsLeftover).string());

    std::string error;
    ASSERT_TRUE(saveText((data / "mesh_stuff_7.ply").string(), "ply\nformat ascii 1.0\n", error)) << error;
    ASSERT_TRUE(saveText((data / "settings.xml").string(), "<Parameters/>", error)) << error;

    std::vector<std::string> inData = people, inDocs = people;
    inData.insert(inData.end(), {"mesh_stuff_7.ply", "settings.xml"});
    inDocs.push_back("my-settings.xml");
    std::sort(inData.begin(), inData.end());
    std::sort(inDocs.begin(), inDocs.end());
    EXPECT_EQ(entriesOf(data), inData);
    EXPECT_EQ(entriesOf(docs), inDocs);
    for (const fs::path& folder : {data, docs}) {
        for (const std::string& name : people) EXPECT_EQ(readBytes((folder / name).string()), "a person's file");
    }
    EXPECT_EQ(readBytes((docs / "my-settings.xml").string()), "<Parameters/>");
    EXPECT_TRUE(fs::is_symlink(data / "settings.xml"));
}
