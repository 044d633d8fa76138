/*
 * Speaks socket.io over engine.io on a SocketTransport. Each poll pulls transport events into
 * `received`, decodes text frames, answers pings and moves the state through Idle, Connecting,
 * EngineOpen and Connected, passing socket.io events to a handler. A poll stops when its
 * PollBudget runs out and resumes from nextReceived on the next call. While a close is pending, it
 * skips results that replacedOnReconnect marks. Large JSON trees and counted bytes collect in
 * `spent` and go back to the transport. At each poll's end, liveness is checked, and a missing
 * open packet or ping fails the connection with a Lost event.
 */
#include "net/SocketIoClient.h"

#include <algorithm>
#include <chrono>

#include "core/IdleMemory.h"
#include "core/JsonFields.h"
#include "core/Log.h"
#include "core/ServerSelection.h"

namespace talmire::net {

namespace {

// Asks for engine.io protocol 4 on the websocket transport only; socketUrl appends it to the
// server URL.
constexpr std::string_view kSocketPath = "/socket.io/?EIO=4&transport=websocket";
constexpr const char* kNoOpenPacket = "no engine.io open packet within 20 seconds";
constexpr const char* kSecondOpenPacket = "engine.io open packet on an open session";
// What was freed has then waited out the allocator's delay (core::kIdleMemoryDelay).
constexpr std::int64_t kReleaseQuietMs = std::chrono::milliseconds(core::kIdleMemoryDelay + std::chrono::seconds(1)).count();

}  // namespace

// The transport gets the same decoder that handleReceived applies to Text events.
SocketIoClient::SocketIoClient(SocketTransport& transport, const core::Clock& clock, TextDecoder decoder)
    : transport(&transport), clock(&clock), decoder(decoder) {
    transport.decodeTextsWith(decoder);
}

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
    // Connecting a client that is not Idle closes the old transport first.
    if (m_state != State::Idle) transport->close();
    // Leftover events of the old connection are released so that none reach the handler under the
    // new one.
    dropReceived();
    m_state = State::Connecting;
    m_pingSpan = 0;
    m_sends = 0;
    // Starts the open-packet timer: checkLiveness fails the connection once Connecting lasts
    // kOpenPacketWaitMs.
    lastPingMs = clock->now();
    // A baseline, so notePingsAnswered counts only pings answered after this connect.
    lastPingSeen = transport->lastPingAnswered();
    transport->connect(socketUrl(session.socketUrl), {{"Cookie", session.cookie}});
}

void SocketIoClient::disconnect() {
    // The socket.io disconnect packet goes out only when Connected; the transport is closed in
    // every state but Idle.
    if (m_state == State::Connected) send(socketIoDisconnectPacket());
    closeIfOpen();
}

void SocketIoClient::closeTransport() { closeIfOpen(); }

void SocketIoClient::closeIfOpen() {
    // Idle means already closed, so repeated calls neither close nor drop twice.
    if (m_state == State::Idle) return;
    transport->close();
    m_state = State::Idle;
    dropReceived();
}

void SocketIoClient::dropReceived() {
    // Only events not yet handled are counted here, because handleReceived counted the rest. Trees
    // below kSpendTreeBytes are freed in place by clear.
    for (std::size_t i = nextReceived; i < received.size(); ++i) {
        spent.counted += received[i].counted;
        if (received[i].frame.treeBytes < kSpendTreeBytes) continue;
        spend(received[i].frame.data);
        spend(received[i].frame.extra);
    }
    received.clear();
    nextReceived = 0;
    giveBackSpent();
}

void SocketIoClient::spend(json& tree) {
    // Null trees own nothing worth handing back.
    if (!tree.is_null()) spent.trees.push_back(std::move(tree));
}

void SocketIoClient::giveBackSpent() {
    // Skips the transport call when there is nothing to return.
    if (spent.trees.empty() && spent.counted == 0) return;
    transport->giveBack(spent);
}

void SocketIoClient::send(std::string text) {
    // Counts every packet sent on this connection, pongs and the connect packet included; connect
    // resets it.
    ++m_sends;
    transport->send(text);
}

bool SocketIoClient::emit(const std::string& name, const json& payload) {
    // Before the socket.io connect completes, the call returns false and the payload is not kept.
    if (m_state != State::Connected) return false;
    send(socketIoEventPacket(name, payload));
    return true;
}

