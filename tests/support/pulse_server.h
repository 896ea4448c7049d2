#pragma once
// For the tests that run against the private PulseAudio server of scripts/with-pulse.sh: a tone player, an
// input that counts blocks, and control of the server itself for the tests that stop, freeze or restart it.

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "ofBaseSoundInput.h"
#include "poll_until.h"
#include "process.h"

namespace audiotest {

using Clock = std::chrono::steady_clock;

using ::pollUntil;

// How many of this process's threads carry the name.
inline int threadsNamed(const std::string& name) {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name) count++;
    }
    return count;
}

// Counts the blocks a sound stream delivers to it.
struct CountingInput : ofBaseSoundInput {
    std::atomic<long> blocks{0};
    void audioReceived(float*, int, int) override { blocks++; }
};

// Plays a sine into a sink of the server through pacat for as long as it lives.
class SinePlayer {
public:
    SinePlayer(double frequency, double amplitude, const std::string& sink = "vsink")
        : pacat({"pacat", "--playback", "--raw", "--format=float32le", "--rate=48000", "--channels=1",
                 "--latency-msec=30", "--device=" + sink},
                pipedAndQuiet()) {
        if (!pacat.started()) return;
        writer = std::thread([this, frequency, amplitude] {
            const double step = 2 * std::acos(-1.0) * frequency / 48000;
            std::vector<float> chunk(480);
            double phase = 0;
            while (!stopping) {
                for (float& sample : chunk) {
                    sample = float(amplitude * std::sin(phase));
                    phase = std::fmod(phase + step, 2 * std::acos(-1.0));
                }
                // pacat ends with the server in the tests that stop it.
                if (!pacat.write(chunk.data(), chunk.size() * sizeof(float))) break;
            }
        });
    }
    ~SinePlayer() {
        stopping = true;
        if (writer.joinable()) writer.join();
    }
    SinePlayer(const SinePlayer&) = delete;
    SinePlayer& operator=(const SinePlayer&) = delete;
    bool started() const { return pacat.started(); }

private:
    static ProcessOptions pipedAndQuiet() {
        ProcessOptions options;
        options.pipeInput = true;
        options.output = ProcessOptions::Output::Discard;
        return options;
    }

    Process pacat;
    std::atomic<bool> stopping{false};
    std::thread writer;
};

// The server's process id, 0 when not run under scripts/with-pulse.sh.
inline pid_t serverPid() {
    const char* pid = std::getenv("VELLOMAR_PULSE_PID");
    return pid ? pid_t(std::atoi(pid)) : 0;
}

inline bool serverAnswers() {
    ProcessOptions quiet;
    quiet.output = ProcessOptions::Output::Discard;
    return runProcess({"pactl", "info"}, quiet).exitCode == 0;
}

// True while every thread of the process is stopped by a stop signal (state T in its stat line).
inline bool processStopped(pid_t pid) {
    std::error_code error;
    std::filesystem::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task", error);
    if (error) return false;
    bool any = false;
    for (const auto& task : tasks) {
        std::ifstream stat(task.path() / "stat");
        const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const size_t nameEnd = line.rfind(')');  // the name in parentheses may hold anything
        if (nameEnd == std::string::npos || nameEnd + 2 >= line.size() || line[nameEnd + 2] != 'T') return false;
        any = true;
    }
    return any;
}

// Stops the server (SIGSTOP) and waits until every thread of it has stopped: kill() returns once the
// signal is sent, and a test that goes on before the stop has taken hold may still be answered.
inline bool stopServer(pid_t pid) {
    return kill(pid, SIGSTOP) == 0 && pollUntil([pid] { return processStopped(pid); }, std::chrono::seconds(5));
}

// Lets a server stopped with SIGSTOP go on when it goes out of scope, also when the test fails midway.
struct ThawOnExit {
    pid_t pid;
    ~ThawOnExit() { kill(pid, SIGCONT); }
};

// The notice a stream logs when it starts capturing from the virtual sink's monitor.
inline const std::string kCapturingFromTheVirtualSink =
    "[notice ] ofSoundStream: capturing from \"Monitor of VirtualSink\": 1 channel(s), 48000 Hz, 256 frames per buffer\n";

// The notice a stream logs when capture from the virtual sink's monitor is back after a loss or a stall.
inline const std::string kBackOnTheVirtualSink =
    "[notice ] ofSoundStream: audio input back: capturing from \"Monitor of VirtualSink\"\n";

// True once the stream runs and has delivered a steady flow of blocks to the input, within 15 s: a server
// that has just appeared, or a sink just loaded, takes a moment before blocks flow.
template <class Stream, class Input>
bool capturesSteadily(const Stream& stream, const Input& input, long blocksBefore = 0) {
    return pollUntil([&] { return stream.isRunning() && input.blocks >= blocksBefore + 20; },
                     std::chrono::seconds(15));
}

// Loads the virtual sink of scripts/with-pulse.sh again (after a test unloaded it), its monitor the
// default source.
inline bool loadTheVirtualSink() {
    return runShell("pactl load-module module-null-sink sink_name=vsink rate=48000 channels=1 "
                    "sink_properties=device.description=VirtualSink && pactl set-default-source vsink.monitor")
               .exitCode == 0;
}

// The server started again (same configuration, same socket) after the test killed the first one; stopped
// again when this goes out of scope.
class RestartedServer {
public:
    RestartedServer() {
        if (const char* command = std::getenv("VELLOMAR_PULSE_COMMAND")) {
            ProcessOptions inherit;
            inherit.output = ProcessOptions::Output::Inherit;
            server = std::make_unique<Process>(std::vector<std::string>{"/bin/sh", "-c", std::string("exec ") + command},
                                               inherit);
        }
    }

    // True once the new server answers.
    bool answering() const { return server && server->started() && pollUntil([] { return serverAnswers(); }); }

private:
    std::unique_ptr<Process> server;
};

}  // namespace audiotest
