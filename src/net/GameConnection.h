#pragma once

#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Clock.h"
#include "net/SendThrottle.h"
#include "net/Session.h"
#include "net/SocketIoClient.h"
#include "net/SocketTransport.h"

namespace talmire::net {

// The results the connection reads itself, before any handler sees them: the server ends the
// session with resultRedirect (the address, then an object with the reason, the message and the
// lowest client version) or resultSessionReplaced (an object, or its JSON text, with the reason
// and the message). A member that is missing or not text reads as empty.
struct SessionEndNotice {
    std::string url;
    std::string reason;
    std::string message;
    std::string minVersion;
};
SessionEndNotice readRedirect(const json& url, const json& extra);
SessionEndNotice readSessionReplaced(const json& data);
bool isConnectionResult(std::string_view name);

// The client's one connection to the game server for a signed-in character: bootstrap
// requests, dispatch of server events, reconnection with back-off, throttled sends and the
// chat and ability bookkeeping. Main thread only, driven by pump once per frame. The owner
// keeps the transport alive longer than the connection and calls stop before destroying it.
class GameConnection {
public:
    // Replaced: the server replaced the session with another one.
    enum class State : int {
        Idle = 0,
        Starting = 1,
        Bootstrapping = 2,
        InWorld = 3,
        WaitingToReconnect = 4,
        Ended = 5,
        Replaced = 6,
    };

    // A handler is handed the event's payload: it may move out of it what it keeps, since nothing
    // reads the payload after it. A handler that only reads takes a const json&.
    using Handler = std::function<void(json&& payload)>;

    GameConnection(SocketTransport& transport, const core::Clock& clock);

    // The socket.io client's decoder with every event's payload settled (core::settlePayload),
    // but a redirect's, whose first member is an address and no JSON text.
    static std::expected<void, std::string> decodeFrame(const std::string& text, DecodedFrame& frame);

    // Registers the handler of one server event name, replacing an earlier one. A payload that
    // came as JSON text arrives parsed, or unparsed (core::settlePayload), never as text to parse.
    void on(const std::string& name, Handler handler);
    // The results whose state the world state asked for after every connect replaces: once the
    // server has closed the connection behind them they are dropped unhandled, so that the close
    // is acted on at once however many wait before it. The connection's own results never are.
    // Asked during pump, with the payload as SocketIoClient::setReplacedOnReconnect gives it.
    void setReplacedOnReconnect(SocketIoClient::ReplacedPredicate replaced);
    // Called at every socket.io connect, before the bootstrap requests are queued.
    std::function<void()> onConnected;

    void start(Session session);
    void stop();
    // Queues one request; false and nothing queued unless socket.io is connected.
    bool send(const std::string& name, const json& payload);
    // Handles what arrived since the last pump in order, each event as soon as its frame is
    // decoded, within the pump budget (kPumpFrames frames or kPumpMs on the monotonic clock unless
    // set otherwise); the rest waits, in order, for the next pump, so that a flood never keeps a
    // frame from drawing. A handler that ends, stops or restarts the connection is the last to
    // see an event of that connection. Then sends what the throttle releases.
    void pump();
    void setPumpBudget(PollBudget budget) { pumpBudget = budget; }
    // Frames that arrived and wait for the next pump.
    bool hasBacklog() const { return m_socketIo.hasBacklog(); }

    static constexpr std::size_t kPumpFrames = 500;
    static constexpr std::int64_t kPumpMs = 8;
    // The owner's world model is complete: bootstrapping becomes in world.
    void enterWorld();