std::int64_t SocketIoClient::boundedPingSpan(std::int64_t interval, std::int64_t timeout) {
    // Each part is clamped on its own. For example, an interval of 25000 and a timeout of 20000,
    // both within the bounds, allow 45000 ms of silence.
    return std::clamp(interval, kMinPingMs, kMaxPingMs) + std::clamp(timeout, kMinPingMs, kMaxPingMs);
}

void SocketIoClient::fail(std::string reason, const EventHandler& handle) {
    // Closes before calling the handler, so the handler sees an Idle client it can reconnect.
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
    // Clears first, so a vector reused across polls keeps its capacity but never old events.
    out.clear();
    poll([&out](SocketIoEvent& event) { out.push_back(std::move(event)); });
}

// The frames a poll ignored, logged once at its end: how many, and how many for each reason
// (the decoder's reasons are a handful of fixed texts; past kReasons, the rest count as one).
struct SocketIoClient::IgnoredFrames {
    static constexpr std::size_t kReasons = 8;
    std::size_t binary = 0;
    std::size_t undecodable = 0;
    std::vector<std::pair<std::string, std::size_t>> reasons;

    void note(std::string reason) {
        ++undecodable;
        const auto find = [this](const std::string& text) {
            return std::find_if(reasons.begin(), reasons.end(), [&](const auto& entry) { return entry.first == text; });
        };
        auto it = find(reason);
        // Once kReasons distinct texts are held, each new text counts under "other", so the list
        // holds at most nine entries.
        if (it == reasons.end() && reasons.size() >= kReasons) {
            reason = "other";
            it = find(reason);
        }
        if (it != reasons.end())
            ++it->second;
        else
            reasons.emplace_back(std::move(reason), 1);
    }
    void log() const {
        if (binary > 0) core::log(core::kWarn, "socket.io: " + std::to_string(binary) + " binary frame(s) ignored");
        if (undecodable == 0) return;
        // Lists each reason with its count on one log line.
        std::string line = "socket.io: " + std::to_string(undecodable) + " undecodable frame(s) ignored:";
        for (std::size_t i = 0; i < reasons.size(); ++i)
            line += (i == 0 ? " " : ", ") + reasons[i].first + " (" + std::to_string(reasons[i].second) + ")";
        core::log(core::kWarn, line);
    }
};

namespace {

// How much of a poll's budget its frames have taken (PollBudget).
class BudgetWatch {
public:
    // Timing is used only with a clock and a ms below half the int64 maximum, so now + ms cannot
    // overflow. Otherwise the watch only counts frames.
    explicit BudgetWatch(const PollBudget& budget)
        : budget(budget),
          timed(budget.clock != nullptr && budget.ms < std::numeric_limits<std::int64_t>::max() / 2),
          end(timed ? budget.clock->now() + budget.ms : 0) {}

    bool spent() const {
        if (taken >= budget.frames) return true;
        // The clock is read only after a large frame or every kChecksEvery frames, which spares a
        // clock read for each small frame.
        const bool look = largeFrameTaken || (taken > 0 && taken % PollBudget::kChecksEvery == 0);
        return timed && look && budget.clock->now() >= end;
    }
    void take(const TransportEvent& event) {
        ++taken;
        // A frame's size is the larger of its byte count and its text length; only the most recent
        // frame decides.
        largeFrameTaken = std::max(event.bytes, event.text.size()) >= PollBudget::kLargeFrameBytes;
    }

private:
    const PollBudget& budget;
    const bool timed;
    const std::int64_t end;
    std::size_t taken = 0;
    bool largeFrameTaken = false;
};

}  // namespace

void SocketIoClient::poll(const EventHandler& handle, PollBudget budget) {
    // New events are fetched only after the previous batch is fully handled, so a poll cut short
    // by its budget finishes the old batch first.
    if (nextReceived == received.size()) {
        dropReceived();
        transport->pollInto(received);
    }
    notePingsAnswered();
    // Snapshot that lets releaseWhenQuiet tell whether this poll handled any bytes.
    const std::size_t handledBefore = handledSinceRelease;
    BudgetWatch watch(budget);
    IgnoredFrames ignored;
    // Reused by every frame of this poll, so that an event's name and text keep their
    // allocations from one event to the next. Local, so that a nested poll has its own.
    DecodedFrame frame;
    SocketIoEvent current;
    // Decided once per poll. Skipping applies only when replacedOnReconnect is set and a close
    // already waits, either in `received` or in the transport.
    const bool closing = replacedOnReconnect && closeWaits();
    std::int64_t replaced = 0;
    // A handler may close, reconnect or poll again: each of those empties or shortens
    // `received`, so the loop reads the index afresh and keeps no reference across a handler.
    while (nextReceived < received.size()) {
        // A handler or a failure may have made the client Idle, so the remaining events belong to
        // an ended connection.
        if (m_state == State::Idle) {  // whatever came after the end is dropped
            dropReceived();
            break;
        }
        // Skipped results are checked before the budget, so they never use up a poll's frames.
        if (closing && replacedBeforeClose(received[nextReceived])) {
            dropReplaced(received[nextReceived++]);
            ++replaced;
            continue;
        }
        // The budget is checked before taking an event, so the untaken event waits for the next
        // poll.
        if (watch.spent()) break;
        TransportEvent& event = received[nextReceived++];
        watch.take(event);
        // false only after a Closed event, which has already failed the connection.
        if (!handleReceived(event, frame, current, ignored, handle)) break;
    }
    ignored.log();
    noteDroppedBeforeClose(replaced);
    if (nextReceived == received.size()) dropReceived();
    giveBackSpent();
    releaseWhenQuiet(handledBefore);
    // Runs last, after pings and handled frames are noted.
    checkLiveness(handle);
}

