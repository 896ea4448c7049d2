#pragma once
// One client connection to the PulseAudio server (never spawning one), on a main loop of its own, for the
// kit's questions to the server and its own recording path. Whoever holds it drives it: every wait runs
// the loop on the calling thread until the condition holds or a deadline passes, so nothing here blocks
// past its deadline. Not shared between threads while it is being driven.

#include <chrono>
#include <functional>
#include <string>

struct pa_context;
struct pa_mainloop;
struct pa_operation;
struct pa_stream;

class ofServerConnection {
public:
    using Clock = std::chrono::steady_clock;

    // Starts connecting and waits until the connection is settled (ready or failed) or the deadline passes.
    explicit ofServerConnection(Clock::time_point deadline);
    ~ofServerConnection();
    ofServerConnection(const ofServerConnection&) = delete;
    ofServerConnection& operator=(const ofServerConnection&) = delete;

    // Waits again, until the new deadline, for a connection still unanswered.
    void settle(Clock::time_point deadline);

    bool ready() const;
    bool failed() const;
    // Still connecting when the deadline passed: something listens there but does not answer.
    bool unanswered() const { return connecting && !ready() && !failed(); }
    // The address the client library last tried (empty when it tried none).
    const char* address() const;

    // Runs the loop until `done` holds; false when the deadline passes first or the loop fails.
    bool run(Clock::time_point deadline, const std::function<bool()>& done);
    // Waits for an operation's reply (`done` set by its callback); cancels it when the deadline passes
    // first. True when it was answered.
    bool awaitReply(Clock::time_point deadline, pa_operation* operation, const bool& done);
    // Runs the loop until the stream is ready or has failed; false when the deadline passes first.
    bool awaitStream(Clock::time_point deadline, pa_stream* stream);

    // The description of the source of that name (its name when it has none); empty when the server does
    // not answer by the deadline.
    std::string sourceDescription(Clock::time_point deadline, const char* name);

    pa_context* context() const { return ctx; }
    pa_mainloop* loop() const { return mainloop; }

private:
    pa_mainloop* const mainloop;
    pa_context* ctx = nullptr;
    bool connecting = false;
};
