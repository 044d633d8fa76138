// The game connection over the real transport against the development server's socket.io side.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

#include "LiveGameServer.h"
#include "core/Clock.h"
#include "net/GameConnection.h"
#include "net/WebSocketTransport.h"
#include "support/Patience.h"
#include "support/ResidentMemory.h"

namespace talmire::net {
namespace {

using testing::LiveGameServer;
using testsupport::waitUntil;

class GameLinkTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        auto started = LiveGameServer::start(GetParam());
        ASSERT_TRUE(started) << started.error();
        live = std::move(*started);
        auto signedIn = live->signIn();
        ASSERT_TRUE(signedIn) << signedIn.error();
        session = *signedIn;
        useTransport(makeIxTransport(live->caFile()));
    }

    // A new connection over `given`, before anything has started.
    void useTransport(std::unique_ptr<SocketTransport> given) {
        connection.reset();
        transport = std::move(given);
        connection = std::make_unique<GameConnection>(*transport, clock);
        connection->onConnected = [this] { ++connects; };
        // The war zone comes back under a name of its own.
        for (const auto& name : GameConnection::bootstrapNames()) {
            const std::string result = name == "WarZone" ? "resultWarZoneState" : "resultWorldState_" + name;
            connection->on(result, [this, name](const json& data) { world[name] = data; });
        }
    }

    void TearDown() override {
        if (connection) connection->stop();
        connection.reset();
        transport.reset();
    }

    bool pumpUntil(const std::function<bool()>& done) {
        return waitUntil(done, [this] { connection->pump(); });
    }
    // Pumps for a while in real time, for what must not happen meanwhile.
    void pumpFor(std::chrono::milliseconds span) {
        testsupport::watchFor(span, [this] { connection->pump(); });
    }

    void startAndBootstrap() {
        connection->start(session);
        ASSERT_TRUE(pumpUntil([&] { return world.size() == GameConnection::bootstrapNames().size(); }))
            << "state " << std::to_underlying(connection->state()) << ", " << world.size() << " results";
        EXPECT_EQ(connection->state(), GameConnection::State::Bootstrapping);
    }

    json clients() { return live->control("GET", "clients"); }

    // The server pings every 100 ms and ends a session whose answer is two seconds late; a main
    // thread away for kAway would miss more than two of its spans.
    void shortPings() { live->control("POST", "config", {{"pingInterval", 100}, {"pingTimeout", 2000}}); }
    static constexpr auto kAway = std::chrono::seconds(5);

    WebSocketTransport& useSocket(const ReadAheadLimits& limits) {
        auto owned = std::make_unique<WebSocketTransport>(TlsSettings{live->caFile()}, limits);
        WebSocketTransport& socket = *owned;
        useTransport(std::move(owned));
        return socket;
    }

    void expectAlive() {
        EXPECT_EQ(connection->state(), GameConnection::State::InWorld);
        EXPECT_EQ(connection->closeCount(), 0);
        const json seen = clients();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_TRUE(seen[0]["connected"].get<bool>());
    }

    // Counts "resultStep" events whose payload numbers run 0, 1, ... `period` - 1 and around again.
    struct Steps {
        std::int64_t handled = 0;
        std::int64_t outOfOrder = 0;
        int next = 0;
    };
    void countSteps(Steps& steps, int period) {
        connection->on("resultStep", [&steps, period](const json& data) {
            // "{n}" arrives as the number its text holds.
            const int n = data.is_number_integer() ? data.get<int>() : -1;
            if (n != steps.next) ++steps.outOfOrder;
            steps.next = (n + 1) % period;
            ++steps.handled;
        });
    }
    void burst(int times, int repeatMs = 0) {
        json body{{"name", "resultStep"}, {"payload", "{n}"}, {"times", times}, {"numbered", true}};
        if (repeatMs > 0) body["repeatMs"] = repeatMs;
        ASSERT_EQ(live->control("POST", "emit", body).value("clients", 0), 1);
    }

    core::RealClock clock;
    std::unique_ptr<LiveGameServer> live;
    Session session;
    std::unique_ptr<SocketTransport> transport;
    std::unique_ptr<GameConnection> connection;
    std::map<std::string, json> world;
    int connects = 0;
};

