/*
 * Records 32-bit float blocks from the PulseAudio server's default source on a connection of its
 * own. open() connects, asks for fragments of one block, and waits for the stream and its source's
 * description, all within one deadline. start() hooks the read and state callbacks and starts the
 * reader thread, which then alone drives the main loop: onRead() fills the buffer and hands on
 * each full block, and onStateChange() reports the first break. stop() wakes and joins that thread
 * before the stream and connection are released.
 */
#include "ofSoundCapture_pulse.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>

#include "ofServerConnection_pulse.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string lastError(pa_context* context) { return pa_strerror(pa_context_errno(context)); }

}  // namespace

ofPulseCapture::ofPulseCapture() = default;
// Stopping here means the reader thread never outlives the object it reads into.
ofPulseCapture::~ofPulseCapture() { stop(); }

std::string ofPulseCapture::open(int channelCount, int sampleRate, int framesPerBlock,
                                 std::chrono::milliseconds timeLimit) {
    const Clock::time_point deadline = Clock::now() + timeLimit;
    connection = std::make_unique<ofServerConnection>(deadline);
    if (connection->unanswered()) return "the sound server does not answer";
    if (!connection->ready()) return "cannot connect to the sound server";
    pa_context* context = connection->context();

    frames = static_cast<unsigned int>(framesPerBlock);
    channels = static_cast<unsigned int>(channelCount);
    const pa_sample_spec spec = {PA_SAMPLE_FLOAT32LE, static_cast<uint32_t>(sampleRate),
                                 static_cast<uint8_t>(channelCount)};
    if (!pa_sample_spec_valid(&spec)) return "the sound server cannot record this format";
    stream = pa_stream_new(context, "capture", &spec, nullptr);
    if (stream == nullptr) return lastError(context);
    pa_buffer_attr attributes;
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = static_cast<uint32_t>(-1);
    attributes.prebuf = static_cast<uint32_t>(-1);
    attributes.minreq = static_cast<uint32_t>(-1);
    // With 256 frames of 2 channels a frame is 8 bytes, so each fragment asked for is 2048 bytes,
    // exactly one block; the fields left at -1 take the server's defaults.
    attributes.fragsize = static_cast<uint32_t>(frames * pa_frame_size(&spec));
    if (pa_stream_connect_record(stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY) < 0) {
        return lastError(context);
    }
    if (!connection->awaitStream(deadline, stream)) return "the sound server does not answer";
    if (pa_stream_get_state(stream) != PA_STREAM_READY) return lastError(context);

    const char* name = pa_stream_get_device_name(stream);
    description = name != nullptr ? connection->sourceDescription(deadline, name) : "";
    // A stream that is ready but whose source cannot be described is still reported as a failure.
    if (description.empty()) return "the sound server does not answer";
    block.assign(static_cast<size_t>(frames) * channels, 0.0f);
    return "";
}

void ofPulseCapture::start(Deliver deliverBlock, Fail reportFail, void* userData) {
    deliver = deliverBlock;
    fail = reportFail;
    user = userData;
    pa_stream_set_read_callback(stream, &ofPulseCapture::onRead, this);
    pa_stream_set_state_callback(stream, [](pa_stream*, void* self) { onStateChange(self); }, this);
    pa_context_set_state_callback(connection->context(), [](pa_context*, void* self) { onStateChange(self); }, this);
    reader = std::thread([this] { readUntilStopped(); });
}

void ofPulseCapture::readUntilStopped() {
    // The read callback fires on new data only, so bytes that arrived during open()'s waits are
    // drained here first.
    onRead(stream, 0, this);  // what came before the thread started
    while (!quit.load()) {
        if (pa_mainloop_iterate(connection->loop(), 1, nullptr) < 0) break;
    }
}

void ofPulseCapture::onRead(pa_stream* stream, size_t, void* self) {
    auto* capture = static_cast<ofPulseCapture*>(self);
    while (pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) break;
        // A hole (data lost by the server) is silence.
        const float* samples = static_cast<const float*>(data);
        size_t count = bytes / sizeof(float);
        while (count > 0) {
            // Example: with a block of 512 floats, 300 already filled and a fragment of 400
            // floats, this takes 212, delivers the block, then starts the next block with the
            // other 188.
            const size_t take = std::min(count, capture->block.size() - capture->filled);
            float* into = capture->block.data() + capture->filled;
            if (samples != nullptr) {
                std::memcpy(into, samples, take * sizeof(float));
                samples += take;
            } else {
                std::fill(into, into + take, 0.0f);
            }
            capture->filled += take;
            count -= take;
            if (capture->filled == capture->block.size()) {
                capture->filled = 0;
                capture->deliver(capture->user, capture->block.data(), capture->frames);
            }
        }
        // Every successful peek, hole included, must be dropped before the next fragment can be
        // read.
        pa_stream_drop(stream);
    }
}

void ofPulseCapture::onStateChange(void* self) {
    auto* capture = static_cast<ofPulseCapture*>(self);
    const bool broken = !PA_CONTEXT_IS_GOOD(pa_context_get_state(capture->connection->context())) ||
                        !PA_STREAM_IS_GOOD(pa_stream_get_state(capture->stream));
    if (broken) capture->reportFailure();
}

void ofPulseCapture::reportFailure() {
    // The context callback and the stream callback may both see the same break; the flag keeps
    // fail to one call.
    if (failureTold) return;
    failureTold = true;
    fail(user, lastError(connection->context()).c_str());
}

void ofPulseCapture::stop() {
    if (reader.joinable()) {
        // The flag is set before the wakeup so the woken iteration sees it and the loop ends.
        quit.store(true);
        pa_mainloop_wakeup(connection->loop());
        reader.join();
    }
    if (stream != nullptr) {
        // Callbacks are cleared before disconnecting, so the state change this causes reaches
        // neither onStateChange nor fail.
        pa_stream_set_read_callback(stream, nullptr, nullptr);
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        if (connection) pa_context_set_state_callback(connection->context(), nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }
    connection.reset();
}
