// Saving a file, the one rule behind the settings file and the mesh file: a regular file is replaced
// whole through a hidden temporary file named after it, what is not a regular file is never replaced, a
// folder that takes no new files is written in place with a warning, a folder moved meanwhile gets the
// whole file; and a new file (a mesh) never replaces whatever has its name.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "file_bytes.h"
#include "file_size_limit.h"
#include "folder_entries.h"
#include "log_capture.h"
#include "ofMesh.h"
#include "ofSaveFile.h"
#include "ofxGuiSettings.h"
#include "process.h"
#include "settings_default_file.h"
#include "soundmesh_parameters.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

bool saveText(const std::string& path, const std::string& bytes, std::string& error) {
    return ofSaveFile(path, bytes, "test", error);
}

bool saveNewText(const std::string& path, const std::string& bytes, std::string& savedAs, std::string& error) {
    return ofSaveNewFile(
        path, [&bytes](ofFileSink& sink) { sink.write(bytes); }, "test", savedAs, error);
}

ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

const char* const kFolderVariable = "VELLOMAR_SAVE_FOLDER";

// What the saves reported where the folder takes no new entries, or why they could not run.
struct RestrictedRun {
    bool skipped = false;
    std::string why;
    std::string report;
};

// Runs a child test below (FileSaveChild.DISABLED_<childTest>) as a user to whom `folder` refuses new
// entries while the files already in it (mode 0666) stay writable. A non-root user simply loses write permission on the folder. Root may write
// anywhere, so the child gives up root for the user "nobody", and the folder is root's with mode 0755; its
// parents must let others through.
RestrictedRun runWhereTheFolderTakesNoNewFiles(const fs::path& folder, const std::string& childTest) {
    RestrictedRun run;
    ProcessOptions options;
    options.setEnvironment = {std::string(kFolderVariable) + "=" + folder.string()};
    std::vector<std::string> launcher;
    if (::geteuid() != 0) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    } else {
        const struct passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr) {
            run.skipped = true;
            run.why = "running as root and there is no user \"nobody\" to run the save as";
            return run;
        }
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
        launcher = {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                    "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"};
    }
    const ProcessResult child = runChildTest("FileSaveChild.DISABLED_" + childTest, options, launcher);
    fs::permissions(folder, fs::perms::owner_all);
    run.report = printedByTest(child.output);
    if (child.output.find("[ RUN      ]") == std::string::npos) {
        run.skipped = true;
        run.why = "the save could not be run as another user: " + child.output;
    } else if (child.exitCode != 0) {
        run.report += "\nthe child process failed:\n" + child.output;
    }
    return run;
}

}  // namespace