    std::int64_t sentCount(const std::string& name) const;
    // Unhandled events are counted by name for the first kMaxUnhandledNames names; a server
    // that makes up names without end has the rest counted together, so the counts stay bounded.
    int unhandledCount(const std::string& name) const;
    std::int64_t unhandledOfOtherNames() const { return unhandledOther; }
    static constexpr std::size_t kMaxUnhandledNames = 256;
    // Payloads that came as JSON text that did not parse; the first of each name is logged.
    std::int64_t unparsedPayloads() const { return m_unparsedPayloads; }
    std::vector<OutgoingMessage> takeUnsentChat();
    std::vector<OutgoingMessage> takeUnconfirmedChat();
    // Drops every queued ability use; the sequence numbers stay.
    void clearQueuedAbilityUses();

    State state() const { return m_state; }
    std::int64_t closeCount() const { return m_closeCount; }
    // Reconnect attempts made since the connection was last in the world.
    int reconnectAttempt() const { return reconnectAttempts; }
    std::int64_t lastQueuedAbilityUse() const { return m_lastQueuedAbilityUse; }
    std::int64_t lastSentAbilityUse() const { return m_lastSentAbilityUse; }
    const std::string& redirectUrl() const { return m_redirectUrl; }
    const std::string& redirectReason() const { return m_redirectReason; }
    const std::string& redirectMessage() const { return m_redirectMessage; }
    const std::string& redirectMinVersion() const { return m_redirectMinVersion; }
    const std::string& replacedReason() const { return m_replacedReason; }
    const std::string& replacedMessage() const { return m_replacedMessage; }
    const SocketIoClient& socketIo() const { return m_socketIo; }

    // The 17 world-state names asked for after every connect, in order.
    static const std::vector<std::string>& bootstrapNames();
    // Wait before reconnect attempt `attempt` (0-based): 500, 1000, 2000, 4000, 8000, then 10000 ms.
    static std::int64_t reconnectDelay(int attempt);

private:
    void dispatch(SocketIoEvent& event);
    void noteUnhandled(const std::string& name);
    void noteUnparsed(const std::string& name, const json& payload);
    void close(bool graceful);
    void confirmChat();
    void reconnect();
    void onConnectionLost(const std::string& reason);
    void onRedirect(const SocketIoEvent& event);
    void onSessionReplaced(const json& data);
    void queueWorldState(const char* name);

    const core::Clock* clock;
    SocketIoClient m_socketIo;
    SendThrottle throttle;
    std::optional<Session> session;
    State m_state = State::Idle;
    std::unordered_map<std::string, Handler> handlers;
    // The entry of the last event name dispatched; entries are never erased, and a rehash keeps them in place.
    const std::pair<const std::string, Handler>* lastHandler = nullptr;
    std::map<std::string, int> unhandledCounts;
    std::int64_t unhandledOther = 0;
    std::set<std::string, std::less<>> unparsedNamesLogged;
    std::int64_t m_unparsedPayloads = 0;
    std::map<std::string, std::int64_t> sentCounts;
    std::string m_redirectUrl, m_redirectReason, m_redirectMessage, m_redirectMinVersion;
    std::string m_replacedReason, m_replacedMessage;
    std::int64_t bootstrapDeadline = 0;
    bool myCharacterSeen = false;
    std::int64_t reconnectAt = 0;
    int reconnectAttempts = 0;
    std::int64_t m_closeCount = 0;
    std::vector<OutgoingMessage> unsentChat;
    // Chat sent, each with the number of its text among the client's sends since the connect,
    // and the transport's framesRead once that text was written: a frame read after that
    // confirms it. A line not yet written has no such frame.
    struct SentChat {
        OutgoingMessage message;
        std::uint64_t send = 0;
        std::optional<std::uint64_t> readBefore;
    };
    void noteChatWritten();
    std::vector<SentChat> sentChat;
    std::vector<OutgoingMessage> unconfirmedChat;
    PollBudget pumpBudget;
    std::int64_t m_lastQueuedAbilityUse = 0;
    std::int64_t m_lastSentAbilityUse = 0;
    std::deque<std::int64_t> pendingAbilityUses;
    // dispatch, made once so that a pump does not build it again.
    SocketIoClient::EventHandler dispatchEvent;
};

}  // namespace talmire::net
