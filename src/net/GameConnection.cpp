/*
 * Drives one game session over a Socket.IO client. start connects; pump fires a due reconnect,
 * decodes and dispatches events, re-requests the world state while bootstrapping, and sends what
 * the throttle releases. The state goes from Starting to Bootstrapping on connect, to InWorld when
 * enterWorld is called, to WaitingToReconnect on loss, and to Ended or Replaced on refusal,
 * redirect or session replacement; pump then does nothing. A chat line counts as confirmed once a
 * frame arrives beyond those already read when it was written. On close, unconfirmed and
 * still-queued lines are kept for the caller to take.
 */
#include "net/GameConnection.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/JsonFields.h"
#include "core/Log.h"
#include "core/SettledPayload.h"

namespace talmire::net {

namespace {

// Bootstrap requests are repeated every 2 s until the first MyCharacter answer, then every 30 s.
constexpr std::int64_t kBootstrapRetryMs = 2000;
constexpr std::int64_t kBootstrapRefreshMs = 30000;
// These are compared with SendThrottle::classOf to pick out chat and ability messages.
constexpr int kChatClass = 3;
constexpr int kAbilityClass = 2;

// The pump budget always measures time with this real clock, whatever clock the connection was
// given.
const core::RealClock& monotonicClock() {
    static const core::RealClock clock;
    return clock;
}

// A member read leniently: missing or wrongly typed reads as empty text.
std::string textMember(const json& object, const char* name) {
    return core::readStringField(object, name, "").value_or("");
}

}  // namespace

GameConnection::GameConnection(SocketTransport& transport, const core::Clock& clock)
    : clock(&clock), m_socketIo(transport, clock, &GameConnection::decodeFrame), throttle(clock),
      pumpBudget{kPumpFrames, kPumpMs, &monotonicClock()},
      dispatchEvent([this](SocketIoEvent& event) { dispatch(event); }) {}

std::expected<void, std::string> GameConnection::decodeFrame(const std::string& text, DecodedFrame& frame) {
    if (auto decoded = SocketIoClient::decodeEnginePacket(text, frame); !decoded) return decoded;
    // A redirect's address is no JSON text.
    if (frame.kind != FrameKind::Event || !frame.data.is_string() || frame.name == "resultRedirect") return {};
    // The payload's tree gets what the rest of the frame left of the one cap: a frame counts
    // within it whole, however its bytes are split between the text and the rest.
    const std::size_t textBytes = core::kJsonElementBytes + frame.data.get_ref<const std::string&>().size();
    // With treeBytes 10000 and a text that costs 3000 with its element, restBytes is 7000. The
    // payload may then use the cap minus 7000, and treeBytes becomes 7000 plus what the payload
    // settled to.
    const std::size_t restBytes = frame.treeBytes - std::min(frame.treeBytes, textBytes);
    // A small text is kept for the next event's text to be scanned into; a large one is freed.
    constexpr std::size_t kKeptTextBytes = 4096;
    json* keptText = frame.data.get_ref<const std::string&>().capacity() <= kKeptTextBytes ? &frame.spareText : nullptr;
    std::size_t settledBytes = 0;
    core::settlePayload(frame.data, &settledBytes, core::kMaxJsonTreeBytes - std::min(restBytes, core::kMaxJsonTreeBytes),
                        keptText);
    frame.treeBytes = restBytes + settledBytes;
    return {};
}

// These are requested in this order on every connect.
const std::vector<std::string>& GameConnection::bootstrapNames() {
    static const std::vector<std::string> names{
        "MyCharacter",   "Characters",       "Zones",            "ZoneItems",       "ZoneObjects",
        "WorldTime",     "Abilities",        "Knowledge",        "Quests",          "FarmPlots",
        "AlchemyStations", "SmeltingStations", "SmithingStations", "CookingStations", "Collection",
        "WarZone",       "Music",
    };
    return names;
}

std::int64_t GameConnection::reconnectDelay(int attempt) {
    // Attempts 0 to 4 wait 500, 1000, 2000, 4000 and 8000 ms; attempt 5 and later wait 10000 ms. A
    // negative attempt counts as 0.
    constexpr std::array<std::int64_t, 5> kDelays{500, 1000, 2000, 4000, 8000};
    if (attempt < 0) attempt = 0;
    return attempt >= static_cast<int>(kDelays.size()) ? 10000 : kDelays[attempt];
}

void GameConnection::on(const std::string& name, Handler handler) { handlers[name] = std::move(handler); }

void GameConnection::setReplacedOnReconnect(SocketIoClient::ReplacedPredicate replaced) {
    if (!replaced) return m_socketIo.setReplacedOnReconnect(nullptr);
    // A redirect or session replacement is never reported as replaced, whatever the caller's
    // predicate says.
    m_socketIo.setReplacedOnReconnect([replaced = std::move(replaced)](std::string_view name, const json* payload) {
        return !isConnectionResult(name) && replaced(name, payload);
    });
}

// Every per-session field is reset before connecting; unsent and unconfirmed chat are kept for the
// caller.
void GameConnection::start(Session newSession) {
    session = std::move(newSession);
    m_redirectUrl.clear();
    m_redirectReason.clear();
    m_redirectMessage.clear();
    m_redirectMinVersion.clear();
    m_replacedReason.clear();
    m_replacedMessage.clear();
    reconnectAttempts = 0;
    m_state = State::Starting;
    throttle.clear();
    pendingAbilityUses.clear();
    reconnectAt = 0;
    m_socketIo.connect(*session);
}

void GameConnection::stop() {
    close(true);
    // close moves chat into these lists, and stop discards them, so nothing is left to take after
    // a stop.
    unsentChat.clear();
    unconfirmedChat.clear();
    session.reset();
    m_state = State::Idle;
}

bool GameConnection::send(const std::string& name, const json& payload) {
    // Nothing is queued while disconnected; the caller learns of this from the false result.
    if (m_socketIo.state() != SocketIoClient::State::Connected) return false;
    // Each queued ability use gets the next number, so the numbers follow queue order.
    if (SendThrottle::classOf(name) == kAbilityClass) pendingAbilityUses.push_back(++m_lastQueuedAbilityUse);
    throttle.enqueue({name, payload});
    return true;
}

void GameConnection::enterWorld() {
    if (m_state != State::Bootstrapping) return;
    m_state = State::InWorld;
    // Attempts reset only here, so losses during bootstrap keep lengthening the reconnect delay.
    reconnectAttempts = 0;
}

void GameConnection::pump() {
    if (m_state == State::Idle || m_state == State::Ended || m_state == State::Replaced) return;
    // A reconnectAt of 0 means no reconnect is scheduled.
    if (m_state == State::WaitingToReconnect && reconnectAt > 0 && clock->now() >= reconnectAt) reconnect();

    // Each event is dispatched as soon as its frame is decoded; a handler that ends, stops or
    // restarts the connection closes the client, which drops the frames after it.
    m_socketIo.poll(dispatchEvent, pumpBudget);
    confirmChat();
    // After a redirect or replacement, nothing more is requested or sent.
    if (m_state == State::Ended || m_state == State::Replaced) return;

    if (m_state == State::Bootstrapping && clock->now() >= bootstrapDeadline) {
        // An answer already read is not asked for again while it waits in the backlog.
        for (const char* name : {"MyCharacter", "Characters", "Music"})
            if (!m_socketIo.holdsEvent(std::string("resultWorldState_") + name)) queueWorldState(name);
        // Answers to these three names are awaited only while bootstrapping; the deadline is
        // pushed forward each time.
        bootstrapDeadline = clock->now() + (myCharacterSeen ? kBootstrapRefreshMs : kBootstrapRetryMs);
    }

    if (m_socketIo.state() != SocketIoClient::State::Connected) return;
    for (auto& message : throttle.takeReady()) {
        m_socketIo.emit(message.name, message.payload);
        ++sentCounts[message.name];
        const int sendClass = SendThrottle::classOf(message.name);
        // Ability messages leave in queue order, so the oldest pending number is the one just
        // sent.
        if (sendClass == kAbilityClass && !pendingAbilityUses.empty()) {
            m_lastSentAbilityUse = pendingAbilityUses.front();
            pendingAbilityUses.pop_front();
        } else if (sendClass == kChatClass) {
            // The send position is recorded now; readBefore stays empty until the write is seen to
            // go out.
            sentChat.push_back({std::move(message), m_socketIo.sendsSinceConnect(), std::nullopt});
        }
    }
    noteChatWritten();
}

void GameConnection::noteChatWritten() {
    // Lines are marked in send order, so a marked last entry means all are marked.
    if (sentChat.empty() || sentChat.back().readBefore) return;
    const WriteProgress progress = m_socketIo.writeProgress();
    // The progress tells when the last write went, which is no earlier than any before it.
    for (auto& chat : sentChat)
        if (!chat.readBefore && chat.send <= progress.written) chat.readBefore = progress.readBefore;
}

void GameConnection::queueWorldState(const char* name) { throttle.enqueue({"requestWorldState", json(name)}); }

void GameConnection::dispatch(SocketIoEvent& event) {
    switch (event.kind) {
        case SocketIoEventKind::Connected:
            if (onConnected) onConnected();
            // onConnected runs before the state changes and before the world state is requested.
            m_state = State::Bootstrapping;
            myCharacterSeen = false;
            for (const auto& name : bootstrapNames()) queueWorldState(name.c_str());
            bootstrapDeadline = clock->now() + kBootstrapRetryMs;
            return;
        case SocketIoEventKind::Disconnected: onConnectionLost("server disconnected the socket"); return;
        case SocketIoEventKind::Refused:
            core::log(core::kWarn, "socket.io handshake refused");
            // A refused handshake ends the session with no reconnect.
            close(false);
            m_state = State::Ended;
            return;
        case SocketIoEventKind::Lost: onConnectionLost(event.name); return;
        case SocketIoEventKind::Event: break;
    }

    const std::string_view name = event.name;
    if (name == "resultRedirect") {
        onRedirect(event);
        return;
    }
    if (name == "resultSessionReplaced") {
        onSessionReplaced(event.data);
        return;
    }
    // The first MyCharacter answer during bootstrap moves retries to the slower refresh interval.
    if (name == "resultWorldState_MyCharacter" && m_state == State::Bootstrapping && !myCharacterSeen) {
        myCharacterSeen = true;
        bootstrapDeadline = clock->now() + kBootstrapRefreshMs;
    }
    // Bursts of one name are common (position updates), so the last handler found is tried first.
    if (lastHandler == nullptr || lastHandler->first != name) {
        const auto it = handlers.find(event.name);
        lastHandler = it == handlers.end() ? nullptr : &*it;
    }
    // An unparsed payload is counted and logged, and is still passed to the handler.
    if (core::isUnparsedPayload(event.data)) noteUnparsed(event.name, event.data);
    if (lastHandler != nullptr && lastHandler->second) {
        lastHandler->second(std::move(event.data));
        return;
    }
    // Reached when no handler is registered for the name, or its handler is empty.
    noteUnhandled(event.name);
}

void GameConnection::noteUnparsed(const std::string& name, const json& payload) {
    ++m_unparsedPayloads;
    // Each name is logged once, for at most kMaxUnhandledNames names; every occurrence is still
    // counted.
    if (unparsedNamesLogged.size() >= kMaxUnhandledNames || !unparsedNamesLogged.insert(name).second) return;
    core::log(core::kWarn, "payload of '" + name + "' is not JSON (" + core::unparsedPayloadError(payload).value_or("") + ")");
}

void GameConnection::noteUnhandled(const std::string& name) {
    if (const auto it = unhandledCounts.find(name); it != unhandledCounts.end()) {
        ++it->second;
        return;
    }
    // Past the cap, new names are counted together in unhandledOther, with a single warning.
    if (unhandledCounts.size() >= kMaxUnhandledNames) {
        if (unhandledOther++ == 0)
            core::log(core::kWarn, "unhandled server events of more than " + std::to_string(kMaxUnhandledNames) +
                                       " names; the rest are counted together");
        return;
    }
    unhandledCounts.emplace(name, 1);
    core::log(core::kWarn, "unhandled server event '" + name + "'");
}

SessionEndNotice readRedirect(const json& url, const json& extra) {
    SessionEndNotice notice;
    if (url.is_string()) notice.url = url.get<std::string>();
    if (extra.is_object()) {
        notice.reason = textMember(extra, "reason");
        notice.message = textMember(extra, "message");
        notice.minVersion = textMember(extra, "min_version");
    }
    return notice;
}

SessionEndNotice readSessionReplaced(const json& data) {
    json value = data;
    // A string payload is parsed as JSON; text that fails to parse gives an empty notice.
    if (data.is_string()) value = core::parseBoundedJson(data.get_ref<const std::string&>()).value_or(json());
    SessionEndNotice notice;
    if (value.is_object()) {
        notice.reason = textMember(value, "reason");
        notice.message = textMember(value, "message");
    }
    return notice;
}

bool isConnectionResult(std::string_view name) { return name == "resultRedirect" || name == "resultSessionReplaced"; }

void GameConnection::onRedirect(const SocketIoEvent& event) {
    SessionEndNotice notice = readRedirect(event.data, event.extra);
    m_redirectUrl = std::move(notice.url);
    m_redirectReason = std::move(notice.reason);
    m_redirectMessage = std::move(notice.message);
    m_redirectMinVersion = std::move(notice.minVersion);
    std::string line = "server redirected to '" + m_redirectUrl + "'";
    if (!m_redirectReason.empty()) line += " (" + m_redirectReason + ")";
    line += "; session ended";
    core::log(core::kInfo, line);
    // The transport is closed without a graceful disconnect, and the Ended state rules out
    // reconnecting.
    close(false);
    m_state = State::Ended;
}

void GameConnection::onSessionReplaced(const json& data) {
    SessionEndNotice notice = readSessionReplaced(data);
    m_replacedReason = std::move(notice.reason);
    m_replacedMessage = std::move(notice.message);
    core::log(core::kInfo, "server replaced the session (" + m_replacedReason + ")");
    close(false);
    m_state = State::Replaced;
}

void GameConnection::onConnectionLost(const std::string& reason) {
    close(false);
    // The delay uses the count before the increment, so the first loss waits 500 ms.
    reconnectAt = clock->now() + reconnectDelay(reconnectAttempts);
    ++reconnectAttempts;
    core::log(core::kInfo, "connection lost (" + reason + "); reconnecting");
    m_state = State::WaitingToReconnect;
}

void GameConnection::reconnect() {
    throttle.clear();
    pendingAbilityUses.clear();
    reconnectAt = 0;
    if (session) m_socketIo.connect(*session);
}

// Only a frame read after a line was written shows the server was there to take it: frames read
// before, those that waited in the backlog included, were sent before it.
void GameConnection::confirmChat() {
    noteChatWritten();
    const std::uint64_t seen = m_socketIo.lastSequenceSeen();
    const auto confirmed = std::find_if(sentChat.begin(), sentChat.end(),
                                        [seen](const SentChat& chat) { return !chat.readBefore || *chat.readBefore >= seen; });
    sentChat.erase(sentChat.begin(), confirmed);
}

void GameConnection::close(bool graceful) {
    confirmChat();
    // Lines that were written but not confirmed may or may not have reached the server; they are
    // handed back as unconfirmed.
    for (auto& chat : sentChat) unconfirmedChat.push_back(std::move(chat.message));
    sentChat.clear();
    if (graceful)
        m_socketIo.disconnect();
    else
        m_socketIo.closeTransport();
    // Chat still waiting in the throttle is saved as unsent before the queue is cleared.
    for (auto& message : throttle.takeClass(kChatClass)) unsentChat.push_back(std::move(message));
    throttle.clear();
    pendingAbilityUses.clear();
    ++m_closeCount;
}

std::int64_t GameConnection::sentCount(const std::string& name) const {
    const auto it = sentCounts.find(name);
    return it == sentCounts.end() ? 0 : it->second;
}

int GameConnection::unhandledCount(const std::string& name) const {
    const auto it = unhandledCounts.find(name);
    return it == unhandledCounts.end() ? 0 : it->second;
}

std::vector<OutgoingMessage> GameConnection::takeUnsentChat() { return std::exchange(unsentChat, {}); }

std::vector<OutgoingMessage> GameConnection::takeUnconfirmedChat() { return std::exchange(unconfirmedChat, {}); }

void GameConnection::clearQueuedAbilityUses() {
    // Queued ability messages are discarded along with their numbers.
    throttle.takeClass(kAbilityClass);
    pendingAbilityUses.clear();
}

}  // namespace talmire::net
