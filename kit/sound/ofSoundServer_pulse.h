#pragma once
// What the kit asks the PulseAudio (or PipeWire) server itself, through its client library, before RtAudio
// goes near it. Every question gives up at its time limit, so a server that does not answer costs no more.
// Called from the sound stream's worker thread only; nothing here is shared between threads.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ofServerConnection;

// Whether RtAudio's PulseAudio back end may be used now.
enum class ofPulseServerState {
    absent,          // nothing to connect to (or the connection is refused): other audio systems may be tried
    notAnswering,    // connected, but no answer within the time limit (the server is stopped or hung)
    withoutDevices,  // answers, but names no default source: RtAudio 5.2's device listing would read
                     // through the missing name and crash, so it must not be asked
    withoutSink,     // answers and names a default source but no default sink: RtAudio must not be asked
                     // either (same crash); the kit records through the client library itself
                     // (ofSoundCapture_pulse.h)
    ready,           // answers and names both
};

// Which server answered: its random per-run cookie (a server started anew on the same socket has another
// one) and the address the client library reached it at.
struct ofPulseServerId {
    std::uint32_t cookie = 0;
    std::string address;
};

// `server`, when given, receives the answering server's id.
ofPulseServerState ofPulseServerStateNow(std::chrono::milliseconds timeLimit, ofPulseServerId* server = nullptr);

// Asks, as often as called, whether the server a stream was opened on is still there and still the same,
// through at most one connection at a time: a connection the server has not answered yet is kept and
// waited on by the next question, since a stopped server accepts none and every new one would wait in its
// listen queue until the queue is full.
class ofPulseServerProbe {
public:
    enum class Answer { same, notAnswering, gone, replaced };

    explicit ofPulseServerProbe(ofPulseServerId server);
    ~ofPulseServerProbe();
    ofPulseServerProbe(const ofPulseServerProbe&) = delete;
    ofPulseServerProbe& operator=(const ofPulseServerProbe&) = delete;

    // Waits for an answer at most `timeLimit`. Only a socket that is missing or refuses connections, or
    // another server answering, counts as gone or replaced; no answer, or a full listen queue, is
    // notAnswering.
    Answer ask(std::chrono::milliseconds timeLimit);

private:
    const ofPulseServerId server;
    std::unique_ptr<ofServerConnection> pending;  // the one connection, while it may still be answered
};

// Waits for a server that does not answer, through one connection kept from one call to the next (a new
// one each time would fill a stopped server's listen queue, as above).
class ofPulseServerWait {
public:
    ofPulseServerWait();
    ~ofPulseServerWait();
    ofPulseServerWait(const ofPulseServerWait&) = delete;
    ofPulseServerWait& operator=(const ofPulseServerWait&) = delete;

    // False while something listens but has not answered within `timeLimit` (the connection is kept for
    // the next call); true once it answers, or when there is nothing to connect to.
    bool over(std::chrono::milliseconds timeLimit);

private:
    std::unique_ptr<ofServerConnection> pending;
};

// Which source the server gives a recording stream that names no device: the description (what RtAudio
// lists as the device's name) of that source; empty when no server answers within `timeLimit` or it cannot
// tell.
//
// RtAudio's PulseAudio back end always opens a source by name, the server's default at the moment it
// looks; that passes over the client's own choice (PULSE_SOURCE=<source> for one run, or the client
// configuration's default-source). Asking the server with a stream that names no device honours both,
// so the kit opens what any other recording program would.
std::string ofPulseDefaultSourceDescription(std::chrono::milliseconds timeLimit);

// The server's sources, for the device list of a server that RtAudio must not be asked about; empty when
// no server answers within `timeLimit`.
struct ofPulseSourceInfo {
    std::string description;
    unsigned int channels = 0;
    bool isDefault = false;
};
std::vector<ofPulseSourceInfo> ofPulseSources(std::chrono::milliseconds timeLimit);
