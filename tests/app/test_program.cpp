// The whole program as a user meets it: started under Xvfb with a PulseAudio source playing a tone, driven
// by keys through xdotool, its files read back by independent readers, ended with Escape.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "file_bytes.h"
#include "ply_readers.h"
#include "poll_until.h"
#include "process.h"
#include "settings_default_file.h"
#include "temp_folder.h"

#ifndef VELLOMAR_PROGRAM
#error "VELLOMAR_PROGRAM must name the program under test"
#endif

namespace fs = std::filesystem;

namespace {

const std::string kTitle = "Vellomar - 's' to save - 'd' for debug";
const std::string kQuestion = "Please Enter the name of the song";

// A program of the test's with its output in a file; ended if the test leaves it running.
Process startLogged(const std::vector<std::string>& argv, const std::string& logPath) {
    ProcessOptions options;
    options.output = ProcessOptions::Output::File;
    options.outputFile = logPath;
    return Process(argv, options);
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        // A copy of the program, so its data folder ("data/" beside it) is this test's own.
        fs::copy_file(VELLOMAR_PROGRAM, dir + "/vellomar");
        const ProcessResult tone =
            runShell("sox -n -r 48000 -c 1 " + shellQuote(dir + "/tone.wav") + " synth 60 sine 440 vol 0.5");
        ASSERT_EQ(tone.exitCode, 0) << tone.output;
    }
    void TearDown() override {
        if (server > 0) kill(server, SIGCONT);  // a server the test froze goes on
        if (HasFailure()) std::cerr << "---- program output ----\n" << readBytes(dir + "/program.log") << "----\n";
    }

    std::string data(const std::string& name) const { return dir + "/data/" + name; }

    // Waits for the program's window to show; its id goes to `window`.
    bool findWindow() {
        const ProcessResult found =
            runShell("timeout 60 xdotool search --sync --onlyvisible --name '^Vellomar - ' | head -1");
        window = found.output.substr(0, found.output.find('\n'));
        EXPECT_FALSE(window.empty()) << found.output;
        return !window.empty();
    }

    // Stops the sound server of scripts/with-pulse.sh (SIGSTOP) until the test ends or lets it go on.
    bool freezeSoundServer() {
        const char* pid = std::getenv("VELLOMAR_PULSE_PID");
        EXPECT_NE(pid, nullptr) << "run under scripts/with-pulse.sh";
        server = pid ? pid_t(std::atoi(pid)) : 0;
        return server > 0 && kill(server, SIGSTOP) == 0;
    }

    // Presses Escape; the program must end with status 0. The seconds it took, also kept as a property.
    double secondsToEndOnEscape(Process& program) {
        press("Escape");
        const auto pressed = std::chrono::steady_clock::now();
        const int status = program.wait(30);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
        RecordProperty("seconds_from_escape_to_exit", std::to_string(seconds));
        EXPECT_EQ(status, 0) << "the program did not end";
        return seconds;
    }

    // Focuses the program's window and presses one key there.
    void press(const std::string& key) {
        const ProcessResult r = runShell("xdotool windowfocus --sync " + window + " key " + key);
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }

    // 's', then the song-name box answered with `keys`; returns the data folder's new PLY file.
    std::string saveMesh(const std::string& keys) {
        const std::vector<std::string> before = plyFiles();
        press("s");
        const ProcessResult r =
            runShell("W=$(timeout 30 xdotool search --sync --onlyvisible --name '^" + kQuestion +
                "$' | head -1) && [ -n \"$W\" ] && xdotool windowfocus --sync $W && " + keys);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        std::string added;
        pollUntil(
            [&] {
                for (const std::string& f : plyFiles()) {
                    if (std::find(before.begin(), before.end(), f) == before.end()) added = f;
                }
                return !added.empty();
            },
            std::chrono::seconds(30));
        return added;
    }

