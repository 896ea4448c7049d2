// Child processes for tests: posix_spawn, output into an unlinked temporary file (no pipe to drain, so
// a program that fills it or leaves children behind never blocks the test), a polled wait with a limit.

#include "process.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace {

// Everything before the first '='; an entry without '=' is its own name.
std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// Drops every inherited entry whose name is to be unset or set, then appends the set entries, so a
// set name ends up once, with the new value.
std::vector<std::string> environmentFor(const ProcessOptions& options) {
    std::vector<std::string> names = options.unsetEnvironment;
    for (const std::string& entry : options.setEnvironment) names.push_back(nameOf(entry));
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string line = *entry;
        bool kept = true;
        for (const std::string& name : names) kept = kept && nameOf(line) != name;
        if (kept) environment.push_back(line);
    }
    environment.insert(environment.end(), options.setEnvironment.begin(), options.setEnvironment.end());
    return environment;
}

// The pointers point into `words`, ending with the null that posix_spawn expects, and stay valid
// only while those strings are neither changed nor destroyed.
std::vector<char*> pointersTo(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(&word[0]);
    pointers.push_back(nullptr);
    return pointers;
}

// A file for the output that is gone from the folder as soon as it is made.
int anonymousFile() {
    // TMPDIR is used when it is set and not empty; otherwise /tmp.
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/vellomar-out-XXXXXX";
    // O_CLOEXEC keeps this descriptor out of every other child; the spawned one gets it only
    // through the dup2 file actions, whose copies do not carry the flag.
    const int fd = mkostemp(&pattern[0], O_CLOEXEC);
    // Once unlinked, the file lasts only while a descriptor holds it. On failure -1 is returned,
    // and the constructor then adds no redirection, so the child writes where the test does and
    // output() returns "".
    if (fd >= 0) unlink(pattern.c_str());
    return fd;
}

}  // namespace

