#pragma once
// Which source the PulseAudio (or PipeWire) server gives a recording stream that names no device.
//
// RtAudio's PulseAudio back end always opens a source by name, the server's default at the moment it
// looks; that passes over the client's own choice (PULSE_SOURCE=<source> for one run, or the client
// configuration's default-source). Asking the server with a stream that names no device honours both,
// so the kit opens what any other recording program would.

#include <chrono>
#include <string>

// The description (what RtAudio lists as the device's name) of that source; empty when no server answers
// within `timeLimit` or it cannot tell.
std::string ofPulseDefaultSourceDescription(std::chrono::milliseconds timeLimit);