TEST_P(GameLinkTest, ConnectBootstrapAndEnterTheWorld) {
    startAndBootstrap();
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(world["MyCharacter"]["id"], "c-1001");
    EXPECT_EQ(world["MyCharacter"]["name"], "Ayla");
    connection->enterWorld();
    EXPECT_EQ(connection->state(), GameConnection::State::InWorld);

    auto seen = clients();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["client_version"], "0.8.2");
    EXPECT_EQ(seen[0]["character_id"], "c-1001");
    std::vector<std::string> asked;
    for (const auto& entry : seen[0]["received"])
        if (entry[0] == "requestWorldState") asked.push_back(entry[1]);
    EXPECT_EQ(asked, GameConnection::bootstrapNames());
}

TEST_P(GameLinkTest, PingsWithShortIntervalsKeepTheLinkAlive) {
    // A short interval; the server sends each ping once the previous one is answered, so the
    // pings counted are pings answered, however slowly the machine gets through them. The
    // timeout is engine.io's usual one, far from what a busy machine takes to answer.
    live->control("POST", "config", {{"pingInterval", 40}, {"pingTimeout", 20000}});
    startAndBootstrap();
    connection->enterWorld();
    EXPECT_EQ(connection->socketIo().pingSpan(), 20040);
    constexpr int kPings = 25;
    int pings = 0;
    std::uint64_t lastPing = transport->lastPingAnswered();
    const bool answered = pumpUntil([&] {
        // Pings answered between two looks count once: the count never runs ahead of the server.
        const std::uint64_t ping = transport->lastPingAnswered();
        if (ping != lastPing) ++pings;
        lastPing = ping;
        return pings >= kPings;
    });
    EXPECT_TRUE(answered) << pings << " pings answered";
    EXPECT_EQ(connection->state(), GameConnection::State::InWorld);
    EXPECT_EQ(connection->closeCount(), 0);
    EXPECT_TRUE(clients()[0]["connected"].get<bool>());
}

TEST_P(GameLinkTest, AMainThreadAwayLongerThanThePingSpanKeepsTheLink) {
    shortPings();
    startAndBootstrap();
    connection->enterWorld();
    const std::uint64_t answered = transport->lastPingAnswered();
    // No poll for more than two ping spans, as a zone load or a stalled machine would take, and
    // still none until the network thread has answered a ping meanwhile.
    std::this_thread::sleep_for(kAway);
    EXPECT_TRUE(waitUntil([&] { return transport->lastPingAnswered() > answered; }));
    pumpFor(std::chrono::milliseconds(200));
    expectAlive();
}

// A text whose decoding takes longer than the ping span (a 15 MB text on a slow machine): the
// engine.io decoder, held for the texts that carry kSlowMarker until the test lets it go on.
constexpr std::string_view kSlowMarker = "decode-me-slowly";
std::atomic<bool> slowDecodeStarted = false;
std::atomic<bool> slowDecodeReleased = false;
std::expected<void, std::string> slowDecode(const std::string& text, DecodedFrame& frame) {
    if (text.find(kSlowMarker) != std::string::npos) {
        slowDecodeStarted = true;
        testsupport::waitUntil([] { return slowDecodeReleased.load(); });
    }
    return SocketIoClient::decodeEnginePacket(text, frame);
}

TEST_P(GameLinkTest, ATextThatTakesLongerToDecodeThanThePingSpanKeepsTheLink) {
    shortPings();
    startAndBootstrap();
    connection->enterWorld();
    slowDecodeStarted = false;
    slowDecodeReleased = false;
    transport->decodeTextsWith(&slowDecode);
    std::vector<json> received;
    connection->on("resultSlow", [&](const json& data) { received.push_back(data); });
    const json slow{{"marker", kSlowMarker}};
    live->control("POST", "emit", {{"name", "resultSlow"}, {"args", {slow}}});
    ASSERT_TRUE(waitUntil([&] { return slowDecodeStarted.load(); }));
    // While the text is being decoded, the pings read after it are answered, past the span in
    // which the server would otherwise have ended the session.
    const std::uint64_t answered = transport->lastPingAnswered();
    ASSERT_TRUE(waitUntil([&] { return transport->lastPingAnswered() > answered; }));
    std::this_thread::sleep_for(kAway);
    EXPECT_TRUE(waitUntil([&] { return transport->lastPingAnswered() > answered + 1; }));
    slowDecodeReleased = true;
    ASSERT_TRUE(pumpUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0], slow);
    expectAlive();
}