void SocketIoClient::releaseWhenQuiet(std::size_t handledBefore) {
    // Once kReleaseAfterBytes have been handled since the last release, each poll with new bytes
    // moves the deadline kReleaseQuietMs ahead. The release then happens on the first poll past
    // the deadline that handles no new bytes.
    if (handledSinceRelease >= kReleaseAfterBytes && handledSinceRelease != handledBefore) {
        releaseAtMs = clock->now() + kReleaseQuietMs;
    } else if (releaseAtMs && clock->now() >= *releaseAtMs) {
        releaseAtMs.reset();
        handledSinceRelease = 0;
        // The counter restarts, so the next release needs another kReleaseAfterBytes.
        core::releaseIdleMemory(core::IdleRelease::Settled);
    }
}

bool SocketIoClient::handleReceived(TransportEvent& event, DecodedFrame& frame, SocketIoEvent& current,
                                    IgnoredFrames& ignored, const EventHandler& handle) {
    // Bytes are counted for every event, including Closed events and ignored frames.
    spent.counted += event.counted;
    handledSinceRelease += event.bytes;
    // A message counts as read once handled, but one that ends the connection (the server's
    // disconnect) does not: it shows nothing about what was sent before it.
    const std::uint64_t sequence = event.sequence;
    const auto noteRead = [this, sequence] { lastSequence = std::max(lastSequence, sequence); };
    if (event.kind == TransportEventKind::Closed) {
        // fail closes the transport and drops the rest of `received`, so the loop must stop.
        fail(std::move(event.text), handle);
        return false;
    }
    if (event.kind == TransportEventKind::Binary) {
        noteRead();
        ++ignored.binary;
        return true;
    }
    if (event.kind == TransportEventKind::Undecodable) {
        noteRead();
        ignored.note(std::move(event.text));
        return true;
    }
    if (event.kind == TransportEventKind::Frame) {
        // Moved out: a handler that closes or polls again changes `received` under it.
        frame = std::move(event.frame);
    } else {
        auto decoded = decoder(event.text, frame);
        // Swapping with an empty string frees the capacity, which clear would keep.
        std::string().swap(event.text);  // freed now, while its bytes are still in the cache
        // A text that fails to decode is counted and logged at the poll's end; the connection
        // stays up.
        if (!decoded) {
            noteRead();
            ignored.note(std::move(decoded.error()));
            return true;
        }
    }
    handleFrame(frame, current, handle);
    // A frame that ended the connection, such as a disconnect, connect error, engine close or
    // second open, is not marked read.
    if (m_state != State::Idle) noteRead();
    // Only trees of at least kSpendTreeBytes go back to the transport. Both current and frame are
    // spent because, after the swaps, either may hold a large tree.
    if (frame.treeBytes >= kSpendTreeBytes) {
        spend(current.data);
        spend(current.extra);
        spend(frame.data);
        spend(frame.extra);
    }
    return true;
}

void SocketIoClient::dropReplaced(TransportEvent& event) {
    // A skipped result still counts as read.
    lastSequence = std::max(lastSequence, event.sequence);
    spent.counted += event.counted;
    if (event.frame.treeBytes >= kSpendTreeBytes) {
        spend(event.frame.data);
        spend(event.frame.extra);
    }
}

void SocketIoClient::noteDroppedBeforeClose(std::int64_t replaced) {
    if (replaced == 0) return;
    m_droppedBeforeClose += replaced;
    core::log(core::kInfo, "socket.io: " + std::to_string(replaced) +
                               " result(s) the next connection replaces dropped behind the closed one");
}