    std::vector<std::string> plyFiles() const {
        std::vector<std::string> files;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir + "/data", ec)) {
            if (e.path().extension() == ".ply") files.push_back(e.path().filename().string());
        }
        return files;
    }

    std::string xpath(const std::string& file, const std::string& expression) {
        std::string value = runShell("xmllint --xpath " + shellQuote(expression) + " " + shellQuote(file)).output;
        while (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }

    // The screen as Xvfb shows it now.
    std::string screenshot() {
        const std::string path = dir + "/screen.png";
        const ProcessResult r = runShell("import -window root " + shellQuote(path));
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return path;
    }

    // Waits until the window has been drawn into: the background's white edge where a window nothing has
    // drawn into is black.
    bool drawnWithin(std::chrono::seconds deadline) {
        return pollUntil([&] { return pixel(screenshot(), 1270, 400) != "0 0 0"; }, deadline);
    }

    // Share of near-black pixels in a w x h box at (x, y): the debug overlay's text boxes are black.
    double darkShare(const std::string& png, int x, int y, int w, int h) {
        const std::string crop = std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" +
                                 std::to_string(y);
        const std::string out = runShell("convert " + shellQuote(png) + " -crop " + crop +
                                    " +repage -colorspace Gray -threshold 20% -format '%[fx:1-mean]' info:")
                                    .output;
        return std::atof(out.c_str());
    }

    // "r g b" of one pixel, 0..255.
    std::string pixel(const std::string& png, int x, int y) {
        const std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
        return runShell("convert " + shellQuote(png) + " -format '%[fx:int(255*" + at + ".r+0.5)] %[fx:int(255*" + at +
                   ".g+0.5)] %[fx:int(255*" + at + ".b+0.5)]' info:")
            .output;
    }

    TempFolder temp;
    const std::string dir = temp.root.string();
    std::string window;
    pid_t server = 0;  // the sound server, once the test has frozen it
};

}  // namespace