TEST_P(GameLinkTest, WhatIsReadPastTheDecodedBoundIsHeldAndThePingsStillAnswered) {
    const ReadAheadLimits limits{100, 1u << 20, 1000, 1u << 20};
    WebSocketTransport& socket = useSocket(limits);
    shortPings();
    startAndBootstrap();
    connection->enterWorld();
    Steps steps;
    countSteps(steps, 1 << 30);
    // Past the decoded bound but within what may be held: read on, pings answered, while the
    // main thread is away past the ping span.
    burst(600);
    // The decoding thread fills the queue up to its bound, one message at a time and as the
    // machine lets it; the rest stays held.
    ASSERT_TRUE(waitUntil(
        [&] { return socket.heldEvents() + socket.pendingEvents() >= 600 && socket.pendingEvents() >= limits.frames; }));
    EXPECT_EQ(socket.pendingEvents(), limits.frames);
    const std::uint64_t answered = transport->lastPingAnswered();
    std::this_thread::sleep_for(kAway);
    EXPECT_TRUE(waitUntil([&] { return transport->lastPingAnswered() > answered; }));
    ASSERT_TRUE(pumpUntil([&] { return steps.handled == 600; }));
    EXPECT_EQ(steps.outOfOrder, 0);
    expectAlive();
}

TEST_P(GameLinkTest, ReadingStopsPastTheHeldBoundAndGoesOnAsTheMainThreadCatchesUp) {
    const ReadAheadLimits limits{100, 1u << 20, 1000, 1u << 20};
    WebSocketTransport& socket = useSocket(limits);
    startAndBootstrap();
    connection->enterWorld();
    Steps steps;
    countSteps(steps, 1 << 30);
    burst(5000);
    ASSERT_TRUE(waitUntil([&] { return socket.readingPaused() && socket.pendingEvents() >= limits.frames; }));
    EXPECT_EQ(socket.pendingEvents(), limits.frames);
    EXPECT_EQ(socket.heldEvents(), limits.heldFrames);
    ASSERT_TRUE(pumpUntil([&] { return steps.handled == 5000; }))
        << steps.handled << " handled, state " << std::to_underlying(connection->state()) << ", closes "
        << connection->closeCount() << ", held " << socket.heldEvents() << ", queued " << socket.pendingEvents()
        << ", paused " << socket.readingPaused() << ", backlog " << connection->hasBacklog();
    EXPECT_EQ(steps.outOfOrder, 0);
    EXPECT_FALSE(socket.readingPaused());
    expectAlive();
}

TEST_P(GameLinkTest, AServerThatSendsWithoutEndIsReadNoFasterThanItIsHandled) {
    // Bounds a server fills within seconds even on a loaded machine.
    const ReadAheadLimits limits{1000, 1u << 20, 20000, 8u << 20};
    WebSocketTransport& socket = useSocket(limits);
    startAndBootstrap();
    connection->enterWorld();
    Steps steps;
    countSteps(steps, 1000);
    // The server sends 50,000 results a second; this main thread handles at most 200, one a pump,
    // so it is the slower of the two however fast or busy the machine is.
    connection->setPumpBudget({1});
    burst(1000, 20);
    // Until the read-ahead is full and reading stops, then three seconds more.
    ASSERT_TRUE(pumpUntil([&] { return socket.readingPaused(); }));
    const std::int64_t filled = testsupport::residentBytes();
    EXPECT_LE(socket.heldEvents(), limits.heldFrames);
    const std::int64_t handledThen = steps.handled;
    pumpFor(std::chrono::seconds(3));
    const std::int64_t later = testsupport::residentBytes();
    live->control("POST", "emit/stop");
    std::printf("[ read-ahead ] %lld results handled; resident %.1f MB once reading stopped, %.1f MB 3 s later\n",
                static_cast<long long>(steps.handled), static_cast<double>(filled) / (1 << 20),
                static_cast<double>(later) / (1 << 20));
    EXPECT_GT(steps.handled, handledThen);
    EXPECT_EQ(steps.outOfOrder, 0);
    // Unbounded, the three seconds would have queued every result the server sent in them.
    EXPECT_LT(later - filled, 4 << 20);
    expectAlive();
}

