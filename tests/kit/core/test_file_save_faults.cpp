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

// Hidden temporary files of our own naming that an interrupted save left are removed when the folder is
// next saved to; anything else, and any that a save still running could own, stays.
TEST(FileSaveFaults, TheNextSaveRemovesStaleTemporaryFilesOfAnInterruptedSaveOnly) {
    TempFolder temp;
    const time_t dayAgo = std::time(nullptr) - 24 * 3600;
    auto age = [&](const std::string& name) {
        const timespec times[2] = {{dayAgo, 0}, {dayAgo, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, temp.path(name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
    };
    writeBytes(temp.path("settings.xml"), "old");
    const std::vector<std::string> stale = {".saving-AbC123", ".saving-000000", ".saving-zzzzzz"};
    for (const std::string& name : stale) {
        writeBytes(temp.path(name), std::string(1000, 'p'));
        age(name);
    }
    std::vector<std::string> kept = {".saving-Fresh1", ".saving-abc", ".saving-abcdefg", "x.saving-abcdef",
                                     ".saving-ab.def", "notes.txt", ".saving-Folder", ".saving-Link12"};
    writeBytes(temp.path(".saving-Fresh1"), "a save still writing");
    for (const char* name : {".saving-abc", ".saving-abcdefg", "x.saving-abcdef", ".saving-ab.def", "notes.txt"}) {
        writeBytes(temp.path(name), "not ours");
        age(name);
    }
    fs::create_directory(temp.path(".saving-Folder"));
    age(".saving-Folder");
    fs::create_symlink("notes.txt", temp.path(".saving-Link12"));
    age(".saving-Link12");
    const struct passwd* nobody = ::getpwnam("nobody");
    const bool otherUser = ::geteuid() == 0 && nobody != nullptr;
    if (otherUser) {
        writeBytes(temp.path(".saving-Other1"), "another user's");
        ASSERT_EQ(::chown(temp.path(".saving-Other1").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        age(".saving-Other1");
        kept.push_back(".saving-Other1");
    } else {
        std::cout << "[  NOTE    ] the case of another user's file needs root to make one; skipped\n";
    }

    std::string error;
    LogCapture log;
    ASSERT_TRUE(saveText(temp.path("settings.xml"), "new", error)) << error;
    EXPECT_EQ(log.all(), "[notice ] test: removed 3 hidden temporary files left by an interrupted save in \"" +
                             temp.root.string() + "\"\n");
    kept.push_back("settings.xml");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(entriesOf(temp.root), kept);
    EXPECT_EQ(readBytes(temp.path("settings.xml")), "new");
}
