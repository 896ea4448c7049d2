// Without a display the program must stop cleanly: a clear logged error and a non-zero exit status.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"

// Runs the headless probe with DISPLAY and WAYLAND_DISPLAY removed, once with no display named and
// once naming a display that has no server, and checks that each run ends with exit status 1, logs
// the X11 reason under the window module, logs a fatal line from the runner, and never prints the
// probe's "app made" line.
TEST(Headless, NoDisplayGivesAClearErrorAndExitStatusOne) {
    struct Case { const char* name; std::vector<std::string> setEnvironment; std::string reason; };
    const Case cases[] = {
        {"DISPLAY unset", {}, "The DISPLAY environment variable is missing"},
        {"no server on the display", {"DISPLAY=:987"}, "Failed to open display"},
    };
    for (const Case& c : cases) {
        ProcessOptions options;
        // Both display variables are removed in every case, so only the case's own setting decides
        // which display is tried.
        options.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY"};
        options.setEnvironment = c.setEnvironment;
        const ProcessResult o = runProcess({HEADLESS_PROBE}, options);
        EXPECT_EQ(o.exitCode, 1) << c.name << ": exit status 1, no crash, no signal\n" << o.output;
        EXPECT_NE(o.output.find("[error  ] ofAppGLFWWindow: couldn't open a window: X11: " + c.reason), std::string::npos)
            << c.name << "\n" << o.output;
        EXPECT_NE(o.output.find("[fatal  ] ofAppRunner: no window, so nothing can run"), std::string::npos) << o.output;
        // The missing "app made" line is how the test sees that none of the app's code ran.
        EXPECT_EQ(o.output.find("app made"), std::string::npos) << "nothing of the app runs";
    }
}
