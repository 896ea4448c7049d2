/*
 * Holds one PulseAudio client context on a private main loop and drives it only from the caller's
 * thread. The constructor starts connecting without spawning a server and waits through run();
 * settle() can wait longer on the same connection. run() is the single loop driver: awaitReply()
 * and awaitStream() wrap it with a condition, and sourceDescription() builds on awaitReply(). The
 * destructor tears down in reverse: disconnect, unref, then free the loop.
 */
#include "ofServerConnection_pulse.h"

#include <pulse/pulseaudio.h>

#include "ofFileUtils.h"

ofServerConnection::ofServerConnection(Clock::time_point deadline) : mainloop(pa_mainloop_new()) {
    if (mainloop == nullptr) return;
    ctx = pa_context_new(pa_mainloop_get_api(mainloop), ofFilePath::getCurrentExeName().c_str());
    // On either failure connecting stays false, so failed() reports true and the destructor skips
    // the disconnect.
    if (ctx == nullptr || pa_context_connect(ctx, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return;
    connecting = true;
    settle(deadline);
}

ofServerConnection::~ofServerConnection() {
    if (connecting) pa_context_disconnect(ctx);
    if (ctx != nullptr) pa_context_unref(ctx);
    // The loop is freed last because the context was created on its API.
    if (mainloop != nullptr) pa_mainloop_free(mainloop);
}

void ofServerConnection::settle(Clock::time_point deadline) {
    if (!connecting) return;
    run(deadline, [this] { return ready() || failed(); });
}

bool ofServerConnection::ready() const { return connecting && pa_context_get_state(ctx) == PA_CONTEXT_READY; }

bool ofServerConnection::failed() const { return !connecting || !PA_CONTEXT_IS_GOOD(pa_context_get_state(ctx)); }

const char* ofServerConnection::address() const {
    const char* server = ctx != nullptr ? pa_context_get_server(ctx) : nullptr;
    return server != nullptr ? server : "";
}

bool ofServerConnection::run(Clock::time_point deadline, const std::function<bool()>& done) {
    if (mainloop == nullptr) return false;
    while (!done()) {
        // The remaining time, in microseconds, bounds each poll: with 1000 ms left the poll waits
        // at most 1000000 µs, so a silent server makes this return false at the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        if (pa_mainloop_prepare(mainloop, static_cast<int>(left)) < 0) return false;
        if (pa_mainloop_poll(mainloop) < 0) return false;
        if (pa_mainloop_dispatch(mainloop) < 0) return false;
    }
    return true;
}

bool ofServerConnection::awaitReply(Clock::time_point deadline, pa_operation* operation, const bool& done) {
    if (operation == nullptr) return false;
    const bool answered = run(deadline, [&done] { return done; });
    // Cancelling keeps the callback from running later and setting a `done` flag that may no
    // longer exist.
    if (!answered) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return answered;
}

bool ofServerConnection::awaitStream(Clock::time_point deadline, pa_stream* stream) {
    return run(deadline, [stream] {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    });
}

std::string ofServerConnection::sourceDescription(Clock::time_point deadline, const char* name) {
    struct Lookup {
        std::string description;
        bool done = false;
    } lookup;
    auto onInfo = [](pa_context*, const pa_source_info* info, int endOfList, void* user) {
        auto* found = static_cast<Lookup*>(user);
        if (endOfList != 0) {
            found->done = true;
        } else if (info != nullptr) {
            found->description = info->description != nullptr ? info->description : info->name;
        }
    };
    awaitReply(deadline, pa_context_get_source_info_by_name(ctx, name, onInfo, &lookup), lookup.done);
    return lookup.description;
}
