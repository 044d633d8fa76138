#include "net/GameConnection.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/JsonFields.h"
#include "core/Log.h"

namespace talmire::net {

namespace {

constexpr std::int64_t kBootstrapRetryMs = 2000;
constexpr std::int64_t kBootstrapRefreshMs = 30000;
constexpr int kChatClass = 3;
constexpr int kAbilityClass = 2;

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
    : clock(&clock), socketIo_(transport, clock), throttle(clock),
      pumpBudget{kPumpFrames, kPumpMs, &monotonicClock()},
      dispatchEvent([this](SocketIoEvent& event) { dispatch(event); }) {}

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
    constexpr std::array<std::int64_t, 5> kDelays{500, 1000, 2000, 4000, 8000};
    if (attempt < 0) attempt = 0;
    return attempt >= static_cast<int>(kDelays.size()) ? 10000 : kDelays[attempt];
}

void GameConnection::on(const std::string& name, Handler handler) { handlers[name] = std::move(handler); }

void GameConnection::start(Session newSession) {
    session = std::move(newSession);
    redirectUrl_.clear();
    redirectReason_.clear();
    redirectMessage_.clear();
    redirectMinVersion_.clear();
    replacedReason_.clear();
    replacedMessage_.clear();
    reconnectAttempts = 0;
    state_ = State::Starting;
    throttle.clear();
    pendingAbilityUses.clear();
    reconnectAt = 0;
    socketIo_.connect(*session);
}

void GameConnection::stop() {
    close(true);
    unsentChat.clear();
    unconfirmedChat.clear();
    session.reset();
    state_ = State::Idle;
}

bool GameConnection::send(const std::string& name, const json& payload) {
    if (socketIo_.state() != SocketIoClient::State::Connected) return false;
    if (SendThrottle::classOf(name) == kAbilityClass) pendingAbilityUses.push_back(++lastQueuedAbilityUse_);
    throttle.enqueue({name, payload});
    return true;
}

void GameConnection::enterWorld() {
    if (state_ != State::Bootstrapping) return;
    state_ = State::InWorld;
    reconnectAttempts = 0;
}

void GameConnection::pump() {
    if (state_ == State::Idle || state_ == State::Ended || state_ == State::Replaced) return;
    if (state_ == State::WaitingToReconnect && reconnectAt > 0 && clock->now() >= reconnectAt) reconnect();

    // Each event is dispatched as soon as its frame is decoded; a handler that ends, stops or
    // restarts the connection closes the client, which drops the frames after it.
    socketIo_.poll(dispatchEvent, pumpBudget);
    confirmChat();
    if (state_ == State::Ended || state_ == State::Replaced) return;

    if (state_ == State::Bootstrapping && clock->now() >= bootstrapDeadline) {
        // An answer already read is not asked for again while it waits in the backlog.
        for (const char* name : {"MyCharacter", "Characters", "Music"})
            if (!socketIo_.holdsEvent(std::string("resultWorldState_") + name)) queueWorldState(name);
        bootstrapDeadline = clock->now() + (myCharacterSeen ? kBootstrapRefreshMs : kBootstrapRetryMs);
    }

    if (socketIo_.state() != SocketIoClient::State::Connected) return;
    for (auto& message : throttle.takeReady()) {
        socketIo_.emit(message.name, message.payload);
        ++sentCounts[message.name];
        const int sendClass = SendThrottle::classOf(message.name);
        if (sendClass == kAbilityClass && !pendingAbilityUses.empty()) {
            lastSentAbilityUse_ = pendingAbilityUses.front();
            pendingAbilityUses.pop_front();
        } else if (sendClass == kChatClass) {
            sentChat.push_back({std::move(message), socketIo_.framesRead()});
        }
    }
}

void GameConnection::queueWorldState(const char* name) { throttle.enqueue({"requestWorldState", json(name)}); }

void GameConnection::dispatch(SocketIoEvent& event) {
    switch (event.kind) {
        case SocketIoEventKind::Connected:
            if (onConnected) onConnected();
            state_ = State::Bootstrapping;
            myCharacterSeen = false;
            for (const auto& name : bootstrapNames()) queueWorldState(name.c_str());
            bootstrapDeadline = clock->now() + kBootstrapRetryMs;
            return;
        case SocketIoEventKind::Disconnected: onConnectionLost("server disconnected the socket"); return;
        case SocketIoEventKind::Refused:
            core::log(core::kWarn, "socket.io handshake refused");
            close(false);
            state_ = State::Ended;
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
    if (name == "resultWorldState_MyCharacter" && state_ == State::Bootstrapping && !myCharacterSeen) {
        myCharacterSeen = true;
        bootstrapDeadline = clock->now() + kBootstrapRefreshMs;
    }
    // Bursts of one name are common (position updates), so the last handler found is tried first.
    if (lastHandler == nullptr || lastHandler->first != name) {
        const auto it = handlers.find(event.name);
        lastHandler = it == handlers.end() ? nullptr : &*it;
    }
    if (lastHandler != nullptr && lastHandler->second) {
        lastHandler->second(std::move(event.data));
        return;
    }
    noteUnhandled(event.name);
}

void GameConnection::noteUnhandled(const std::string& name) {
    if (const auto it = unhandledCounts.find(name); it != unhandledCounts.end()) {
        ++it->second;
        return;
    }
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
    if (data.is_string()) value = parseFrameJson(data.get_ref<const std::string&>()).value_or(json());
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
    redirectUrl_ = std::move(notice.url);
    redirectReason_ = std::move(notice.reason);
    redirectMessage_ = std::move(notice.message);
    redirectMinVersion_ = std::move(notice.minVersion);
    std::string line = "server redirected to '" + redirectUrl_ + "'";
    if (!redirectReason_.empty()) line += " (" + redirectReason_ + ")";
    line += "; session ended";
    core::log(core::kInfo, line);
    close(false);
    state_ = State::Ended;
}

void GameConnection::onSessionReplaced(const json& data) {
    SessionEndNotice notice = readSessionReplaced(data);
    replacedReason_ = std::move(notice.reason);
    replacedMessage_ = std::move(notice.message);
    core::log(core::kInfo, "server replaced the session (" + replacedReason_ + ")");
    close(false);
    state_ = State::Replaced;
}

void GameConnection::onConnectionLost(const std::string& reason) {
    close(false);
    reconnectAt = clock->now() + reconnectDelay(reconnectAttempts);
    ++reconnectAttempts;
    core::log(core::kInfo, "connection lost (" + reason + "); reconnecting");
    state_ = State::WaitingToReconnect;
}

void GameConnection::reconnect() {
    throttle.clear();
    pendingAbilityUses.clear();
    reconnectAt = 0;
    if (session) socketIo_.connect(*session);
}

// Only a frame read after a line went out shows the server was there to take it: frames that
// waited in the backlog were sent before it.
void GameConnection::confirmChat() {
    const std::uint64_t seen = socketIo_.lastSequenceSeen();
    const auto confirmed = std::find_if(sentChat.begin(), sentChat.end(),
                                        [seen](const SentChat& chat) { return chat.readBefore >= seen; });
    sentChat.erase(sentChat.begin(), confirmed);
}

void GameConnection::close(bool graceful) {
    confirmChat();
    for (auto& chat : sentChat) unconfirmedChat.push_back(std::move(chat.message));
    sentChat.clear();
    if (graceful)
        socketIo_.disconnect();
    else
        socketIo_.closeTransport();
    for (auto& message : throttle.takeClass(kChatClass)) unsentChat.push_back(std::move(message));
    throttle.clear();
    pendingAbilityUses.clear();
    ++closeCount_;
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
    throttle.takeClass(kAbilityClass);
    pendingAbilityUses.clear();
}

}  // namespace talmire::net
