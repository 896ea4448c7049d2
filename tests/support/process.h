#pragma once
// Running other programs from tests, benchmarks and fuzz targets, the same way for every use: started with
// posix_spawn (a threaded test process is never forked) as a fresh program (every signal at its default
// action, none blocked), arguments passed as they are (a shell only when asked for), the environment
// adjusted per run, output captured, collected in a file or let through, and a time limit after which
// the program is killed.

#include <sys/types.h>
#include <sys/wait.h>

#include <string>
#include <vector>

struct ProcessOptions {
    enum class Output {
        Capture,      // standard output and standard error together, into the result
        CaptureStdout,  // standard output into the result; standard error passes through
        Inherit,      // both go where the test's own go
        Discard,      // both to /dev/null
        File,         // both into `outputFile`
    };
    Output output = Output::Capture;
    std::string outputFile;
    std::vector<std::string> setEnvironment;    // "NAME=value": added, or replacing the test's own
    std::vector<std::string> unsetEnvironment;  // names left out
    bool pipeInput = false;                     // standard input is a pipe that Process::write feeds
    double timeoutSeconds = 120;                // runProcess kills the program after this long
};

struct ProcessResult {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;  // -1 when it did not start, ended by a signal or timed out
    int signal = 0;     // the signal that ended it, if one did
    std::string output;
};

// A program running beside the caller. Ended when this goes (SIGTERM, SIGKILL a few seconds later if it
// is still there), and always waited for.
class Process {
public:
    // argv[0] is looked up in PATH unless it holds a '/'.
    explicit Process(const std::vector<std::string>& argv, const ProcessOptions& options = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return pid > 0; }
    bool running();
    // Waits until it ends or `seconds` pass. Its exit code, or -1 (still running, ended by a signal).
    int wait(double seconds);
    // The signal that ended it, 0 while it runs or when it exited.
    int endingSignal() const { return ended && WIFSIGNALED(status) ? WTERMSIG(status) : 0; }
    // Sends a signal (nothing once it has ended).
    void signal(int number);
    // Writes to its standard input (with `pipeInput`). False once the program no longer reads.
    bool write(const void* data, std::size_t size);
    // What was captured so far.
    std::string output() const;

private:
    void closeInput();

    pid_t pid = -1;
    bool ended = false;
    int status = 0;
    int inputFd = -1;
    int outputFd = -1;
};

// Runs a program to its end, or until the time limit, and returns what came of it.
ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});
// The same for a command line of /bin/sh.
ProcessResult runShell(const std::string& command, const ProcessOptions& options = {});
// Quotes a word for /bin/sh.
std::string shellQuote(const std::string& word);

// Runs test cases of the running test program (a gtest filter, disabled cases included) in a fresh
// process of it, started through `launcher` if one is given (a program that then runs the rest).
ProcessResult runChildTest(const std::string& filter, const ProcessOptions& options = {},
                           const std::vector<std::string>& launcher = {});
// What the test run by runChildTest printed itself: the lines between GoogleTest's own before and after it
// (up to the end when it ended the process).
std::string printedByTest(const std::string& output);
