#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Clock.h"
#include "net/Session.h"
#include "net/SocketIoPackets.h"
#include "net/SocketTransport.h"

namespace talmire::net {

// What the socket.io client reports to its owner: connected, a server event, disconnected by
// the server, refused (a connect error) or lost.
enum class SocketIoEventKind : int { Connected = 0, Event = 1, Disconnected = 2, Refused = 3, Lost = 4 };

struct SocketIoEvent {
    // Lost carries its reason in `name`; Refused is the server's connect error.
    SocketIoEventKind kind = SocketIoEventKind::Connected;
    std::string name;
    json data;
    json extra;
};

// How much one poll may handle: the frames past it wait, in order, for the next poll, so that a
// flood is spread over frames instead of stopping one. Every frame taken counts, whether it is
// handled or ignored. The time is spent once `ms` have passed on `clock` since the poll began;
// the clock is read once every kChecksEvery frames, not after each (a clock that is a system call
// would cost more than a small result), and after any frame of kLargeFrameBytes or more, whose
// handling may take long; so a poll runs at most that many small frames past its time.
// Without a clock a poll has no time limit.
struct PollBudget {
    static constexpr std::size_t kChecksEvery = 32;
    static constexpr std::size_t kLargeFrameBytes = 64 * 1024;
    std::size_t frames = std::numeric_limits<std::size_t>::max();
    std::int64_t ms = std::numeric_limits<std::int64_t>::max();
    const core::Clock* clock = nullptr;
};

// The engine.io (protocol 4) and socket.io client over a transport it does not own.
// Main thread only; the owner calls poll once per frame. It asks the transport to decode texts
// off the main thread (decodeTextsWith) and decodes here whatever still arrives as text.
class SocketIoClient {
public:
    enum class State : int { Idle = 0, Connecting = 1, EngineOpen = 2, Connected = 3 };

    // How long the transport may take to deliver the engine.io open packet after connect.
    static constexpr std::int64_t kOpenPacketWaitMs = 20000;
    // The range each of the server's pingInterval and pingTimeout is held to, so that no
    // value turns the liveness check off.
    static constexpr std::int64_t kMinPingMs = 10;
    static constexpr std::int64_t kMaxPingMs = 120000;

    // `decoder` decodes every text, on the transport's decoding thread (decodeTextsWith) or here;
    // an owner that reads its events' payloads in a way of its own wraps decodeEnginePacket.
    SocketIoClient(SocketTransport& transport, const core::Clock& clock, TextDecoder decoder = &decodeEnginePacket);

    // An engine.io packet, and the socket.io packet inside it, into a frame that may hold an
    // earlier frame's values: every member the frame's kind gives is set, and data and extra are
    // meaningful for events and connect errors only.
    static std::expected<void, std::string> decodeEnginePacket(const std::string& text, DecodedFrame& frame);

    // Opens the socket for the session, closing an open transport first.
    void connect(const Session& session);
    // Polite close: the socket.io disconnect packet first when connected.
    void disconnect();
    // Close without a word to the server.
    void closeTransport();
    // Sends one event packet; false and nothing sent unless connected.
    bool emit(const std::string& name, const json& payload);
    // Receives each event of a poll as soon as its frame is decoded; it may keep nothing but
    // what it moves out of the event.
    using EventHandler = std::function<void(SocketIoEvent&)>;

    // Drains the transport one frame at a time: decodes it, answers a ping at once, hands an
    // event to `handle` while the frame is still in the cache, and then goes on to the next
    // frame, until the budget is spent; checks the ping timeout at the end, unless frames are
    // still waiting (they show the server is there). A ping the transport answered itself counts
    // as soon as it was read, however much waits before it. Takes more from the transport only
    // once what it took before is handled, so the transport's read-ahead bound holds.
    // A handler that closes or reconnects the client ends the poll: the frames still undecoded
    // came from the old connection and are dropped. A handler that polls again goes on with the
    // frames after its own, in order. Ignored binary and undecodable frames are logged once a
    // poll, with their count.
    void poll(const EventHandler& handle, PollBudget budget = {});
    // Frames received and not yet handled, because a poll's budget ran out.
    bool hasBacklog() const { return nextReceived < received.size(); }
    // Events the predicate names need not be handled once the connection has closed behind them:
    // what they change, the next connection's own state replaces. Once the closed event has been
    // read, a poll drops them without counting them against its budget, so that the close is acted
    // on however long the backlog before it. None, unless set.
    // The predicate is asked here, on the main thread, once the events before have been handled;
    // `payload` is the event's decoded first argument, or null for an event still text (a
    // transport that does not decode), which is then judged by its name alone.
    using ReplacedPredicate = std::function<bool(std::string_view name, const json* payload)>;
    void setReplacedOnReconnect(ReplacedPredicate replaced) { replacedOnReconnect = std::move(replaced); }
    // Events so dropped, over the client's life.
    std::int64_t droppedBeforeClose() const { return m_droppedBeforeClose; }
    // The same, every event collected into `out` (cleared first) before any is handled.
    void poll(std::vector<SocketIoEvent>& out);
    std::vector<SocketIoEvent> poll();