Process::Process(const std::vector<std::string>& argv, const ProcessOptions& options) {
    using Output = ProcessOptions::Output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int inputEnds[2] = {-1, -1};
    // The child's standard input becomes the read end. If pipe2 fails, inputFd stays -1 and
    // write() returns false.
    if (options.pipeInput && pipe2(inputEnds, O_CLOEXEC) == 0) {
        posix_spawn_file_actions_adddup2(&actions, inputEnds[0], 0);
        inputFd = inputEnds[1];
    }
    switch (options.output) {
        case Output::Capture:
        case Output::CaptureStdout:
            outputFd = anonymousFile();
            if (outputFd >= 0) posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
            // With Capture, standard error is sent to the same file, so both streams end up in one
            // text in the order they were written.
            if (outputFd >= 0 && options.output == Output::Capture) posix_spawn_file_actions_adddup2(&actions, outputFd, 2);
            break;
        case Output::Discard:
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            // File actions run in order, so standard error becomes a copy of the standard output
            // opened just before.
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
            break;
        case Output::File:
            posix_spawn_file_actions_addopen(&actions, 1, options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
            break;
        case Output::Inherit: break;
    }
    // Signals the test ignores or blocks are not the child's business.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    // SIGKILL and SIGSTOP cannot be given a default action, so they are left out of the set.
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // These copies must outlive posix_spawnp, because the pointer arrays point into them.
    std::vector<std::string> args = argv, environment = environmentFor(options);
    std::vector<char*> argPointers = pointersTo(args), environmentPointers = pointersTo(environment);
    pid_t child = -1;
    // An empty argv, or a failed spawn, leaves pid at -1, so started() is false.
    if (!args.empty() &&
        posix_spawnp(&child, args[0].c_str(), &actions, &attributes, argPointers.data(), environmentPointers.data()) == 0) {
        pid = child;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent keeps only the write end, so once the child exits, writes fail with EPIPE instead
    // of blocking.
    if (inputEnds[0] >= 0) close(inputEnds[0]);
    if (pid <= 0) closeInput();
}

// Closing input first lets a child that reads its standard input see end of file and end on its
// own. It then gets SIGTERM and up to 5 s before SIGKILL, and the final blocking waitpid reaps it,
// so no zombie is left behind.
Process::~Process() {
    closeInput();
    if (running()) {
        kill(pid, SIGTERM);
        if (wait(5) < 0 && running()) kill(pid, SIGKILL);
    }
    if (pid > 0 && !ended) waitpid(pid, &status, 0);
    if (outputFd >= 0) close(outputFd);
}

bool Process::running() {
    if (pid <= 0 || ended) return false;
    // A child that has ended is reaped here, once; `status` is kept for wait() and endingSignal().
    if (waitpid(pid, &status, WNOHANG) == pid) ended = true;
    return !ended;
}

int Process::wait(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The pause doubles from 1 ms up to 20 ms: 1, 2, 4, 8, 16, 20, 20 and so on, so short programs
    // are noticed quickly.
    auto pause = std::chrono::milliseconds(1);
    while (running() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    if (!ended) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// running() reaps an ended child, so its pid, which another process could then take, is never
// signalled after that.
void Process::signal(int number) {
    if (running()) kill(pid, number);
}

bool Process::write(const void* data, std::size_t size) {
    if (inputFd < 0) return false;
    // A reader that has gone must fail the write, not end the test with SIGPIPE: the signal is held for
    // this thread and a pending one taken back before it is let through again.
    sigset_t pipeSignal, saved;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &saved);
    const char* bytes = static_cast<const char*>(data);
    bool ok = true;
    while (ok && size > 0) {
        const ssize_t n = ::write(inputFd, bytes, size);
        if (n > 0) {
            bytes += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EPIPE) {
            const timespec none{0, 0};
            // With a zero timeout, this takes back the SIGPIPE raised by the failed write, so it
            // is not delivered when the old mask returns.
            sigtimedwait(&pipeSignal, nullptr, &none);
            ok = false;
        } else {
            // Only EINTR retries the write; a zero return or any other error ends it with false.
            ok = n < 0 && errno == EINTR;
        }
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    return ok;
}

std::string Process::output() const {
    std::string text;
    if (outputFd < 0) return text;
    char buffer[8192];
    off_t at = 0;
    // pread reads from offset 0 without moving the file offset that the child writes at, so this
    // can be called while the child runs, and again later.
    for (ssize_t n; (n = pread(outputFd, buffer, sizeof buffer, at)) > 0; at += n) text.append(buffer, size_t(n));
    return text;
}

void Process::closeInput() {
    if (inputFd >= 0) close(inputFd);
    inputFd = -1;
}

ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    ProcessResult result;
    Process process(argv, options);
    result.started = process.started();
    if (!result.started) return result;
    // After a timeout, exitCode keeps the -1 of this wait even though the program is then killed.
    result.exitCode = process.wait(options.timeoutSeconds);
    if (process.running()) {
        result.timedOut = true;
        process.signal(SIGKILL);
        process.wait(10);
    }
    result.signal = process.endingSignal();
    result.output = process.output();
    return result;
}

ProcessResult runShell(const std::string& command, const ProcessOptions& options) {
    return runProcess({"/bin/sh", "-c", command}, options);
}

// Each quote closes the quoted word, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string shellQuote(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ProcessResult runChildTest(const std::string& filter, const ProcessOptions& options,
                           const std::vector<std::string>& launcher) {
    // readlink writes no terminating null, so the buffer is zeroed and one byte is kept free. On
    // failure, the result says the test never started.
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return {};
    std::vector<std::string> argv = launcher;
    // The launcher's words come first, so it receives the test program's path and its options as
    // its own arguments.
    argv.insert(argv.end(), {self, "--gtest_filter=" + filter, "--gtest_also_run_disabled_tests"});
    return runProcess(argv, options);
}

// The text runs from after the newline ending the first RUN line up to the earliest OK, FAILED or
// SKIPPED marker after it, or to the end when there is none. Without a RUN line, or a newline
// after it, the result is "".
std::string printedByTest(const std::string& output) {
    const std::size_t run = output.find("[ RUN      ] ");
    const std::size_t start = run == std::string::npos ? run : output.find('\n', run);
    if (start == std::string::npos) return "";
    std::size_t end = output.size();
    for (const char* after : {"[       OK ] ", "[  FAILED  ] ", "[  SKIPPED ] "}) end = std::min(end, output.find(after, start));
    return output.substr(start + 1, end - (start + 1));
}