bool SocketIoClient::closeWaits() const {
    // A close waits when the last unhandled event is Closed or the transport reports holding one.
    return (nextReceived < received.size() && received.back().kind == TransportEventKind::Closed) ||
           transport->holdsClose();
}

bool SocketIoClient::replacedBeforeClose(const TransportEvent& event) const {
    if (event.kind == TransportEventKind::Frame)
        return event.frame.kind == FrameKind::Event && replacedOnReconnect(event.frame.name, &event.frame.data);
    // Text events are judged by their name alone, without decoding; decoded frames also pass their
    // data.
    return event.kind == TransportEventKind::Text && replacedOnReconnect(eventTextName(event.text), nullptr);
}

bool SocketIoClient::holdsEvent(std::string_view name) const {
    // Looks through the unhandled events in `received` first, then asks the transport.
    for (std::size_t i = nextReceived; i < received.size(); ++i)
        if (isEventNamed(received[i], name)) return true;
    return transport->holdsEvent(name);
}

void SocketIoClient::notePingsAnswered() {
    const std::uint64_t ping = transport->lastPingAnswered();
    if (ping == lastPingSeen) return;
    lastPingSeen = ping;
    // An answered ping marks its sequence as read.
    lastSequence = std::max(lastSequence, ping);
    // Only while the engine session is open does an answered ping count as a liveness signal and
    // restart the ping timer.
    if (m_state == State::EngineOpen || m_state == State::Connected) {
        ++m_livenessSignals;
        lastPingMs = clock->now();
    }
}

void SocketIoClient::checkLiveness(const EventHandler& handle) {
    // While unhandled events remain, silence is not judged, since the awaited ping may be among
    // them.
    if (m_state == State::Idle || hasBacklog()) return;
    if (m_state == State::Connecting && clock->now() - lastPingMs >= kOpenPacketWaitMs)
        fail(kNoOpenPacket, handle);
    else if (m_pingSpan > 0 && clock->now() - lastPingMs >= m_pingSpan)
        fail("no ping within pingInterval + pingTimeout", handle);
}

void SocketIoClient::handleFrame(DecodedFrame& frame, SocketIoEvent& event, const EventHandler& handle) {
    // The event trades its texts with the frame's, so the frame keeps buffers for the next decode.
    switch (frame.kind) {
        case FrameKind::EngineOpen:  // engine.io open
            // A session opens once; a second open packet leaves both ends unsure of its state.
            if (m_state != State::Connecting) return fail(kSecondOpenPacket, handle);
            ++m_livenessSignals;
            // Later pings must arrive within this span measured from lastPingMs.
            m_pingSpan = boundedPingSpan(frame.pingInterval, frame.pingTimeout);
            lastPingMs = clock->now();
            m_state = State::EngineOpen;
            // Opening the engine session sends the socket.io connect packet; Connected follows
            // when the server's connect frame arrives.
            send(socketIoConnectPacket(core::clientVersion()));
            return;
        case FrameKind::EngineClose: return fail("server closed the engine.io session", handle);
        case FrameKind::Ping:  // ping
            ++m_livenessSignals;
            lastPingMs = clock->now();
            // Each ping gets an immediate pong.
            send(std::string(kEnginePong));
            return;
        case FrameKind::Pong:
        case FrameKind::Noop: return;
        case FrameKind::Connect:  // socket.io connect
            ++m_livenessSignals;
            m_state = State::Connected;
            event.kind = SocketIoEventKind::Connected;
            event.name.clear();
            event.data = nullptr;
            break;
        case FrameKind::Disconnect:
            // Closed locally before the handler sees Disconnected.
            closeIfOpen();
            event.kind = SocketIoEventKind::Disconnected;
            event.name.clear();
            event.data = nullptr;
            break;
        case FrameKind::Event:
            ++m_livenessSignals;
            event.kind = SocketIoEventKind::Event;
            event.name.swap(frame.name);
            event.data.swap(frame.data);
            event.extra.swap(frame.extra);
            // Returns before the shared tail, so the event keeps its extra argument.
            handle(event);
            return;
        case FrameKind::ConnectError:
            closeIfOpen();
            event.kind = SocketIoEventKind::Refused;
            event.name.clear();
            // The connect error's payload, or null, reaches the handler as data.
            event.data.swap(frame.data);
            break;
        default: return;
    }
    // Connected, Disconnected and Refused events carry no extra.
    event.extra = nullptr;
    handle(event);
}