TEST_P(GameLinkTest, EventsBothWays) {
    startAndBootstrap();
    std::vector<json> received;
    connection->on("resultChatMessage", [&](const json& data) { received.push_back(data); });
    live->control("POST", "emit", {{"name", "resultChatMessage"}, {"args", {{{"from", "Brisk"}, {"text", "h\xc3\xa9llo"}}}}});
    live->control("POST", "emit", {{"name", "resultChatMessage"}, {"args", {R"({"from":"Brisk","text":"as text"})"}}});
    ASSERT_TRUE(pumpUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received[0], json({{"from", "Brisk"}, {"text", "h\xc3\xa9llo"}}));
    // JSON text inside a string arrives parsed.
    EXPECT_EQ(received[1], json({{"from", "Brisk"}, {"text", "as text"}}));

    EXPECT_TRUE(connection->send("requestSendMessage", {{"channel", "say"}, {"text", "gr\xc3\xbc\xc3\x9f \xff"}}));
    EXPECT_TRUE(connection->send("requestEmote", "wave"));
    ASSERT_TRUE(pumpUntil([&] { return connection->sentCount("requestEmote") == 1; }));
    json last;
    ASSERT_TRUE(waitUntil(
        [&] { return last.is_array() && last[0] == "requestEmote"; },
        [&] {
            auto seen = clients();
            if (!seen.empty() && !seen[0]["received"].empty()) last = seen[0]["received"].back();
        }));
    auto log = clients()[0]["received"];
    const auto& chat = log[log.size() - 2];
    EXPECT_EQ(chat[0], "requestSendMessage");
    EXPECT_EQ(chat[1]["text"], "gr\xc3\xbc\xc3\x9f \xef\xbf\xbd");
    EXPECT_EQ(last[1], "wave");
}

TEST_P(GameLinkTest, ServerDisconnectIsFollowedByReconnection) {
    startAndBootstrap();
    connection->enterWorld();
    world.clear();
    live->control("POST", "disconnect");
    ASSERT_TRUE(pumpUntil([&] { return connection->state() == GameConnection::State::WaitingToReconnect; }));
    EXPECT_EQ(connection->closeCount(), 1);
    ASSERT_TRUE(pumpUntil([&] { return world.size() == GameConnection::bootstrapNames().size(); }));
    EXPECT_EQ(connection->state(), GameConnection::State::Bootstrapping);
    EXPECT_EQ(connects, 2);
    auto seen = clients();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0]["connected"].get<bool>());
    EXPECT_TRUE(seen[1]["connected"].get<bool>());
}

TEST_P(GameLinkTest, ConnectWithoutASignedInSessionIsRefused) {
    Session stranger = session;
    stranger.cookie = "connect.sid=s%3Anobody.invalid";
    ::testing::internal::CaptureStderr();
    connection->start(stranger);
    const bool ended = pumpUntil([&] { return connection->state() == GameConnection::State::Ended; });
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended) << "state " << std::to_underlying(connection->state());
    EXPECT_NE(log.find("[warn] socket.io handshake refused"), std::string::npos);
    EXPECT_EQ(log.find("nobody"), std::string::npos);  // the cookie never reaches the log
    EXPECT_EQ(connects, 0);
    EXPECT_TRUE(clients().empty());
}

TEST_P(GameLinkTest, StopIsPoliteAndFinal) {
    startAndBootstrap();
    connection->stop();
    EXPECT_EQ(connection->state(), GameConnection::State::Idle);
    EXPECT_EQ(connection->closeCount(), 1);
    json seen;
    ASSERT_TRUE(waitUntil([&] { return !seen.empty() && !seen[0]["connected"].get<bool>(); }, [&] { seen = clients(); }));
    EXPECT_FALSE(connection->send("requestEmote", "wave"));
}

TEST_P(GameLinkTest, RedirectAndReplacementEndTheLink) {
    startAndBootstrap();
    live->control("POST", "redirect", {{"url", "wss://game2.talmire.example"}, {"reason", "version"}, {"min_version", "0.9.0"}});
    ASSERT_TRUE(pumpUntil([&] { return connection->state() == GameConnection::State::Ended; }));
    EXPECT_EQ(connection->redirectUrl(), "wss://game2.talmire.example");
    EXPECT_EQ(connection->redirectReason(), "version");
    EXPECT_EQ(connection->redirectMinVersion(), "0.9.0");

    // A second client for the same character replaces the first.
    world.clear();
    connection->start(session);
    ASSERT_TRUE(pumpUntil([&] { return connection->state() == GameConnection::State::Bootstrapping; }));
    auto otherTransport = makeIxTransport(live->caFile());
    GameConnection other(*otherTransport, clock);
    other.start(session);
    ASSERT_TRUE(pumpUntil(
        [&] {
            other.pump();
            return connection->state() == GameConnection::State::Replaced && other.state() == GameConnection::State::Bootstrapping;
        }));
    EXPECT_EQ(connection->replacedReason(), "elsewhere");
    EXPECT_EQ(connection->replacedMessage(), "Your character was signed in from another client.");
    other.stop();
}

INSTANTIATE_TEST_SUITE_P(Schemes, GameLinkTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Wss" : "Ws"; });

}  // namespace
}  // namespace talmire::net
