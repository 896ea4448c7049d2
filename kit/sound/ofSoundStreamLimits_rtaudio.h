#pragma once
// The RtAudio sound stream's time limits, the names of its threads and of its log module: what the
// stream's files share, and what tests wait for and look for. Constants only; any thread may read them.

#include <chrono>

struct ofRtAudioStreamLimits {
    // How long listing, set-up and closing wait for the audio system, how often a missing input is tried
    // again, and how long without a block counts as a stall (longer when a block itself lasts longer).
    static constexpr std::chrono::milliseconds answerTimeLimit{1000};
    static constexpr std::chrono::milliseconds closeTimeLimit{1000};
    static constexpr std::chrono::milliseconds reopenInterval{2000};
    static constexpr std::chrono::milliseconds stallTimeLimit{500};

    // Names of the stream's threads, as thread lists and debuggers show them.
    static constexpr const char* audioThreadName = "ofSoundAudio";
    static constexpr const char* watcherThreadName = "ofSoundWatch";  // the worker
    static constexpr const char* closerThreadName = "ofSoundClose";

    static constexpr const char* logModule = "ofSoundStream";
};
