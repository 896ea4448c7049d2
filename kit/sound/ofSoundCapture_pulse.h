#pragma once
// Recording from the PulseAudio server's default source through its client library, for a server that
// RtAudio must not be asked about: one with a source but no sink (see ofSoundServer_pulse.h).
//
// open() runs on the stream's worker thread and waits for the server at most its time limit. start()
// starts the reading thread, which delivers each full block and reports the first failure of the
// connection or stream through the given functions; stop() ends it and returns at once, whatever the
// server does (the thread only ever waits in its main loop's poll, which stop() wakes).

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct pa_stream;
class ofServerConnection;

class ofPulseCapture {
public:
    using Deliver = void (*)(void* user, float* samples, unsigned int nFrames);
    using Fail = void (*)(void* user, const char* reason);

    ofPulseCapture();
    ~ofPulseCapture();  // stops
    ofPulseCapture(const ofPulseCapture&) = delete;
    ofPulseCapture& operator=(const ofPulseCapture&) = delete;

    // Connects a recording stream of 32-bit float samples to the source the server gives a stream that
    // names none. Empty when it is recording, else why not.
    std::string open(int channels, int sampleRate, int framesPerBlock, std::chrono::milliseconds timeLimit);
    // The description of the source it records from (what RtAudio would list as the device's name).
    const std::string& sourceDescription() const { return description; }

    void start(Deliver deliver, Fail fail, void* user);
    void stop();

private:
    void readUntilStopped();             // reading thread
    void reportFailure();                // reading thread
    static void onRead(pa_stream*, size_t, void* self);
    static void onStateChange(void* self);

    std::unique_ptr<ofServerConnection> connection;
    pa_stream* stream = nullptr;
    std::string description;
    unsigned int frames = 0;
    unsigned int channels = 0;

    // Reading thread only, once started.
    std::vector<float> block;
    size_t filled = 0;
    bool failureTold = false;
    Deliver deliver = nullptr;
    Fail fail = nullptr;
    void* user = nullptr;

    std::atomic<bool> quit{false};
    std::thread reader;
};
