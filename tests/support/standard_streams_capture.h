#pragma once
// Captures everything written to the process's standard output and standard error (file descriptors 1
// and 2), including what C libraries print directly, for as long as the object lives.

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "file_bytes.h"

class StandardStreamsCapture {
public:
    StandardStreamsCapture() : out(redirect(1)), err(redirect(2)) {}
    ~StandardStreamsCapture() { stop(); }

    // Ends the capture (if still running) and returns what was written.
    std::string stdoutText() { stop(); return out.text; }
    std::string stderrText() { stop(); return err.text; }

private:
    struct Stream {
        int fd = -1, saved = -1;
        std::string path, text;
    };

    static Stream redirect(int fd) {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        Stream s;
        s.fd = fd;
        char path[] = "/tmp/vellomar-capture-XXXXXX";
        const int file = mkstemp(path);
        s.path = path;
        s.saved = dup(fd);
        dup2(file, fd);
        close(file);
        return s;
    }

    static void restore(Stream& s) {
        if (s.saved < 0) return;
        dup2(s.saved, s.fd);
        close(s.saved);
        s.saved = -1;
        s.text = readBytes(s.path);
        unlink(s.path.c_str());
    }

    void stop() {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        restore(out);
        restore(err);
    }

    Stream out, err;
};
