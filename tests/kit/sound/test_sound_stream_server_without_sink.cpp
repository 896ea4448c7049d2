// A sound server with a microphone and no output device (the private server of scripts/with-pulse.sh with
// its virtual sink unloaded and a pipe source, fed by the test, as its only device). It names no default
// sink, and RtAudio 5.2 crashes on that missing name when it lists the devices, so the stream records from
// the server's default source without RtAudio: the source is listed, capture opens, the tone played into
// it arrives, a source that goes away is a lost input, and capture comes back once the server has a sink
// and RtAudio can be used again.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "ofSoundStream.h"
#include "ofSoundStreamLimits_rtaudio.h"
#include "process.h"
#include "pulse_server.h"
#include "pulse_tsan_suppressions.h"

namespace {

using namespace audiotest;

const std::string kFifo = std::string(std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "/tmp") +
                          "/vellomar-tone.fifo";

// The virtual sink goes; a pipe source named "PipeSource" is the server's one device (it makes the pipe).
bool onlyThePipeSource() {
    return runShell("pactl unload-module module-null-sink && pactl load-module module-pipe-source source_name=psrc "
                    "file=" + kFifo + " format=float32le rate=48000 channels=1 "
                    "source_properties=device.description=PipeSource && pactl set-default-source psrc")
               .exitCode == 0;
}

bool serverNamesASourceAndNoSink() {
    const std::string info = runProcess({"pactl", "info"}).output;
    return info.find("\nDefault Sink: (null)\n") != std::string::npos &&
           info.find("\nDefault Source: psrc\n") != std::string::npos;
}

// Writes a sine into the pipe source's pipe for as long as it lives, never blocking on a full pipe.
class PipeTone {
public:
    PipeTone(double frequency, double amplitude) {
        fd = open(kFifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return;
        writer = std::thread([this, frequency, amplitude] {
            const double step = 2 * std::acos(-1.0) * frequency / 48000;
            std::vector<float> chunk(480);
            double phase = 0;
            size_t written = chunk.size() * sizeof(float);
            while (!stopping) {
                if (written == chunk.size() * sizeof(float)) {
                    for (float& sample : chunk) {
                        sample = float(amplitude * std::sin(phase));
                        phase = std::fmod(phase + step, 2 * std::acos(-1.0));
                    }
                    written = 0;
                }
                const ssize_t n = write(fd, reinterpret_cast<const char*>(chunk.data()) + written,
                                        chunk.size() * sizeof(float) - written);
                if (n > 0) {
                    written += size_t(n);
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            }
        });
    }
    ~PipeTone() {
        stopping = true;
        if (writer.joinable()) writer.join();
        if (fd >= 0) close(fd);
    }
    bool started() const { return fd >= 0; }

private:
    int fd = -1;
    std::atomic<bool> stopping{false};
    std::thread writer;
};

// Counts blocks, and in those that carry sound, the samples, their largest magnitude and the sign changes.
struct ToneInput : ofBaseSoundInput {
    std::atomic<long> blocks{0};
    std::atomic<long> soundSamples{0};
    std::atomic<long> crossings{0};
    std::atomic<float> peak{0};
    void audioReceived(float* samples, int n, int) override {
        blocks++;
        float largest = 0;
        long changes = 0;
        for (int i = 0; i < n; i++) {
            largest = std::max(largest, std::fabs(samples[i]));
            if (i > 0 && (samples[i - 1] < 0) != (samples[i] < 0)) changes++;
        }
        if (largest < 0.1f) return;
        soundSamples += n;
        crossings += changes;
        peak = std::max(peak.load(), largest);
    }
};

TEST(AudioServerWithoutSink, TheSourceIsListedAndCapturedAndComesBackAfterItIsLost) {
    ASSERT_GT(serverPid(), 0) << "run under scripts/with-pulse.sh";
    ASSERT_TRUE(onlyThePipeSource());
    ASSERT_TRUE(serverNamesASourceAndNoSink());

    LogCapture log;  // before set-up: the stream's threads start after it and see it
    ToneInput input;
    ofSoundStream stream;
    stream.listDevices();
    EXPECT_TRUE(stream.setup(0, 1, 48000, 256, 2)) << log.all();
    stream.setInput(input);
    EXPECT_EQ(log.stdoutText(), "[notice ] ofSoundStream: Pulse device 0: \"PipeSource\" [in:1 out:0] (default in)\n"
                                "[notice ] ofSoundStream: capturing from \"PipeSource\": 1 channel(s), 48000 Hz, 256 "
                                "frames per buffer\n");

    {
        PipeTone tone(440, 0.5);
        ASSERT_TRUE(tone.started());
        EXPECT_TRUE(pollUntil([&] { return stream.isRunning() && input.soundSamples >= 48000; },
                              std::chrono::seconds(15)))
            << input.blocks << " blocks, " << input.soundSamples << " samples with sound";
    }
    EXPECT_EQ(threadsNamed(ofRtAudioStreamLimits::audioThreadName), 1);
    // A 440 Hz sine at half scale: 880 sign changes a second.
    EXPECT_NEAR(input.peak.load(), 0.5f, 0.01f);
    EXPECT_NEAR(double(input.crossings) / double(input.soundSamples) * 48000, 880.0, 20.0);

    // The source goes: the input is lost, once; with a sink back, RtAudio captures again.
    ASSERT_EQ(runShell("pactl unload-module module-pipe-source").exitCode, 0);
    ASSERT_TRUE(pollUntil([&] { return !stream.isRunning(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(loadTheVirtualSink());
    EXPECT_TRUE(capturesSteadily(stream, input, input.blocks)) << log.all();
    EXPECT_NE(log.stdoutText().find(kBackOnTheVirtualSink), std::string::npos) << log.stdoutText();
    stream.close();
    EXPECT_EQ(threadsNamed(ofRtAudioStreamLimits::audioThreadName), 0);
    const std::string errors = log.stderrText();
    EXPECT_EQ(errors.rfind("[error  ] ofSoundStream: audio input lost (", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

}  // namespace