    State state() const { return m_state; }
    // Signs that the server is answering: each open, ping, connect and event frame handled here,
    // and each poll that finds the transport has answered pings since the last (one however
    // many it answered). Never reset.
    std::int64_t livenessSignals() const { return m_livenessSignals; }
    // Texts given to the transport since the last connect, and how far they have gone out.
    std::uint64_t sendsSinceConnect() const { return m_sends; }
    WriteProgress writeProgress() const { return transport->writeProgress(); }
    // The transport's framesRead now, and the highest sequence of a frame this client has
    // handled or a ping the transport has answered: a frame read after the first was read after
    // this call.
    std::uint64_t framesRead() const { return transport->framesRead(); }
    std::uint64_t lastSequenceSeen() const { return lastSequence; }
    // Whether an event of that name has been read, here or by the transport, and not handled yet.
    bool holdsEvent(std::string_view name) const;
    // pingInterval + pingTimeout of the open packet in ms, each bounded to [kMinPingMs,
    // kMaxPingMs]; 0 until an open packet has arrived.
    std::int64_t pingSpan() const { return m_pingSpan; }
    static std::int64_t boundedPingSpan(std::int64_t interval, std::int64_t timeout);

    static std::string socketUrl(const std::string& serverUrl);
    static std::expected<DecodedFrame, std::string> handleEnginePacket(const std::string& text);
    static std::expected<DecodedFrame, std::string> handleSocketIoPacket(const std::string& text);

private:
    void fail(std::string reason, const EventHandler& handle);
    void closeIfOpen();
    void dropReceived();
    // The frames a poll ignored, logged once at its end.
    struct IgnoredFrames;
    // One event a poll takes: false once it has ended the poll (the connection's end).
    bool handleReceived(TransportEvent& event, DecodedFrame& frame, SocketIoEvent& current, IgnoredFrames& ignored,
                        const EventHandler& handle);
    // An event the next connection replaces, dropped behind the close (setReplacedOnReconnect).
    void dropReplaced(TransportEvent& event);
    void noteDroppedBeforeClose(std::int64_t replaced);
    void handleFrame(DecodedFrame& frame, SocketIoEvent& event, const EventHandler& handle);
    void send(std::string text);
    bool closeWaits() const;
    bool replacedBeforeClose(const TransportEvent& event) const;
    // Moves a tree a handler left into `spent`, for the transport to free (giveBack).
    void spend(json& tree);
    // Trees of frames counted at least this big are freed by the transport; smaller ones cost
    // less to free here than to hand over.
    static constexpr std::size_t kSpendTreeBytes = 4096;
    void giveBackSpent();
    // The main thread's share of a burst (what it decoded, and what handlers kept and then let
    // go): once this much text has been handled, the first poll a while after the last event
    // handled has the allocator give back what this thread freed (core::releaseIdleMemory).
    static constexpr std::size_t kReleaseAfterBytes = 4u << 20;
    void releaseWhenQuiet(std::size_t handledBefore);
    void notePingsAnswered();
    void checkLiveness(const EventHandler& handle);
    // handleSocketIoPacket into a frame that may hold an earlier frame's values: every member the
    // frame's kind gives is set, and data and extra are meaningful for events and connect errors only.
    static std::expected<void, std::string> decodeSocketIoPacket(const std::string& text, DecodedFrame& frame);

    SocketTransport* transport;
    const core::Clock* clock;
    TextDecoder decoder;
    State m_state = State::Idle;
    std::int64_t m_pingSpan = 0;
    std::int64_t lastPingMs = 0;
    std::int64_t m_livenessSignals = 0;
    std::uint64_t m_sends = 0;
    std::int64_t m_droppedBeforeClose = 0;
    ReplacedPredicate replacedOnReconnect;
    // Trees handlers are done with, and what their events were counted to take; handed to the
    // transport at the end of each poll and whenever received events are dropped.
    SpentEvents spent;
    std::size_t handledSinceRelease = 0;  // bytes of texts, for releaseWhenQuiet
    std::optional<std::int64_t> releaseAtMs;
    std::uint64_t lastPingSeen = 0;
    std::uint64_t lastSequence = 0;
    // The transport's events not yet handled, from `nextReceived` on; kept between polls for
    // its capacity. Emptied whenever the connection closes or opens again, and refilled only once
    // every event in it is handled.
    std::vector<TransportEvent> received;
    std::size_t nextReceived = 0;
};

}  // namespace talmire::net
