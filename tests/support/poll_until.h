#pragma once
// Waiting for something a test cannot be told about: asked about once per frame until it holds.

#include <chrono>
#include <functional>
#include <thread>

// Calls `done` about once per frame until it returns true or the deadline passes (then once more).
inline bool pollUntil(const std::function<bool()>& done, std::chrono::seconds deadline = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    return done();
}
