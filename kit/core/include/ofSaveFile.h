#pragma once
// The one way the kit saves a file.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// Where a save's bytes go. Writes are buffered and reach the file as the buffer fills; the first failure
// sticks (later writes are dropped) and fails the save. Made by ofSaveFile for its producer.
class ofFileSink {
public:
    explicit ofFileSink(int fd);
    ofFileSink(const ofFileSink&) = delete;
    ofFileSink& operator=(const ofFileSink&) = delete;

    void write(const char* data, std::size_t size);
    void write(const std::string& text) { write(text.data(), text.size()); }
    // True once a write has failed: a producer may stop early.
    bool failed() const { return errorNumber != 0; }

    // Writes out what is buffered. False, with errorCode() the system's error, when anything failed.
    bool flush();
    int errorCode() const { return errorNumber; }

private:
    // Writes straight to the file, all of it unless a write fails.
    void writeOut(const char* data, std::size_t size);

    int fd;
    int errorNumber = 0;
    std::size_t used = 0;
    std::unique_ptr<char[]> buffer;
};

// Writes a file's content into the sink it is given.
using ofFileProducer = std::function<void(ofFileSink&)>;

// Saves a file whose content `produce` writes. One rule for every file the kit saves:
// - A regular file, new or existing (symbolic links are followed and stay links), is replaced whole: the
//   bytes go to a hidden temporary file beside it, named after it (".<name>.vellomar-save-" and six letters
//   or digits), which is flushed to disk and renamed over the target, so no reader ever sees a partial file
//   and a failed save keeps the old one. A replaced file keeps its permissions; one the user may not write
//   is left alone; hard links to it keep the old file. Temporary files of that shape that an interrupted
//   save left in the folder long ago are removed afterwards, with a notice under `module`.
// - The folder is opened once and everything happens relative to it: a folder moved during the save gets
//   the whole file, and nothing is left in it.
// - A loop of links, or a chain longer than the system follows, is refused: "Too many levels of symbolic
//   links".
// - When that temporary file cannot be made (a folder that takes no new entries while the file itself is
//   writable), the target is written in place instead, and a warning under `module` says the save was
//   not atomic.
// - What is not a regular file is never replaced: a character device or a pipe is written in place, as a
//   plain write would do, without ever blocking for long: one that takes nothing for 2 seconds, or whose
//   reader goes away, fails the save (the broken-pipe signal is ignored unless the program handles it).
//   A folder, a block device, a socket and a pipe that nothing reads are refused.
// A missing folder is made first, with its parents, by ofDirectory::createDirectory (which logs its own
// error). False, with error saying why, when the content was not all written.
bool ofSaveFile(const std::string& path, const ofFileProducer& produce, const std::string& module,
                std::string& error);
// The same for content already in memory.
bool ofSaveFile(const std::string& path, const std::string& bytes, const std::string& module, std::string& error);

// Saves a new file and never replaces anything: the bytes are written to a temporary file as above, which
// then takes `path`'s name, or when that name is taken by anything at all (a file, a link, a folder, a
// device) the first free one of "<name>-2<.ext>", "<name>-3<.ext>", ..., each claimed in one step with
// the check, so that no other save can take it in between. A numbered name is logged as a notice under
// `module`. savedAs gets the path written. False, with error saying why, when nothing was saved.
bool ofSaveNewFile(const std::string& path, const ofFileProducer& produce, const std::string& module,
                   std::string& savedAs, std::string& error);

// Removes the temporary files that interrupted saves left beside `path` long ago (as a save does after
// writing), with the same notice under `module`: for files that are read at every start and seldom
// written. Returns how many.
int ofRemoveSaveLeftovers(const std::string& path, const std::string& module);