// Whether `temp` is a temporary name for `target`: "." + the target's name + ".vellomar-save-" + six letters
// or digits; a name past 100 bytes gives its first 91 bytes (never part of a UTF-8 character), "~" and eight
// hex digits.
bool isTempNameFor(const std::string& temp, const std::string& target) {
    std::string part = target;
    std::size_t hexDigits = 0;
    if (target.size() > 100) {
        std::size_t keep = 91;
        while ((static_cast<unsigned char>(target[keep]) & 0xC0) == 0x80) --keep;
        part = target.substr(0, keep) + "~";
        hexDigits = 8;
    }
    const std::string head = "." + part, mark = ".vellomar-save-";
    if (temp.size() != head.size() + hexDigits + mark.size() + 6 || temp.compare(0, head.size(), head) != 0 ||
        temp.compare(head.size() + hexDigits, mark.size(), mark) != 0) {
        return false;
    }
    const auto all = [&](std::size_t from, std::size_t count, const char* set) {
        return temp.substr(from, count).find_first_not_of(set) == std::string::npos;
    };
    return all(head.size(), hexDigits, "0123456789abcdef") &&
           all(temp.size() - 6, 6, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
}

// Any name the file system takes (up to 255 bytes) is the name written: the temporary file beside it is
// named after it, shortened where the name is long, within the system's name limit, and is gone afterwards.
TEST(FileSave, AnyNameTheFileSystemTakesIsTheNameWritten) {
    TempFolder temp;
    const mode_t expectedMode = 0666 & ~currentUmask();
    std::vector<std::string> names;
    for (std::size_t length : {1u, 100u, 101u, 240u, 255u}) names.push_back(std::string(length, 'M'));
    names.push_back(std::string(254, 'M') + "N");  // starts like the one of 255: its temporary name differs
    std::string accents;
    while (accents.size() < 240) accents += "\xc3\xa9";  // é, two bytes each: the cut falls inside one
    names.push_back(accents);
    names.push_back("settings.xml");
    std::vector<std::string> tempNames;
    for (const std::string& name : names) {
        SCOPED_TRACE("a name of " + std::to_string(name.size()) + " bytes");
        const std::string target = temp.path(name);
        std::vector<std::string> duringTheSave;
        std::string error;
        const bool saved = ofSaveFile(
            target,
            [&](ofFileSink& sink) {
                duringTheSave = entriesOf(temp.root);
                sink.write("first half, ");
                sink.write(std::string(100000, 'x'));  // more than the sink buffers at once
                sink.write(", second half");
            },
            "test", error);
        ASSERT_TRUE(saved) << error;
        EXPECT_EQ(readBytes(target), "first half, " + std::string(100000, 'x') + ", second half");
        ASSERT_EQ(duringTheSave.size(), 1u);
        EXPECT_TRUE(isTempNameFor(duringTheSave[0], name)) << duringTheSave[0];
        EXPECT_LE(duringTheSave[0].size(), 122u) << duringTheSave[0];
        tempNames.push_back(duringTheSave[0].substr(0, duringTheSave[0].size() - 6));
        EXPECT_EQ(entriesOf(temp.root), std::vector<std::string>{name});
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, expectedMode);  // a new file gets the usual permissions
        fs::remove(target);
    }
    std::sort(tempNames.begin(), tempNames.end());
    EXPECT_EQ(std::adjacent_find(tempNames.begin(), tempNames.end()), tempNames.end()) << "two names, one temporary name";
}

