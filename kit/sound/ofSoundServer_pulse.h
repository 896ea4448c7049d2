#pragma once
// What the kit asks the PulseAudio (or PipeWire) server itself, through its client library, before RtAudio
// goes near it. Every question gives up at its time limit, so a server that does not answer costs no more.

#include <chrono>
#include <cstdint>
#include <string>

// Whether RtAudio's PulseAudio back end may be used now.
enum class ofPulseServerState {
    absent,          // nothing to connect to (or the connection is refused): other audio systems may be tried
    notAnswering,    // connected, but no answer within the time limit (the server is stopped or hung)
    withoutDevices,  // answers, but names no default sink or source: RtAudio 5.2's device listing would
                     // read through the missing name and crash, so it must not be asked
    ready,           // answers and names both
};

// `instance`, when given, receives the answering server's random per-run cookie: a server started anew on
// the same socket has another one.
ofPulseServerState ofPulseServerStateNow(std::chrono::milliseconds timeLimit, std::uint32_t* instance = nullptr);

// Which source the server gives a recording stream that names no device: the description (what RtAudio
// lists as the device's name) of that source; empty when no server answers within `timeLimit` or it cannot
// tell.
//
// RtAudio's PulseAudio back end always opens a source by name, the server's default at the moment it
// looks; that passes over the client's own choice (PULSE_SOURCE=<source> for one run, or the client
// configuration's default-source). Asking the server with a stream that names no device honours both,
// so the kit opens what any other recording program would.
std::string ofPulseDefaultSourceDescription(std::chrono::milliseconds timeLimit);