TEST_F(Program, RunsTakesKeysAndEndsOnEscape) {
    Process program = startLogged({dir + "/vellomar"}, dir + "/program.log");
    Process tone = startLogged({"paplay", dir + "/tone.wav"}, dir + "/paplay.log");

    // The window: its title and size.
    ASSERT_TRUE(findWindow());
    EXPECT_EQ(runShell("xdotool getwindowname " + window).output, kTitle + "\n");
    EXPECT_NE(runShell("xdotool getwindowgeometry " + window).output.find("Geometry: 1280x800"), std::string::npos);

    // Let the mesh grow from the tone; each try saves what has grown so far.
    plytest::ParsedPly grown;
    std::string grownFile;
    for (int attempt = 0; attempt < 20 && grown.vertices.empty(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::string file = saveMesh("xdotool type --delay 20 'Grow " + std::to_string(attempt) +
                                          "' && xdotool key Return");
        ASSERT_EQ(file.rfind("Grow " + std::to_string(attempt) + " ", 0), 0u) << file;
        grownFile = file;
        grown = plytest::readWithPython(data(file));
        ASSERT_TRUE(grown.ok) << grown.error;
    }
    ASSERT_FALSE(grown.vertices.empty()) << "the mesh never grew from the tone";
    EXPECT_FALSE(grown.faces.empty());
    const plytest::AssimpCounts counts = plytest::readWithAssimp(data(grownFile));
    EXPECT_GT(counts.vertices, 0) << counts.output;

    // 'p' pauses: two saves a while apart hold the same mesh.
    press("p");
    const std::string pausedA = saveMesh("xdotool type --delay 20 'Paused' && xdotool key Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const std::string pausedB = saveMesh("xdotool key Escape");  // Escape: the default name
    ASSERT_FALSE(pausedA.empty());
    ASSERT_EQ(pausedB.rfind("mesh_stuff_", 0), 0u) << pausedB;
    EXPECT_EQ(readBytes(data(pausedA)), readBytes(data(pausedB)));
    EXPECT_GT(plytest::readWithPython(data(pausedA)).vertices.size(), 0u);

    // 'r' empties the mesh; still paused, it stays empty.
    press("r");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string empty = saveMesh("xdotool key Return");
    const std::string emptyPly =
        "ply\nformat ascii 1.0\nelement face 0\nproperty list uchar int vertex_indices\nend_header\n";
    EXPECT_EQ(readBytes(data(empty)), emptyPly);

    // 'd' hides the debug overlay (its text boxes at the top); the white dot follows the mouse.
    ASSERT_EQ(runShell("xdotool mousemove --sync 900 600").exitCode, 0);
    EXPECT_TRUE(pollUntil([&] { return darkShare(screenshot(), 340, 5, 220, 240) > 0.1; }, std::chrono::seconds(10)));
    press("d");
    EXPECT_TRUE(pollUntil([&] { return darkShare(screenshot(), 340, 5, 220, 240) == 0.0; }, std::chrono::seconds(10)));
    EXPECT_TRUE(pollUntil([&] { return pixel(screenshot(), 900, 600) == "255 255 255"; }, std::chrono::seconds(10)));
    EXPECT_NE(pixel(screenshot(), 915, 600), "255 255 255");  // background beside the dot

    // 'j' writes the panel's values, which an XML parser reads.
    press("j");
    const std::string settings = data("settings.xml");
    ASSERT_TRUE(pollUntil([&] { return fs::exists(settings); }, std::chrono::seconds(10)));
    const ProcessResult lint = runShell("xmllint --noout " + shellQuote(settings));
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
    EXPECT_EQ(xpath(settings, "string(/Parameters/group/Show_Debug)"), "0");
    EXPECT_EQ(xpath(settings, "string(/Parameters/group/Pause_Mesh)"), "1");

    // 'p' resumes growth, 'l' brings back the saved pause at once, upper-case 'P' is no command: after a
    // reset the mesh stays empty.
    press("p");
    press("l");
    press("P");
    press("r");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(readBytes(data(saveMesh("xdotool key Return"))), emptyPly);

    // '1' runs the media player's command; where it can't run, the program only logs it.
    press("1");
    ASSERT_TRUE(pollUntil([&] { return readBytes(dir + "/program.log").find("pause command failed") != std::string::npos; },
                          std::chrono::seconds(10)));
    EXPECT_TRUE(program.running());

    press("Escape");
    EXPECT_EQ(program.wait(30), 0);
}

// Escape while the sound server is frozen (SIGSTOP): the program must still end, within about 2 s, with
// one line saying the server did not answer.
TEST_F(Program, EndsOnEscapeWhileTheSoundServerIsFrozen) {
    Process program = startLogged({dir + "/vellomar"}, dir + "/program.log");
    ASSERT_TRUE(findWindow());
    ASSERT_TRUE(pollUntil([&] { return readBytes(dir + "/program.log").find("capturing from") != std::string::npos; },
                          std::chrono::seconds(30)));
    std::this_thread::sleep_for(std::chrono::seconds(1));  // blocks flow; the audio thread sits in its reads

    ASSERT_TRUE(freezeSoundServer());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LT(secondsToEndOnEscape(program), 2.0);
    const std::string log = readBytes(dir + "/program.log");
    EXPECT_NE(log.find("[error  ] ofSoundStream: the sound server did not answer within 1000 ms"), std::string::npos)
        << log;
}

// A sound server frozen before the program starts (SIGSTOP): the audio libraries would wait about a minute
// and a half for it. The window must draw and answer Escape anyway, at once, with one line saying the
// server did not answer.
TEST_F(Program, DrawsAndEndsOnEscapeAtOnceWhenTheSoundServerIsFrozenAtStart) {
    ASSERT_TRUE(freezeSoundServer());
    const auto started = std::chrono::steady_clock::now();
    Process program = startLogged({dir + "/vellomar"}, dir + "/program.log");
    ASSERT_TRUE(findWindow());
    const bool drawn = drawnWithin(std::chrono::seconds(20));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    RecordProperty("seconds_from_start_to_drawn", std::to_string(seconds));
    EXPECT_TRUE(drawn) << "the window was not drawn within 20 s of showing";

    EXPECT_LT(secondsToEndOnEscape(program), 2.5);
    const std::string log = readBytes(dir + "/program.log");
    EXPECT_NE(log.find("[warning] ofSoundStream: the sound server did not answer within 1000 ms"), std::string::npos)
        << log;
}

// Started with standard input, output or error closed, as some launchers and daemon tools do: the first
// files the program opens would take those numbers, the X connection among them, and log lines would be
// written into it.
TEST_F(Program, DrawsAndEndsOnEscapeWithStandardStreamsClosed) {
    const struct {
        const char* closed;
        const char* redirections;
    } cases[] = {
        {"input", "<&-"}, {"output", ">&-"}, {"error", "2>&-"}, {"output and error", ">&- 2>&-"},
        {"all three", "<&- >&- 2>&-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("closed: ") + c.closed);
        const std::string command = std::string("exec \"$0\" ") + c.redirections;
        Process program = startLogged({"/bin/sh", "-c", command, dir + "/vellomar"}, dir + "/program.log");
        ASSERT_TRUE(findWindow());
        EXPECT_TRUE(drawnWithin(std::chrono::seconds(20))) << "the window was not drawn within 20 s of showing";
        secondsToEndOnEscape(program);
    }
}

// Output into a pipe whose reader goes away (`vellomar 2>&1 | head -1`): the lines after it go nowhere and
// the program runs on, drawing and taking keys.
TEST_F(Program, RunsOnWhenTheReaderOfItsOutputGoesAway) {
    const std::string pipePath = dir + "/output";
    ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
    Process reader = startLogged({"/bin/sh", "-c", "head -n 1 < \"$0\" > \"$1\"", pipePath, dir + "/first-line"},
                                 dir + "/head.log");
    ProcessOptions intoPipe;
    intoPipe.output = ProcessOptions::Output::Discard;
    Process program({"/bin/sh", "-c", "exec \"$0\" > \"$1\" 2>&1", dir + "/vellomar", pipePath}, intoPipe);
    ASSERT_EQ(reader.wait(60), 0) << "nothing came out of the program";
    EXPECT_EQ(readBytes(dir + "/first-line").rfind("[", 0), 0u) << readBytes(dir + "/first-line");

    ASSERT_TRUE(findWindow());
    ASSERT_TRUE(drawnWithin(std::chrono::seconds(20))) << "the window was not drawn within 20 s of showing";
    // More lines for the pipe nobody reads: the media player's command fails with a warning each time.
    press("1");
    press("1");
    // Frames still come: 'd' hides the debug overlay's black text boxes.
    EXPECT_TRUE(pollUntil([&] { return darkShare(screenshot(), 340, 5, 220, 240) > 0.1; }, std::chrono::seconds(10)));
    press("d");
    EXPECT_TRUE(pollUntil([&] { return darkShare(screenshot(), 340, 5, 220, 240) == 0.0; }, std::chrono::seconds(10)));
    EXPECT_TRUE(program.running());
    secondsToEndOnEscape(program);
}

// The first slice the running program grows, saved before the next: with 32 bands, 36 vertices and 12 faces
// that are the consecutive triples 3 0 1 2 to 3 33 34 35 (a first slice has no triangles of its own).
TEST_F(Program, SavesItsFirstGrownSliceAsThirtySixVerticesAndTwelveFaces) {
    // One slice per 300 frames (a value only the settings file can give), so saves about a second apart
    // catch the first slice alone; noise, so every band has a level.
    fs::create_directories(dir + "/data");
    std::string settings = kDefaultFile;
    const std::string skip = "<Sample_frame_skip>2<";
    settings.replace(settings.find(skip), skip.size(), "<Sample_frame_skip>300<");
    std::ofstream(data("settings.xml"), std::ios::binary) << settings;
    const ProcessResult noise =
        runShell("sox -n -r 48000 -c 1 " + shellQuote(dir + "/noise.wav") + " synth 60 whitenoise vol 0.5");
    ASSERT_EQ(noise.exitCode, 0) << noise.output;

    Process program = startLogged({dir + "/vellomar"}, dir + "/program.log");
    Process player = startLogged({"paplay", dir + "/noise.wav"}, dir + "/paplay.log");
    ASSERT_TRUE(findWindow());

    std::string file;
    plytest::ParsedPly ply;
    for (int attempt = 0; attempt < 40 && ply.vertices.empty(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        file = saveMesh("xdotool key Return");
        ASSERT_FALSE(file.empty());
        ply = plytest::readWithPython(data(file));
        ASSERT_TRUE(ply.ok) << ply.error;
    }
    ASSERT_FALSE(ply.vertices.empty()) << "no slice grew from the noise";
    EXPECT_EQ(ply.vertices.size(), 36u);
    ASSERT_EQ(ply.faces.size(), 12u);
    for (long f = 0; f < 12; ++f) EXPECT_EQ(ply.faces[size_t(f)], (std::vector<long>{3 * f, 3 * f + 1, 3 * f + 2}));

    // The text itself: the header, then 36 vertex lines, then the face lines, nothing after.
    std::istringstream text(readBytes(data(file)));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    const std::vector<std::string> header = {
        "ply", "format ascii 1.0", "element vertex 36", "property float x", "property float y", "property float z",
        "property uchar red", "property uchar green", "property uchar blue", "property uchar alpha",
        "element face 12", "property list uchar int vertex_indices", "end_header"};
    ASSERT_EQ(lines.size(), header.size() + 36 + 12);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 13), header);
    EXPECT_EQ(lines[13 + 36], "3 0 1 2");
    EXPECT_EQ(lines.back(), "3 33 34 35");

    press("Escape");
    EXPECT_EQ(program.wait(30), 0);
}
