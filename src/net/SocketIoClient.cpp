#include "net/SocketIoClient.h"

#include <algorithm>

#include "core/JsonFields.h"
#include "core/Log.h"
#include "core/ServerSelection.h"

namespace talmire::net {

namespace {

constexpr std::string_view kSocketPath = "/socket.io/?EIO=4&transport=websocket";
constexpr const char* kNoOpenPacket = "no engine.io open packet within 20 seconds";
constexpr const char* kSecondOpenPacket = "engine.io open packet on an open session";

}  // namespace

SocketIoClient::SocketIoClient(SocketTransport& transport, const core::Clock& clock)
    : transport(&transport), clock(&clock) {}

std::string SocketIoClient::socketUrl(const std::string& serverUrl) {
    std::string url = serverUrl;
    if (url.starts_with("https://"))
        url.replace(0, 8, "wss://");
    else if (url.starts_with("http://"))
        url.replace(0, 7, "ws://");
    while (!url.empty() && url.back() == '/') url.pop_back();
    url += kSocketPath;
    return url;
}

void SocketIoClient::connect(const Session& session) {
    if (state_ != State::Idle) transport->close();
    dropReceived();
    state_ = State::Connecting;
    pingSpan_ = 0;
    lastPingMs = clock->now();
    transport->connect(socketUrl(session.socketUrl), {{"Cookie", session.cookie}});
}

void SocketIoClient::disconnect() {
    if (state_ == State::Connected) transport->send(socketIoDisconnectPacket());
    closeIfOpen();
}

void SocketIoClient::closeTransport() { closeIfOpen(); }

void SocketIoClient::closeIfOpen() {
    if (state_ == State::Idle) return;
    transport->close();
    state_ = State::Idle;
    dropReceived();
}

void SocketIoClient::dropReceived() {
    received.clear();
    nextReceived = 0;
}

bool SocketIoClient::emit(const std::string& name, const json& payload) {
    if (state_ != State::Connected) return false;
    transport->send(socketIoEventPacket(name, payload));
    return true;
}

std::int64_t SocketIoClient::boundedPingSpan(std::int64_t interval, std::int64_t timeout) {
    return std::clamp(interval, kMinPingMs, kMaxPingMs) + std::clamp(timeout, kMinPingMs, kMaxPingMs);
}

void SocketIoClient::fail(std::string reason, const EventHandler& handle) {
    closeIfOpen();
    SocketIoEvent lost{SocketIoEventKind::Lost, std::move(reason), nullptr, nullptr};
    handle(lost);
}

std::vector<SocketIoEvent> SocketIoClient::poll() {
    std::vector<SocketIoEvent> out;
    poll(out);
    return out;
}

void SocketIoClient::poll(std::vector<SocketIoEvent>& out) {
    out.clear();
    poll([&out](SocketIoEvent& event) { out.push_back(std::move(event)); });
}

void SocketIoClient::poll(const EventHandler& handle) {
    if (nextReceived == received.size()) dropReceived();
    transport->pollInto(received);
    // A handler may close, reconnect or poll again: each of those empties or shortens
    // `received`, so the loop reads the index afresh and keeps no reference across a handler.
    while (nextReceived < received.size()) {
        if (state_ == State::Idle) {  // whatever came after the end is dropped
            dropReceived();
            break;
        }
        TransportEvent& event = received[nextReceived++];
        if (event.kind == TransportEventKind::Closed) {
            fail(std::move(event.text), handle);
            break;
        }
        if (event.kind == TransportEventKind::Binary) {
            core::log(core::kWarn, "socket.io: binary frame ignored");
            continue;
        }
        auto frame = handleEnginePacket(event.text);
        std::string().swap(event.text);  // freed now, while its bytes are still in the cache
        if (!frame) {
            core::log(core::kWarn, "socket.io: undecodable frame ignored: " + frame.error());
            continue;
        }
        handleFrame(std::move(*frame), handle);
    }
    if (nextReceived == received.size()) dropReceived();
    if (state_ == State::Idle) return;
    if (state_ == State::Connecting && clock->now() - lastPingMs >= kOpenPacketWaitMs)
        fail(kNoOpenPacket, handle);
    else if (pingSpan_ > 0 && clock->now() - lastPingMs >= pingSpan_)
        fail("no ping within pingInterval + pingTimeout", handle);
}

void SocketIoClient::handleFrame(DecodedFrame&& frame, const EventHandler& handle) {
    SocketIoEvent event;
    switch (frame.kind) {
        case FrameKind::EngineOpen:  // engine.io open
            // A session opens once; a second open packet leaves both ends unsure of its state.
            if (state_ != State::Connecting) return fail(kSecondOpenPacket, handle);
            ++frameCount_;
            pingSpan_ = boundedPingSpan(frame.pingInterval, frame.pingTimeout);
            lastPingMs = clock->now();
            state_ = State::EngineOpen;
            transport->send(socketIoConnectPacket(core::clientVersion()));
            return;
        case FrameKind::EngineClose: return fail("server closed the engine.io session", handle);
        case FrameKind::Ping:  // ping
            ++frameCount_;
            lastPingMs = clock->now();
            transport->send("3");
            return;
        case FrameKind::Pong:
        case FrameKind::Noop: return;
        case FrameKind::Connect:  // socket.io connect
            ++frameCount_;
            state_ = State::Connected;
            event.kind = SocketIoEventKind::Connected;
            break;
        case FrameKind::Disconnect:
            closeIfOpen();
            event.kind = SocketIoEventKind::Disconnected;
            break;
        case FrameKind::Event:
            ++frameCount_;
            event.kind = SocketIoEventKind::Event;
            event.name = std::move(frame.name);
            event.data = std::move(frame.data);
            event.extra = std::move(frame.extra);
            break;
        case FrameKind::ConnectError:
            closeIfOpen();
            event.kind = SocketIoEventKind::Refused;
            event.data = std::move(frame.data);
            break;
        default: return;
    }
    handle(event);
}

std::expected<DecodedFrame, std::string> SocketIoClient::handleEnginePacket(const std::string& text) {
    if (text.empty()) return std::unexpected("empty frame");
    DecodedFrame frame;
    switch (text[0]) {
        case '0': {
            auto parsed = parseFrameJson(std::string_view(text).substr(1));
            if (!parsed) return std::unexpected(parsed.error());
            auto sid = core::readStringField(*parsed, "sid", "");
            auto interval = core::readIntField(*parsed, "pingInterval", 0);
            auto timeout = core::readIntField(*parsed, "pingTimeout", 0);
            if (!sid || !interval || !timeout) return std::unexpected("malformed open packet");
            frame.kind = FrameKind::EngineOpen;
            frame.sid = std::move(*sid);
            frame.pingInterval = *interval;
            frame.pingTimeout = *timeout;
            return frame;
        }
        case '1': frame.kind = FrameKind::EngineClose; return frame;
        case '2': frame.kind = FrameKind::Ping; return frame;
        case '3': frame.kind = FrameKind::Pong; return frame;
        case '4': return handleSocketIoPacket(text);
        case '6': frame.kind = FrameKind::Noop; return frame;
        default: return std::unexpected("unsupported engine.io packet type");
    }
}

std::expected<DecodedFrame, std::string> SocketIoClient::handleSocketIoPacket(const std::string& text) {
    if (text.size() < 2) return std::unexpected("socket.io packet without a type");
    DecodedFrame frame;
    const char type = text[1];
    if (type == '2' && parseStringEvent(text, frame)) return frame;
    const std::string_view body = std::string_view(text).substr(2);
    switch (type) {
        case '0': {
            frame.kind = FrameKind::Connect;
            if (!body.empty()) {
                auto parsed = parseFrameJson(body);
                if (!parsed) return std::unexpected(parsed.error());
                if (auto sid = core::readStringField(*parsed, "sid", "")) frame.sid = std::move(*sid);
            }
            return frame;
        }
        case '1': frame.kind = FrameKind::Disconnect; return frame;
        case '2': {
            auto parsed = parseFrameJson(body);
            if (!parsed) return std::unexpected(parsed.error());
            json& value = *parsed;
            if (!value.is_array() || value.empty() || !value[0].is_string())
                return std::unexpected("socket.io event is not [\"name\", ...]");
            frame.kind = FrameKind::Event;
            frame.name = std::move(value[0].get_ref<std::string&>());
            if (value.size() > 1) frame.data = std::move(value[1]);
            if (value.size() > 2) frame.extra = std::move(value[2]);
            return frame;
        }
        case '4': {
            frame.kind = FrameKind::ConnectError;
            if (!body.empty()) {
                if (auto parsed = parseFrameJson(body)) frame.data = std::move(*parsed);
            }
            return frame;
        }
        default: return std::unexpected("unsupported socket.io packet type");
    }
}

}  // namespace talmire::net
