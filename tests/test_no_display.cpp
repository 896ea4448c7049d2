// Without a display the program must stop cleanly: a clear logged error and a non-zero exit status.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {
// exitCode stays -1 when the probe could not be started or did not exit normally, so neither case
// looks like a real status.
struct Outcome {
    int exitCode = -1;
    bool exitedNormally = false;
    std::string output;  // standard output and standard error
};

Outcome runProbe(const std::string& environment) {
    Outcome o;
    // HEADLESS_PROBE is joined at compile time to the literal before it; the environment prefix,
    // such as "env -u DISPLAY", changes only the probe's variables, and 2>&1 sends standard error
    // into the pipe so log lines from both streams land in output.
    const std::string command = environment + " " HEADLESS_PROBE " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return o;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) o.output += buffer.data();
    // pclose waits for the child and returns its wait status; after a signal death WIFEXITED is
    // false and exitCode is left at -1.
    const int status = pclose(pipe);
    o.exitedNormally = WIFEXITED(status);
    o.exitCode = o.exitedNormally ? WEXITSTATUS(status) : -1;
    return o;
}
}  // namespace

TEST(Headless, NoDisplayGivesAClearErrorAndExitStatusOne) {
    struct Case { const char* name; std::string environment; std::string reason; };
    const Case cases[] = {
        {"DISPLAY unset", "env -u DISPLAY -u WAYLAND_DISPLAY", "The DISPLAY environment variable is missing"},
        {"no server on the display", "env -u WAYLAND_DISPLAY DISPLAY=:987", "Failed to open display"},
    };
    for (const Case& c : cases) {
        const Outcome o = runProbe(c.environment);
        EXPECT_TRUE(o.exitedNormally) << c.name << ": no crash, no signal\n" << o.output;
        EXPECT_EQ(o.exitCode, 1) << c.name;
        EXPECT_NE(o.output.find("[error  ] ofAppGLFWWindow: couldn't open a window: X11: " + c.reason), std::string::npos)
            << c.name << "\n" << o.output;
        EXPECT_NE(o.output.find("[fatal  ] ofAppRunner: no window, so nothing can run"), std::string::npos) << o.output;
        // The absence of the probe's "app made" text is taken to mean no app code ran.
        EXPECT_EQ(o.output.find("app made"), std::string::npos) << "nothing of the app runs";
    }
}
