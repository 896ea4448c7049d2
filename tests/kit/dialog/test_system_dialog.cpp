// The song-name box: a real GTK dialog under Xvfb, typed into and answered by xdotool as a user would.

#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "ofAppRunner.h"
#include "ofSystemDialog.h"
#include "ofTime.h"
#include "process.h"
#include "scripted_window.h"

namespace {

const std::string kQuestion = "Please Enter the name of the song";

// Finds the box by its title, focuses it (GTK ignores keys sent to an unfocused window) and plays `keys`.
std::future<ProcessResult> answerLikeAUser(const std::string& keys) {
    const std::string command = "W=$(timeout 20 xdotool search --sync --onlyvisible --name '^" + kQuestion +
                                "$' | head -1) && [ -n \"$W\" ] && xdotool windowfocus --sync $W && " + keys;
    return std::async(std::launch::async, [command] { return runShell(command); });
}

}  // namespace

TEST(SongNameDialog, AnswersAsTheUserLeavesIt) {
    struct Case {
        const char* what;
        std::string defaultText;
        std::string keys;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"typed, Enter", "", "xdotool type --delay 20 'My Song' && xdotool key Return", "My Song"},
        {"blanks only, Enter", "", "xdotool type --delay 20 '  ' && xdotool key Return", "  "},
        {"nothing typed, Enter", "", "xdotool key Return", ""},
        {"typed, Escape", "", "xdotool type --delay 20 'Lost' && xdotool key Escape", ""},
        {"default kept, Escape", "keep me", "xdotool type --delay 20 'x' && xdotool key Escape", "keep me"},
        {"default added to, Enter", "Take", "xdotool key End && xdotool type --delay 20 ' 2' && xdotool key Return",
         "Take 2"},
        {"Cancel button by keyboard", "dflt",
         "xdotool type --delay 20 'zz' && xdotool key shift+Tab && xdotool key shift+Tab && xdotool key space",
         "dflt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto driver = answerLikeAUser(c.keys);
        const std::string answer = ofSystemTextBoxDialog(kQuestion, c.defaultText);
        const ProcessResult drove = driver.get();
        ASSERT_EQ(drove.exitCode, 0) << drove.output;
        EXPECT_EQ(answer, c.expected);
    }
}

// Without a display there is no box: the default answer comes back and the log says why.
// While the box is shown the program's window is disabled: the box stays above it (transient for it) and a
// key pressed in the window meanwhile is dropped, not acted on once the box has closed.
TEST(SongNameDialog, TheProgramsWindowTakesNoInputWhileTheBoxIsShown) {
    const std::string title = "Vellomar modal probe";
    std::vector<int> keys;
    std::string answer;
    ProcessResult user;
    ofSetupOpenGL(320, 240, OF_WINDOW);
    auto app = std::make_shared<ScriptedApp>();
    app->onSetup = [&] { ofSetWindowTitle(title); };
    app->onKeyPressed = [&](int key) { keys.push_back(key); };
    app->onUpdate = [&] {
        if (ofGetFrameNum() == 2) {
            std::future<ProcessResult> pressing = std::async(std::launch::async, [&] {
                return runShell(
                    "W=$(timeout 20 xdotool search --sync --onlyvisible --name '^" + kQuestion +
                    "$' | head -1) && M=$(xdotool search --name '^" + title +
                    "$' | head -1) && [ -n \"$W\" ] && [ -n \"$M\" ] && "
                    "xprop -id $W WM_TRANSIENT_FOR | grep -qi \"$(printf '0x%x' $M)$\" && echo transient; "
                    "xdotool windowfocus --sync $M key d && sleep 0.3 && "
                    "xdotool windowfocus --sync $W && xdotool type --delay 20 ok && xdotool key Return");
            });
            answer = ofSystemTextBoxDialog(kQuestion, "");
            user = pressing.get();
        }
        if (ofGetFrameNum() == 20) closeWindowAfterThisFrame();
    };
    ASSERT_EQ(ofRunApp(app), 0);
    EXPECT_EQ(user.exitCode, 0) << user.output;
    EXPECT_NE(user.output.find("transient"), std::string::npos) << user.output;
    EXPECT_EQ(answer, "ok");
    EXPECT_EQ(keys, std::vector<int>{}) << "the key pressed in the window while the box was shown was acted on";
}

TEST(SongNameDialogDeathTest, NoDisplayGivesTheDefaultAnswer) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            const std::string answer = ofSystemTextBoxDialog(kQuestion, "fallback");
            std::exit(answer == "fallback" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "\\[error  \\] ofSystemTextBoxDialog: can't show the box .*no display");
}

// GTK is loaded by the first box, not at start-up: a run that never asks for a song name never pays for
// its libraries. Checked in a fresh process, where no box has been shown yet.
TEST(SongNameDialogDeathTest, GtkIsLoadedOnlyByTheFirstBox) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto gtkLoaded = [] { return dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD) != nullptr; };
    EXPECT_EXIT(
        {
            if (gtkLoaded()) std::exit(1);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            ofSystemTextBoxDialog(kQuestion, "fallback");
            std::exit(gtkLoaded() ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}