std::expected<DecodedFrame, std::string> SocketIoClient::handleEnginePacket(const std::string& text) {
    DecodedFrame frame;
    if (auto decoded = decodeEnginePacket(text, frame); !decoded) return std::unexpected(std::move(decoded.error()));
    return frame;
}

std::expected<DecodedFrame, std::string> SocketIoClient::handleSocketIoPacket(const std::string& text) {
    DecodedFrame frame;
    if (auto decoded = decodeSocketIoPacket(text, frame); !decoded) return std::unexpected(std::move(decoded.error()));
    return frame;
}

std::expected<void, std::string> SocketIoClient::decodeEnginePacket(const std::string& text, DecodedFrame& frame) {
    if (text.empty()) return std::unexpected("empty frame");
    // Resets the fields only this path sets, so a reused frame keeps no open-packet values; name,
    // data and extra are not reset here.
    frame.sid.clear();
    frame.pingInterval = 0;
    frame.pingTimeout = 0;
    frame.treeBytes = 0;
    switch (text[0]) {
        case '0': {
            auto parsed = core::parseBoundedJson(std::string_view(text).substr(1));
            if (!parsed) return std::unexpected(parsed.error());
            auto sid = core::readStringField(*parsed, "sid", "");
            auto interval = core::readIntField(*parsed, "pingInterval", 0);
            auto timeout = core::readIntField(*parsed, "pingTimeout", 0);
            // If any of the three fields fails to read, the open packet is rejected.
            if (!sid || !interval || !timeout) return std::unexpected("malformed open packet");
            frame.kind = FrameKind::EngineOpen;
            frame.sid = std::move(*sid);
            frame.pingInterval = *interval;
            frame.pingTimeout = *timeout;
            return {};
        }
        case '1': frame.kind = FrameKind::EngineClose; return {};
        case '2': frame.kind = FrameKind::Ping; return {};
        case '3': frame.kind = FrameKind::Pong; return {};
        // An engine message carries a socket.io packet whose type is the second character, so the
        // whole text is passed on.
        case '4': return decodeSocketIoPacket(text, frame);
        case '6': frame.kind = FrameKind::Noop; return {};
        default: return std::unexpected("unsupported engine.io packet type");
    }
}

std::expected<void, std::string> SocketIoClient::decodeSocketIoPacket(const std::string& text, DecodedFrame& frame) {
    if (text.size() < 2) return std::unexpected("socket.io packet without a type");
    const char type = text[1];
    // String-payload events take parseStringEvent without building a JSON tree; a 100-byte string
    // counts as 2 * kJsonElementBytes + 100. If that fails, case '2' parses the packet fully.
    if (type == '2' && parseStringEvent(text, frame)) {
        frame.treeBytes = 2 * core::kJsonElementBytes + frame.data.get_ref<const std::string&>().size();
        return {};
    }
    const std::string_view body = std::string_view(text).substr(2);
    switch (type) {
        case '0': {
            frame.kind = FrameKind::Connect;
            // The connect payload is optional, and sid is kept only when it reads as a string.
            if (!body.empty()) {
                auto parsed = core::parseBoundedJson(body);
                if (!parsed) return std::unexpected(parsed.error());
                if (auto sid = core::readStringField(*parsed, "sid", "")) frame.sid = std::move(*sid);
            }
            return {};
        }
        case '1': frame.kind = FrameKind::Disconnect; return {};
        case '2': {
            auto parsed = core::parseBoundedJson(body, &frame.treeBytes);
            if (!parsed) return std::unexpected(parsed.error());
            json& value = *parsed;
            // An event must be a non-empty array that starts with a string name.
            if (!value.is_array() || value.empty() || !value[0].is_string())
                return std::unexpected("socket.io event is not [\"name\", ...]");
            frame.kind = FrameKind::Event;
            frame.name = std::move(value[0].get_ref<std::string&>());
            // Missing arguments become null.
            frame.data = value.size() > 1 ? std::move(value[1]) : json();
            frame.extra = value.size() > 2 ? std::move(value[2]) : json();
            return {};
        }
        case '4': {
            frame.kind = FrameKind::ConnectError;
            frame.data = nullptr;
            if (!body.empty()) {
                // An unparseable error payload is tolerated; data stays null.
                if (auto parsed = core::parseBoundedJson(body, &frame.treeBytes)) frame.data = std::move(*parsed);
            }
            return {};
        }
        default: return std::unexpected("unsupported socket.io packet type");
    }
}

}  // namespace talmire::net
