#include "ofSoundServer_pulse.h"

#include <pulse/pulseaudio.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ofServerConnection_pulse.h"

namespace {

using Clock = std::chrono::steady_clock;

// The server's answer to "who are you": its defaults and its cookie.
struct ServerInfo {
    bool hasDefaultSink = false;
    bool hasDefaultSource = false;
    std::string defaultSource;
    std::uint32_t cookie = 0;
    bool done = false;
};

// False when the server did not answer by the deadline.
bool askServerInfo(ofServerConnection& connection, Clock::time_point deadline, ServerInfo& answer) {
    auto onInfo = [](pa_context*, const pa_server_info* info, void* user) {
        auto* found = static_cast<ServerInfo*>(user);
        if (info != nullptr) {
            found->hasDefaultSink = info->default_sink_name != nullptr;
            found->hasDefaultSource = info->default_source_name != nullptr;
            if (found->hasDefaultSource) found->defaultSource = info->default_source_name;
            found->cookie = info->cookie;
        }
        found->done = true;
    };
    return connection.awaitReply(deadline, pa_context_get_server_info(connection.context(), onInfo, &answer),
                                 answer.done);
}

// The name of the source a corked recording stream without a device is connected to.
std::string defaultSourceName(ofServerConnection& connection, Clock::time_point deadline) {
    const pa_sample_spec spec = {PA_SAMPLE_FLOAT32LE, 48000, 1};
    pa_stream* stream = pa_stream_new(connection.context(), "default source", &spec, nullptr);
    if (stream == nullptr) return "";
    std::string name;
    if (pa_stream_connect_record(stream, nullptr, nullptr, PA_STREAM_START_CORKED) >= 0) {
        if (connection.awaitStream(deadline, stream) && pa_stream_get_state(stream) == PA_STREAM_READY) {
            if (const char* device = pa_stream_get_device_name(stream)) name = device;
        }
        pa_stream_disconnect(stream);
    }
    pa_stream_unref(stream);
    return name;
}

// Waits until `deadline` on the connection kept from the last question, or opens one when none is kept.
void settleKept(std::unique_ptr<ofServerConnection>& kept, Clock::time_point deadline) {
    if (kept) {
        kept->settle(deadline);
    } else {
        kept = std::make_unique<ofServerConnection>(deadline);
    }
}

// What a new connection to the server's socket meets, asked without the client library, which reports
// every failure to connect alike. Gone only when the socket is missing or refuses connections; a full
// listen queue (a stopped server) or a connection taken into the queue is a server that may yet answer.
// A server reached some other way than a local socket cannot be told apart: gone, as the library says.
ofPulseServerProbe::Answer classifyFailedConnection(const std::string& address) {
    std::string path = address;
    if (path.rfind("unix:", 0) == 0) path.erase(0, 5);
    sockaddr_un socketAddress{};
    if (path.empty() || path[0] != '/' || path.size() >= sizeof(socketAddress.sun_path)) {
        return ofPulseServerProbe::Answer::gone;
    }
    socketAddress.sun_family = AF_UNIX;
    std::memcpy(socketAddress.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return ofPulseServerProbe::Answer::notAnswering;
    const int result = connect(fd, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof(socketAddress));
    const int error = errno;
    close(fd);
    if (result != 0 && (error == ENOENT || error == ECONNREFUSED)) return ofPulseServerProbe::Answer::gone;
    return ofPulseServerProbe::Answer::notAnswering;
}

}  // namespace

ofPulseServerState ofPulseServerStateNow(std::chrono::milliseconds timeLimit, ofPulseServerId* server) {
    const Clock::time_point deadline = Clock::now() + timeLimit;
    ofServerConnection connection(deadline);
    if (connection.unanswered()) return ofPulseServerState::notAnswering;
    if (!connection.ready()) return ofPulseServerState::absent;

    ServerInfo info;
    if (!askServerInfo(connection, deadline, info)) return ofPulseServerState::notAnswering;
    if (server != nullptr) {
        server->cookie = info.cookie;
        server->address = connection.address();
    }
    if (!info.hasDefaultSource) return ofPulseServerState::withoutDevices;
    return info.hasDefaultSink ? ofPulseServerState::ready : ofPulseServerState::withoutSink;
}

ofPulseServerProbe::ofPulseServerProbe(ofPulseServerId server) : server(std::move(server)) {}
ofPulseServerProbe::~ofPulseServerProbe() = default;

ofPulseServerProbe::Answer ofPulseServerProbe::ask(std::chrono::milliseconds timeLimit) {
    const Clock::time_point deadline = Clock::now() + timeLimit;
    settleKept(pending, deadline);
    if (pending->unanswered()) return Answer::notAnswering;  // kept: the next question waits on it
    if (!pending->ready()) {
        pending.reset();
        return classifyFailedConnection(server.address);
    }
    ServerInfo info;
    if (!askServerInfo(*pending, deadline, info)) return Answer::notAnswering;
    pending.reset();
    return info.cookie == server.cookie ? Answer::same : Answer::replaced;
}

ofPulseServerWait::ofPulseServerWait() = default;
ofPulseServerWait::~ofPulseServerWait() = default;

bool ofPulseServerWait::over(std::chrono::milliseconds timeLimit) {
    settleKept(pending, Clock::now() + timeLimit);
    if (pending->unanswered()) return false;
    pending.reset();
    return true;
}

std::string ofPulseDefaultSourceDescription(std::chrono::milliseconds timeLimit) {
    const Clock::time_point deadline = Clock::now() + timeLimit;
    ofServerConnection connection(deadline);
    if (!connection.ready()) return "";
    const std::string name = defaultSourceName(connection, deadline);
    return name.empty() ? "" : connection.sourceDescription(deadline, name.c_str());
}

std::vector<ofPulseSourceInfo> ofPulseSources(std::chrono::milliseconds timeLimit) {
    const Clock::time_point deadline = Clock::now() + timeLimit;
    ofServerConnection connection(deadline);
    if (!connection.ready()) return {};
    ServerInfo server;
    if (!askServerInfo(connection, deadline, server)) return {};

    struct Lookup {
        std::string defaultName;
        std::vector<ofPulseSourceInfo> sources;
        bool done = false;
    } lookup;
    lookup.defaultName = server.defaultSource;
    auto onInfo = [](pa_context*, const pa_source_info* info, int endOfList, void* user) {
        auto* found = static_cast<Lookup*>(user);
        if (endOfList != 0) {
            found->done = true;
        } else if (info != nullptr) {
            ofPulseSourceInfo source;
            source.description = info->description != nullptr ? info->description : info->name;
            source.channels = info->sample_spec.channels;
            source.isDefault = info->name != nullptr && found->defaultName == info->name;
            found->sources.push_back(std::move(source));
        }
    };
    if (!connection.awaitReply(deadline, pa_context_get_source_info_list(connection.context(), onInfo, &lookup),
                               lookup.done)) {
        return {};
    }
    return lookup.sources;
}
