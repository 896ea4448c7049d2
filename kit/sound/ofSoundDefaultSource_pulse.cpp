/*
 * Finds which source the server gives a recording stream that names no device, and returns its
 * description. ofPulseDefaultSourceDescription() makes a throwaway main loop and context and
 * connects without spawning a server. It then asks defaultSourceName() and sourceDescription() in
 * turn, all driven by runUntil() on the calling thread against one deadline. Any failure or
 * timeout yields an empty string, and everything created is released before returning.
 */
#include "ofSoundDefaultSource_pulse.h"

#include <pulse/pulseaudio.h>

#include <functional>

#include "ofFileUtils.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs the main loop until `done` holds; false when the deadline passes first or the loop fails.
bool runUntil(pa_mainloop* loop, Clock::time_point deadline, const std::function<bool()>& done) {
    while (!done()) {
        // Each poll is capped at the time left, in microseconds, so the whole wait ends at the
        // deadline: with 300 ms left the poll gets at most 300000 µs.
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        if (pa_mainloop_prepare(loop, static_cast<int>(left)) < 0) return false;
        if (pa_mainloop_poll(loop) < 0) return false;
        if (pa_mainloop_dispatch(loop) < 0) return false;
    }
    return true;
}

// The name of the source a corked recording stream without a device is connected to.
std::string defaultSourceName(pa_mainloop* loop, pa_context* context, Clock::time_point deadline) {
    const pa_sample_spec spec = {PA_SAMPLE_FLOAT32LE, 48000, 1};
    pa_stream* stream = pa_stream_new(context, "default source", &spec, nullptr);
    if (stream == nullptr) return "";
    std::string name;
    // With no device named, the server applies the client's choice of source; starting corked
    // means no samples flow, and the stream is disconnected without being read.
    if (pa_stream_connect_record(stream, nullptr, nullptr, PA_STREAM_START_CORKED) >= 0) {
        const bool settled = runUntil(loop, deadline, [stream] {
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

std::string sourceDescription(pa_mainloop* loop, pa_context* context, const std::string& name,
                              Clock::time_point deadline) {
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
    pa_operation* operation = pa_context_get_source_info_by_name(context, name.c_str(), onInfo, &lookup);
    if (operation == nullptr) return "";
    // Cancelling on timeout keeps the callback from writing into lookup after this frame has
    // returned.
    if (!runUntil(loop, deadline, [&lookup] { return lookup.done; })) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return lookup.description;
}

}  // namespace

std::string ofPulseDefaultSourceDescription(std::chrono::milliseconds timeLimit) {
    // One deadline covers connecting, the stream and the lookup, so later steps get only the time
    // the earlier ones left.
    const Clock::time_point deadline = Clock::now() + timeLimit;
    pa_mainloop* loop = pa_mainloop_new();
    if (loop == nullptr) return "";
    std::string description;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), ofFilePath::getCurrentExeName().c_str());
    if (context != nullptr && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        const bool settled = runUntil(loop, deadline, [context] {
            const pa_context_state_t state = pa_context_get_state(context);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        });
        if (settled && pa_context_get_state(context) == PA_CONTEXT_READY) {
            const std::string name = defaultSourceName(loop, context, deadline);
            if (!name.empty()) description = sourceDescription(loop, context, name, deadline);
        }
        // Disconnect is issued only when the connect call succeeded; the context is unreffed
        // whenever it exists, and the loop is freed last.
        pa_context_disconnect(context);
    }
    if (context != nullptr) pa_context_unref(context);
    pa_mainloop_free(loop);
    return description;
}
