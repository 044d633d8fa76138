// The game connection over the real transport against peers that break the protocol on purpose.
#include <gtest/gtest.h>

#include <algorithm>

#include "LiveGameServer.h"
#include "ZerosText.h"
#include "core/SettledPayload.h"
#include "net/GameConnection.h"
#include "net/WebSocketTransport.h"
#include "support/FakeClock.h"
#include "support/Patience.h"

namespace talmire::net {
namespace {

using testing::LiveGameServer;
using testsupport::waitUntil;

class HostilePeerTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        auto started = LiveGameServer::start(GetParam());
        ASSERT_TRUE(started) << started.error();
        live = std::move(*started);
        transport = std::make_unique<WebSocketTransport>(TlsSettings{live->caFile()});
        connection = std::make_unique<GameConnection>(*transport, clock);
    }

    void TearDown() override {
        if (connection) connection->stop();
        connection.reset();
        transport.reset();
    }

    void start(const std::string& script) {
        ::testing::internal::CaptureStderr();
        connection->start({"", live->baseUrl() + "/raw/" + script, ""});
    }
    bool pumpUntil(const std::function<bool()>& done) {
        return waitUntil(done, [this] { connection->pump(); });
    }
    // Pumps for a while in real time, for what the peer sends unasked.
    void pumpFor(std::chrono::milliseconds span) {
        testsupport::watchFor(span, [this] { connection->pump(); });
    }
    std::string log() { return ::testing::internal::GetCapturedStderr(); }

    testsupport::FakeClock clock;
    std::unique_ptr<LiveGameServer> live;
    std::unique_ptr<WebSocketTransport> transport;
    std::unique_ptr<GameConnection> connection;
};

TEST_P(HostilePeerTest, HugeUpgradeReplyLengthEndsTheAttempt) {
    transport->connect(live->rawUrl("huge-length"), {});
    std::vector<TransportEvent> events;
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }, [&] { events = transport->poll(); }));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, TransportEventKind::Closed);
    EXPECT_TRUE(events[0].text.starts_with("WebSocket handshake failed")) << events[0].text;

    // The network thread is still serving (and decoding, for the connection's socket.io client).
    transport->connect(live->rawUrl("echo"), {});
    transport->send(R"(42["still",{"here":true}])");
    events.clear();
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }, [&] { events = transport->poll(); }));
    EXPECT_EQ(events[0].kind, TransportEventKind::Frame);
    EXPECT_EQ(events[0].frame.name, "still");
    EXPECT_EQ(events[0].frame.data, json({{"here", true}}));
}

TEST_P(HostilePeerTest, WhatIsReadAheadIsCountedAsItsTreesTakeAndReadingStopsAtTheBound) {
    // An echoing peer sends back what the transport sends: texts of `[{},{},...]`, each value
    // three bytes of text and kJsonElementBytes as a tree.
    const auto flood = [](std::size_t bytes) {
        std::string text = R"(42["resultFlood",[{})";
        while (text.size() + 4 < bytes) text += ",{}";
        return text + "]]";
    };
    const std::string huge = flood(4u << 20);     // 85 MB as a tree: past its cap
    const std::string large = flood(256u << 10);  // 5.6 MB as a tree
    const ReadAheadLimits limits{1000, 2u << 20, 1000, 6u << 20};
    WebSocketTransport socket(TlsSettings{live->caFile()}, limits);
    socket.decodeTextsWith(&GameConnection::decodeFrame);
    socket.connect(live->rawUrl("echo"), {});
    constexpr int kHuge = 2, kLarge = 30;
    for (int i = 0; i < kHuge; ++i) socket.send(huge);
    for (int i = 0; i < kLarge; ++i) socket.send(large);

    // Untaken, the first large tree fills what may be decoded; the texts after it are held until
    // the bound, and reading stops there. Past it by one text at most, and by the tree being
    // built, which is counted once it is (a huge text is held until it is refused).
    std::size_t most = 0;
    ASSERT_TRUE(waitUntil([&] { return socket.readingPaused() && socket.pendingEvents() == kHuge + 1; },
                          [&] { most = std::max(most, socket.countedBytes()); }))
        << "paused " << socket.readingPaused() << ", queued " << socket.pendingEvents() << ", held "
        << socket.heldEvents() << ", counted " << socket.countedBytes();
    const std::size_t largeTree = static_cast<std::size_t>(std::count(large.begin(), large.end(), '{')) * core::kJsonElementBytes;
    const std::size_t mostAllowed = limits.bytes + std::max(huge.size(), large.size() + largeTree);
    EXPECT_LE(most, mostAllowed);
    EXPECT_GE(socket.countedBytes(), limits.bytes);
    EXPECT_LT(socket.heldEvents(), static_cast<std::size_t>(kLarge - 1)) << "some wait unread";
    EXPECT_GE(socket.countedBytes(), largeTree);

    // The huge texts were refused as too large; what is taken counts until it is given back, and
    // reading goes on once it is.
    std::vector<TransportEvent> taken = socket.poll();
    ASSERT_EQ(taken.size(), static_cast<std::size_t>(kHuge + 1));
    for (int i = 0; i < kHuge; ++i) {
        EXPECT_EQ(taken[i].kind, TransportEventKind::Undecodable);
        EXPECT_EQ(taken[i].text, "JSON too large");
    }
    ASSERT_EQ(taken[kHuge].kind, TransportEventKind::Frame);
    EXPECT_GE(taken[kHuge].counted, largeTree);
    EXPECT_GE(socket.countedBytes(), largeTree);
    int frames = 0;
    const auto giveBackAll = [&] {
        SpentEvents spent;
        for (auto& event : taken) {
            frames += event.kind == TransportEventKind::Frame;
            spent.counted += event.counted;
            spent.trees.push_back(std::move(event.frame.data));
        }
        taken.clear();
        socket.giveBack(spent);
    };
    giveBackAll();
    ASSERT_TRUE(waitUntil([&] { return frames == kLarge; }, [&] {
        most = std::max(most, socket.countedBytes());
        taken = socket.poll();
        giveBackAll();
    }));
    EXPECT_LE(most, mostAllowed);
    ASSERT_TRUE(waitUntil([&] { return socket.countedBytes() == 0; }));
}

