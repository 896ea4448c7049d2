// Saving a file, the one rule behind the settings file and the mesh file: a regular file is replaced
// whole through a short hidden temporary name, what is not a regular file is never replaced, a folder
// that takes no new files is written in place with a warning.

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
#include <iostream>
#include <string>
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

// Any name the file system takes (up to 255 bytes) is the name written: the temporary file beside it has a
// short hidden name of its own, whatever the target is called, and is gone afterwards.
TEST(FileSave, AnyNameTheFileSystemTakesIsTheNameWritten) {
    TempFolder temp;
    const mode_t expectedMode = 0666 & ~currentUmask();
    for (std::size_t length : {1u, 100u, 240u, 241u, 250u, 255u}) {
        SCOPED_TRACE("a name of " + std::to_string(length) + " bytes");
        const std::string target = temp.path(std::string(length, 'M'));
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
        EXPECT_EQ(duringTheSave[0].front(), '.') << duringTheSave[0];
        EXPECT_LE(duringTheSave[0].size(), 16u) << duringTheSave[0];
        EXPECT_EQ(entriesOf(temp.root), std::vector<std::string>{std::string(length, 'M')});
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, expectedMode);  // a new file gets the usual permissions
        fs::remove(target);
    }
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
