#include "ofSoundServer_pulse.h"

#include <pulse/pulseaudio.h>

#include <functional>

#include "ofFileUtils.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs the main loop until `done` holds; false when the deadline passes first or the loop fails.
bool runUntil(pa_mainloop* loop, Clock::time_point deadline, const std::function<bool()>& done) {
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        if (pa_mainloop_prepare(loop, static_cast<int>(left)) < 0) return false;
        if (pa_mainloop_poll(loop) < 0) return false;
        if (pa_mainloop_dispatch(loop) < 0) return false;
    }
    return true;
}

// One client connection to the server (never spawning one), for the questions below.
class PulseConnection {
public:
    explicit PulseConnection(Clock::time_point deadline) : deadline(deadline), loop(pa_mainloop_new()) {
        if (loop == nullptr) return;
        context = pa_context_new(pa_mainloop_get_api(loop), ofFilePath::getCurrentExeName().c_str());
        if (context == nullptr || pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return;
        connecting = true;
        settled = run([this] {
            const pa_context_state_t state = pa_context_get_state(context);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        });
    }
    ~PulseConnection() {
        if (connecting) pa_context_disconnect(context);
        if (context != nullptr) pa_context_unref(context);
        if (loop != nullptr) pa_mainloop_free(loop);
    }
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    bool ready() const { return settled && pa_context_get_state(context) == PA_CONTEXT_READY; }
    // Still connecting when the deadline passed: something listens there but does not answer.
    bool unanswered() const { return connecting && !settled; }

    bool run(const std::function<bool()>& done) { return runUntil(loop, deadline, done); }
    pa_context* get() const { return context; }

private:
    const Clock::time_point deadline;
    pa_mainloop* const loop;
    pa_context* context = nullptr;
    bool connecting = false;
    bool settled = false;
};

// Waits for an operation's reply; cancels it when the deadline passes first. True when it was answered.
bool awaitReply(PulseConnection& connection, pa_operation* operation, const bool& done) {
    if (operation == nullptr) return false;
    const bool answered = connection.run([&done] { return done; });
    if (!answered) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return answered;
}

// The name of the source a corked recording stream without a device is connected to.
std::string defaultSourceName(PulseConnection& connection) {
    const pa_sample_spec spec = {PA_SAMPLE_FLOAT32LE, 48000, 1};
    pa_stream* stream = pa_stream_new(connection.get(), "default source", &spec, nullptr);
    if (stream == nullptr) return "";
    std::string name;
    if (pa_stream_connect_record(stream, nullptr, nullptr, PA_STREAM_START_CORKED) >= 0) {
        const bool settled = connection.run([stream] {
            const pa_stream_state_t state = pa_stream_get_state(stream);
            return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
        });
        if (settled && pa_stream_get_state(stream) == PA_STREAM_READY) {
            if (const char* device = pa_stream_get_device_name(stream)) name = device;
        }
        pa_stream_disconnect(stream);
    }
    pa_stream_unref(stream);
    return name;
}

std::string sourceDescription(PulseConnection& connection, const std::string& name) {
    struct Lookup {
        std::string description;
        bool done = false;
    } lookup;
    auto onInfo = [](pa_context*, const pa_source_info* info, int endOfList, void* user) {
        auto* found = static_cast<Lookup*>(user);
        if (endOfList != 0) {
            found->done = true;
        } else if (info != nullptr && info->description != nullptr) {
            found->description = info->description;
        }
    };
    awaitReply(connection, pa_context_get_source_info_by_name(connection.get(), name.c_str(), onInfo, &lookup),
               lookup.done);
    return lookup.description;
}

}  // namespace

ofPulseServerState ofPulseServerStateNow(std::chrono::milliseconds timeLimit, std::uint32_t* instance) {
    PulseConnection connection(Clock::now() + timeLimit);
    if (connection.unanswered()) return ofPulseServerState::notAnswering;
    if (!connection.ready()) return ofPulseServerState::absent;

    struct Lookup {
        bool hasDefaults = false;
        std::uint32_t cookie = 0;
        bool done = false;
    } lookup;
    auto onInfo = [](pa_context*, const pa_server_info* info, void* user) {
        auto* found = static_cast<Lookup*>(user);
        found->hasDefaults = info != nullptr && info->default_sink_name != nullptr &&
                             info->default_source_name != nullptr;
        if (info != nullptr) found->cookie = info->cookie;
        found->done = true;
    };
    if (!awaitReply(connection, pa_context_get_server_info(connection.get(), onInfo, &lookup), lookup.done)) {
        return ofPulseServerState::notAnswering;
    }
    if (instance != nullptr) *instance = lookup.cookie;
    return lookup.hasDefaults ? ofPulseServerState::ready : ofPulseServerState::withoutDevices;
}

std::string ofPulseDefaultSourceDescription(std::chrono::milliseconds timeLimit) {
    PulseConnection connection(Clock::now() + timeLimit);
    if (!connection.ready()) return "";
    const std::string name = defaultSourceName(connection);
    return name.empty() ? "" : sourceDescription(connection, name);
}