// A payload of JSON text beside an extra, each a little over half the tree cap as a tree: one
// event, counted within one cap beside its own element and its name, its payload refused.
TEST_P(HostilePeerTest, AnEventWhosePayloadTextAndExtraPassTheCapTogetherCountsWithinIt) {
    const std::string name = "resultFlood";
    const std::string half = testing::zerosText(core::kMaxJsonTreeBytes / core::kJsonElementBytes * 6 / 10);
    WebSocketTransport socket(TlsSettings{live->caFile()});
    socket.decodeTextsWith(&GameConnection::decodeFrame);
    socket.connect(live->rawUrl("echo"), {});
    socket.send("42[\"" + name + "\",\"" + half + "\"," + half + "]");
    std::vector<TransportEvent> taken;
    ASSERT_TRUE(waitUntil([&] { return !taken.empty(); }, [&] { taken = socket.poll(); }));
    ASSERT_EQ(taken[0].kind, TransportEventKind::Frame);
    EXPECT_EQ(core::unparsedPayloadError(taken[0].frame.data), "JSON too large");
    EXPECT_LE(taken[0].counted, core::kJsonElementBytes + name.size() + core::kMaxJsonTreeBytes);
    EXPECT_EQ(socket.countedBytes(), taken[0].counted) << "taken, until it is given back";
}

TEST_P(HostilePeerTest, HugeUpgradeReplyLengthIsRetriedLikeAnyLoss) {
    start("huge-length");
    ASSERT_TRUE(pumpUntil([&] { return connection->state() == GameConnection::State::WaitingToReconnect; }));
    EXPECT_NE(log().find("connection lost (WebSocket handshake failed"), std::string::npos);
}

TEST_P(HostilePeerTest, MissingOrMalformedOpenPacketEndsTheWaitAfter20Seconds) {
    for (const char* script : {"no-open", "bad-open"}) {
        SCOPED_TRACE(script);
        start(script);
        // Time for the peer to open the WebSocket (and send its packet); the wait is counted
        // from connect either way.
        pumpFor(std::chrono::milliseconds(300));
        clock.advance(SocketIoClient::kOpenPacketWaitMs - 1);
        connection->pump();
        EXPECT_EQ(connection->state(), GameConnection::State::Starting);
        clock.advance(1);
        connection->pump();
        EXPECT_EQ(connection->state(), GameConnection::State::WaitingToReconnect);
        EXPECT_NE(log().find("connection lost (no engine.io open packet within 20 seconds); reconnecting"),
                  std::string::npos);
        connection->stop();
    }
}

TEST_P(HostilePeerTest, ZeroPingSpanStillDetectsASilentServer) {
    start("zero-ping");
    ASSERT_TRUE(pumpUntil([&] { return connection->state() == GameConnection::State::Bootstrapping; }));
    EXPECT_EQ(connection->socketIo().pingSpan(), 2 * SocketIoClient::kMinPingMs);
    clock.advance(connection->socketIo().pingSpan());
    connection->pump();
    EXPECT_EQ(connection->state(), GameConnection::State::WaitingToReconnect);
    EXPECT_NE(log().find("connection lost (no ping within pingInterval + pingTimeout)"), std::string::npos);
}

TEST_P(HostilePeerTest, SecondOpenPacketIsALossOnBothLevels) {
    start("second-open");
    ASSERT_TRUE(pumpUntil([&] { return connection->state() == GameConnection::State::Bootstrapping; }));
    connection->enterWorld();
    ASSERT_TRUE(pumpUntil([&] { return connection->state() != GameConnection::State::InWorld; }));
    EXPECT_EQ(connection->state(), GameConnection::State::WaitingToReconnect);
    EXPECT_EQ(connection->socketIo().state(), SocketIoClient::State::Idle);
    EXPECT_NE(log().find("connection lost (engine.io open packet on an open session)"), std::string::npos);

    // The back-off brings it back, and the same peer is met in the same way.
    clock.advance(GameConnection::reconnectDelay(0));
    ASSERT_TRUE(pumpUntil([&] { return connection->state() == GameConnection::State::Bootstrapping; }));
    EXPECT_EQ(connection->socketIo().state(), SocketIoClient::State::Connected);
}

INSTANTIATE_TEST_SUITE_P(Schemes, HostilePeerTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Wss" : "Ws"; });

}  // namespace
}  // namespace talmire::net