// A save that fails says why, keeps what was there and leaves nothing beside it: a write that fails
// part-way (the process may not write files longer than 100 bytes) over a file, and a folder that cannot
// be made because a file stands where it should be (the folder maker says so first).
TEST(FileSave, AFailedSaveSaysWhyAndKeepsWhatWasThere) {
    TempFolder temp;
    const std::string old = temp.path("old.xml"), blocker = temp.path("blocker");
    writeBytes(old, "old content");
    writeBytes(blocker, "x");
    struct Case {
        std::string what, path;
        rlim_t sizeLimit;
        std::string error, logged;
    };
    const Case cases[] = {
        {"a write that fails part-way", old, 100, "cannot write \"" + old + "\": File too large", ""},
        {"a folder that cannot be made", blocker + "/new.xml", RLIM_INFINITY,
         "cannot open \"" + blocker + "/new.xml\" for writing: Not a directory",
         "[error  ] ofDirectory: createDirectory(): couldn't create directory \"" + blocker + "\": Not a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileSizeLimit limit(c.sizeLimit);
        LogCapture log;
        std::string error;
        EXPECT_FALSE(ofSaveFile(
            c.path, [](ofFileSink& sink) { sink.write(std::string(100000, 'n')); }, "test", error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(log.all(), c.logged);
    }
    EXPECT_EQ(readBytes(old), "old content");
    EXPECT_EQ(readBytes(blocker), "x");
    EXPECT_EQ(entriesOf(temp.root), (std::vector<std::string>{"blocker", "old.xml"}));
}

// Links stay links, through a chain of them too, and the file they name is replaced whole (a new file
// takes its place, so a reader sees the old content or the new, never a mix, and a hard link to the old file
// keeps the old content) with the permissions it had. A dangling link makes the file it names.
TEST(FileSave, LinksStayLinksAndTheFileTheyNameIsReplacedWhole) {
    TempFolder temp;
    const std::string real = temp.path("real.xml");
    writeBytes(real, "old");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("real.xml", temp.path("first"));
    fs::create_symlink("first", temp.path("second"));
    fs::create_symlink("made/later.xml", temp.path("dangling"));
    fs::create_hard_link(real, temp.path("hard"));
    const ino_t before = inodeOf(real);

    std::string error;
    ASSERT_TRUE(saveText(temp.path("second"), "new", error)) << error;
    ASSERT_TRUE(saveText(temp.path("dangling"), "made", error)) << error;

    EXPECT_EQ(readBytes(real), "new");
    EXPECT_NE(inodeOf(real), before);
    EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readBytes(temp.path("hard")), "old") << "a hard link keeps the old file: the save replaced it";
    EXPECT_EQ(readBytes(temp.path("made/later.xml")), "made");
    for (const char* link : {"first", "second", "dangling"}) EXPECT_TRUE(fs::is_symlink(temp.path(link))) << link;
    EXPECT_EQ(entriesOf(temp.root),
              (std::vector<std::string>{"dangling", "first", "hard", "made", "real.xml", "second"}));
}

// What is not a regular file is never replaced by one: devices and pipes are written in place, as a plain
// write would; a folder, a socket and a pipe that nothing reads are refused with a clear error, at once.
TEST(FileSave, WhatIsNotARegularFileIsNeverReplaced) {
    TempFolder temp;
    const std::string pipe = temp.path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    const std::string folder = temp.path("folder");
    fs::create_directory(folder);
    const std::string socketPath = temp.path("socket");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);

    // Device nodes of our own (null and full) where the system lets us make them, so that a fault here can
    // never touch the real /dev; otherwise the real ones, which only root could damage.
    std::string nullDevice = temp.path("null"), fullDevice = temp.path("full");
    const bool ownNodes = ::mknod(nullDevice.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                          ::mknod(fullDevice.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    const int probe = ownNodes ? ::open(nullDevice.c_str(), O_WRONLY) : -1;
    if (probe >= 0) ::close(probe);
    const bool devices = probe >= 0 || ::geteuid() != 0;
    if (probe < 0) {
        nullDevice = "/dev/null";
        fullDevice = "/dev/full";
    }
    fs::create_symlink(nullDevice, temp.path("link-to-null"));

    // The pipe has a reader; what the save writes waits in the pipe for it.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string error;
    EXPECT_TRUE(saveText(pipe, "through the pipe", error)) << error;
    char received[64] = {};
    EXPECT_EQ(::read(reader, received, sizeof received - 1), 16);
    EXPECT_STREQ(received, "through the pipe");
    ::close(reader);

    struct Case {
        std::string what, path;
        bool saved;
        std::string error;
        mode_t kindAfter;
    };
    std::vector<Case> cases = {
        {"a pipe nothing reads", pipe, false, "nothing is reading the pipe \"" + pipe + "\"", S_IFIFO},
        {"a folder", folder, false, "not writing \"" + folder + "\": it is a folder", S_IFDIR},
        {"a socket", socketPath, false, "not writing \"" + socketPath + "\": it is a socket", S_IFSOCK},
    };
    if (devices) {
        cases.push_back({"a link to a device", temp.path("link-to-null"), true, "", S_IFLNK});
        cases.push_back({"a full device", fullDevice, false,
                         "cannot write \"" + fullDevice + "\": No space left on device", S_IFCHR});
    } else {
        std::cout << "[  NOTE    ] device cases skipped: running as root where device nodes can't be made or "
                     "opened in the temporary folder\n";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        error.clear();
        EXPECT_EQ(saveText(c.path, "content", error), c.saved);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(kindOf(c.path), c.kindAfter);
    }
    EXPECT_EQ(kindOf(nullDevice), static_cast<mode_t>(S_IFCHR));
    ::close(sock);
    // Nothing was left beside them.
    for (const std::string& name : entriesOf(temp.root)) EXPECT_NE(name.front(), '.') << name;
}

// The child tests run by the tests below as a user to whom the folder they name refuses new entries: what
// the saves return and log, on standard output.
namespace {
std::string namedFolder() {
    const char* folder = std::getenv(kFolderVariable);
    return folder != nullptr ? folder : "";
}
}  // namespace

TEST(FileSaveChild, DISABLED_BothSaves) {
    PanelParameters params;
    ofMesh mesh;
    for (float x : {0.0f, 1.0f, 2.0f}) mesh.addVertex({x, 0, 0});
    mesh.addTriangle(0, 1, 2);
    bool settingsSaved, meshSaved;
    std::string logged;
    {
        LogCapture log;
        settingsSaved = ofxGuiSaveToFile(params.panel, namedFolder() + "/settings.xml");
        meshSaved = mesh.save(namedFolder() + "/song.ply", false);
        logged = log.all();
    }
    std::cout << (settingsSaved ? "settings saved\n" : "settings NOT saved\n")
              << (meshSaved ? "mesh saved\n" : "mesh NOT saved\n") << logged;
}

TEST(FileSaveChild, DISABLED_ANewFile) {
    std::string error, logged;
    bool saved;
    {
        LogCapture log;
        saved = saveText(namedFolder() + "/new.xml", "content", error);
        logged = log.all();
    }
    std::cout << (saved ? "saved|" : "failed|") << error << "|" << logged;
}

// A folder that takes no new entries while its files stay writable: both saves (settings and mesh) write
// their file in place, each with a warning that the save was not atomic, instead of saving nothing.
TEST(FileSave, AFolderThatTakesNoNewFilesIsWrittenInPlaceWithAWarning) {
    TempFolder temp;
    fs::permissions(temp.root, fs::perms::owner_all | fs::perms::others_exec);
    const fs::path data = temp.root / "data";
    fs::create_directory(data);
    const std::string settings = (data / "settings.xml").string(), meshFile = (data / "song.ply").string();
    for (const std::string& file : {settings, meshFile}) {
        writeBytes(file, "old");
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    }
    const ino_t settingsInode = inodeOf(settings), meshInode = inodeOf(meshFile);

    const RestrictedRun run = runWhereTheFolderTakesNoNewFiles(data, "BothSaves");
    if (run.skipped) GTEST_SKIP() << "can't make a folder that refuses new files: " << run.why;

    const std::string notAtomic = "\" (Permission denied), so \"";
    EXPECT_EQ(run.report.rfind("settings saved\nmesh saved\n", 0), 0u) << run.report;
    for (const auto& [module, file] : {std::pair<std::string, std::string>{"ofXml", settings}, {"ofMesh", meshFile}}) {
        EXPECT_NE(run.report.find("[warning] " + module + ": save(): couldn't create a temporary file in \"" +
                                  data.string() + notAtomic + file + "\" is written in place: this save is not atomic"),
                  std::string::npos)
            << run.report;
    }
    EXPECT_EQ(readBytes(settings), kDefaultFile);  // "old" was no XML: a fresh file
    EXPECT_EQ(readBytes(meshFile).rfind("ply\nformat ascii 1.0\nelement vertex 3\n", 0), 0u);
    EXPECT_EQ(inodeOf(settings), settingsInode);
    EXPECT_EQ(inodeOf(meshFile), meshInode);
    EXPECT_EQ(entriesOf(data), (std::vector<std::string>{"settings.xml", "song.ply"}));
}

// A new file in a folder that takes no new entries can be made neither beside nor in place: no warning about
// an in-place write that never happened, and the error says that neither could be made.
TEST(FileSave, ANewFileWhereTheFolderTakesNoNewFilesFailsWithoutAnInPlaceWarning) {
    TempFolder temp;
    fs::permissions(temp.root, fs::perms::owner_all | fs::perms::others_exec);
    const fs::path data = temp.root / "data";
    fs::create_directory(data);
    const std::string target = (data / "new.xml").string();
    const RestrictedRun run = runWhereTheFolderTakesNoNewFiles(data, "ANewFile");
    if (run.skipped) GTEST_SKIP() << "can't make a folder that refuses new files: " << run.why;
    EXPECT_EQ(run.report,
              "failed|cannot create \"" + target + "\" or a temporary file beside it: Permission denied|");
    EXPECT_TRUE(entriesOf(data).empty());
}

// A disk with no room for another file is no folder that refuses new entries: writing in place there would
// truncate the old file before a write that is likely to fail as well. The save fails and the old file
// stays whole. The full disk is a small file system of the test's own, with no free inodes left.
TEST(FileSave, ADiskWithNoRoomForATemporaryFileKeepsTheOldFile) {
    TempFolder temp;
    const fs::path disk = temp.root / "disk";
    fs::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m,nr_inodes=3") != 0) {
        GTEST_SKIP() << "can't mount a small file system to fill: " << std::strerror(errno);
    }
    const std::string target = (disk / "settings.xml").string();
    writeBytes(target, "old settings");
    writeBytes((disk / "filler").string(), "x");  // the root, the target and this: no inode left
    std::string error;
    const bool saved = saveText(target, "new settings", error);
    const std::string content = readBytes(target);
    const std::vector<std::string> entries = entriesOf(disk);
    ::umount(disk.c_str());

    EXPECT_FALSE(saved);
    EXPECT_EQ(error, "cannot create a temporary file beside \"" + target + "\": No space left on device");
    EXPECT_EQ(content, "old settings");
    EXPECT_EQ(entries, (std::vector<std::string>{"filler", "settings.xml"}));
}

// A folder moved while a save is writing gets the whole file under its name, and nothing beside it; the
// place it was moved from stays empty. The producer moves the folder after its first bytes.
TEST(FileSave, AFolderMovedDuringTheSaveGetsTheWholeFileAndNoLeftover) {
    TempFolder temp;
    const std::string content = "first half, " + std::string(200000, 'x') + ", second half";
    struct Case {
        const char* what;
        bool existing;
    };
    for (const Case& c : {Case{"a file replaced", true}, Case{"a new file", false}}) {
        SCOPED_TRACE(c.what);
        const fs::path before = temp.root / "before", after = temp.root / "after";
        fs::create_directory(before);
        if (c.existing) writeBytes((before / "settings.xml").string(), "old");
        std::string error;
        LogCapture log;
        const bool saved = ofSaveFile(
            (before / "settings.xml").string(),
            [&](ofFileSink& sink) {
                sink.write(content.substr(0, 100000));
                fs::rename(before, after);
                sink.write(content.substr(100000));
            },
            "test", error);
        EXPECT_TRUE(saved) << error;
        EXPECT_EQ(log.all(), "");
        EXPECT_FALSE(fs::exists(before));
        EXPECT_EQ(entriesOf(after), std::vector<std::string>{"settings.xml"});
        EXPECT_EQ(readBytes((after / "settings.xml").string()), content);
        fs::remove_all(after);
    }
}

// A save of a new file never replaces what has its name, whatever that is: the file goes under the first
// free numbered name, the occupant keeps its bytes or stays what it was (a link is not written through),
// and the numbered name is logged.
TEST(FileSaveNew, WhatHasTheNameStaysAndTheFileTakesTheNextNumber) {
    TempFolder temp;
    writeBytes(temp.path("outside.txt"), "someone's notes");
    struct Case {
        std::string what;
        std::function<void(const std::string&)> occupy;  // puts something at the path
        mode_t kind;
    };
    const Case cases[] = {
        {"a file", [](const std::string& p) { writeBytes(p, "an earlier mesh"); }, S_IFREG},
        {"a link to another file", [&](const std::string& p) { fs::create_symlink(temp.path("outside.txt"), p); },
         S_IFLNK},
        {"a dangling link", [&](const std::string& p) { fs::create_symlink(temp.path("nowhere.txt"), p); }, S_IFLNK},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }, S_IFDIR},
        {"a pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }, S_IFIFO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = temp.root / "data";
        fs::create_directory(folder);
        const std::string taken = (folder / "song 5.ply").string();
        c.occupy(taken);
        std::vector<std::string> expected = entriesOf(folder);
        for (const char* next : {"song 5-2.ply", "song 5-3.ply"}) {
            std::string savedAs, error;
            LogCapture log;
            ASSERT_TRUE(saveNewText(taken, std::string("mesh for ") + next, savedAs, error)) << error;
            EXPECT_EQ(savedAs, (folder / next).string());
            EXPECT_EQ(log.all(), "[notice ] test: save(): \"" + taken + "\" exists and is kept; saved as \"" +
                                     savedAs + "\"\n");
            EXPECT_EQ(readBytes(savedAs), std::string("mesh for ") + next);
            expected.push_back(next);
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(entriesOf(folder), expected);
        }
        EXPECT_EQ(kindOf(taken), c.kind);
        if (c.kind == S_IFREG) {
            EXPECT_EQ(readBytes(taken), "an earlier mesh");
        }
        EXPECT_EQ(readBytes(temp.path("outside.txt")), "someone's notes");
        EXPECT_FALSE(fs::exists(temp.path("nowhere.txt")));
        fs::remove_all(folder);
    }

    // A free name is simply taken, silently; a name without an extension is numbered at its end.
    std::string savedAs, error;
    LogCapture log;
    ASSERT_TRUE(saveNewText(temp.path("notes"), "one", savedAs, error)) << error;
    ASSERT_TRUE(saveNewText(temp.path("notes"), "two", savedAs, error)) << error;
    EXPECT_EQ(savedAs, temp.path("notes-2"));
    EXPECT_EQ(readBytes(temp.path("notes")), "one");
    EXPECT_EQ(readBytes(temp.path("notes-2")), "two");
}

// Saves of one name at the same moment, from several threads, each get a name of their own: none replaces
// another, and every file is whole.
TEST(FileSaveNew, SavesOfOneNameAtOnceEachGetTheirOwnFile) {
    TempFolder temp;
    constexpr int kThreads = 8, kSavesEach = 5;
    std::vector<std::vector<std::string>> names(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kSavesEach; ++i) {
                std::string savedAs, error;
                const std::string content = "save " + std::to_string(t) + "." + std::to_string(i) + " " +
                                            std::string(70000, char('a' + t));
                if (saveNewText(temp.path("mesh_stuff_1.ply"), content, savedAs, error)) {
                    names[t].push_back(savedAs + "|" + content);
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<std::string> files;
    for (const auto& ofThread : names) {
        EXPECT_EQ(ofThread.size(), std::size_t(kSavesEach));
        for (const std::string& entry : ofThread) {
            const std::string path = entry.substr(0, entry.find('|'));
            EXPECT_EQ(readBytes(path), entry.substr(entry.find('|') + 1)) << path;
            files.push_back(fs::path(path).filename().string());
        }
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, entriesOf(temp.root)) << "each save a file of its own, and nothing else";
}

// A folder moved during a new file's save gets it under the name that was free, with nothing beside it.
TEST(FileSaveNew, AFolderMovedDuringTheSaveGetsTheWholeFileAndNoLeftover) {
    TempFolder temp;
    const fs::path before = temp.root / "before", after = temp.root / "after";
    fs::create_directory(before);
    writeBytes((before / "song 5.ply").string(), "an earlier mesh");
    const std::string content(300000, 'v');
    std::string savedAs, error;
    ASSERT_TRUE(ofSaveNewFile(
        (before / "song 5.ply").string(),
        [&](ofFileSink& sink) {
            sink.write(content.substr(0, 100000));
            fs::rename(before, after);
            sink.write(content.substr(100000));
        },
        "test", savedAs, error))
        << error;
    EXPECT_EQ(entriesOf(after), (std::vector<std::string>{"song 5-2.ply", "song 5.ply"}));
    EXPECT_EQ(readBytes((after / "song 5-2.ply").string()), content);
    EXPECT_EQ(readBytes((after / "song 5.ply").string()), "an earlier mesh");
}
