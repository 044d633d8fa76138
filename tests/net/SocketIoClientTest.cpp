/*
 * Drives SocketIoClient through a FakeTransport and a FakeClock. connect opens the websocket with
 * the session cookie, and the engine.io and socket.io handshakes move the state from Connecting
 * through EngineOpen to Connected. poll drains the queued transport frames into SocketIoEvents.
 * Liveness is measured in clock time: both the wait for the open packet and the ping span end the
 * session with a Lost event, a transport close and a return to Idle. Every case runs twice, once
 * for each decoding arrangement chosen by the test parameter. Further cases cover warnings for bad
 * frames, large trees handed back to the transport, reuse of event storage and the idle memory
 * release hook.
 */
#include "net/SocketIoClient.h"

#include <atomic>

#include <gtest/gtest.h>

#include "core/IdleMemory.h"

#include "support/FakeClock.h"
#include "FakeTransport.h"

namespace talmire::net {
namespace {

using testsupport::FakeClock;
using testing::FakeTransport;
using testing::kOpen;

// Each case runs twice: with texts decoded by the client, and decoded before they reach it, as
// a transport with a network thread of its own hands them over.
class SocketIoClientTest : public ::testing::TestWithParam<bool> {
protected:
    // The bool parameter decides whether FakeTransport decodes texts itself before the client sees
    // them.
    SocketIoClientTest() { transport.decodesTexts = GetParam(); }

    // Drives the client to socket.io connected, leaving nothing sent on record.
    void connectFully() {
        client.connect(session);
        transport.text(kOpen);
        transport.text("40");
        // The only event this poll yields is Connected. The asserts stop the calling test if the
        // handshake fails.
        auto events = client.poll();
        ASSERT_EQ(events.size(), 1u);
        ASSERT_EQ(client.state(), SocketIoClient::State::Connected);
        // Discards the socket.io connect packet that the open packet triggered, so a case's later
        // takeSent sees only what that case sends.
        transport.takeSent();
    }

    // Runs one poll with stderr captured and returns everything written, optionally passing the
    // events back. The tests compare whole warning lines against the returned text.
    std::string pollLogging(std::vector<SocketIoEvent>* events = nullptr) {
        ::testing::internal::CaptureStderr();
        auto out = client.poll();
        if (events) *events = std::move(out);
        return ::testing::internal::GetCapturedStderr();
    }

    FakeClock clock;
    FakeTransport transport;
    // The client takes the transport and the clock at construction. Members are built in
    // declaration order, so both exist before the client does.
    SocketIoClient client{transport, clock};
    Session session{"connect.sid=s%3Asecret", "http://127.0.0.1:9/", "dev-1"};
};

TEST_P(SocketIoClientTest, ConnectOpensTheSocketWithTheCookie) {
    client.connect(session);
    EXPECT_EQ(client.state(), SocketIoClient::State::Connecting);
    // The http base becomes a ws URL with the engine.io version and transport query appended. The
    // cookie is the only header sent.
    EXPECT_EQ(transport.lastUrl, "ws://127.0.0.1:9/socket.io/?EIO=4&transport=websocket");
    ASSERT_EQ(transport.lastHeaders.size(), 1u);
    EXPECT_EQ(transport.lastHeaders[0], (std::pair<std::string, std::string>{"Cookie", session.cookie}));
    EXPECT_EQ(transport.closes, 0);

    client.connect(session);  // a second connect closes the open transport first
    EXPECT_EQ(transport.closes, 1);
    EXPECT_EQ(transport.connects, 2);
}

TEST_P(SocketIoClientTest, HandshakeSendsClientVersionAndReportsConnected) {
    client.connect(session);
    // The open packet moves the client to EngineOpen, sets the ping span (45000 ms for kOpen) and
    // makes it send the socket.io connect packet with its client version. emit refuses until the
    // socket.io connect reply arrives.
    transport.text(kOpen);
    EXPECT_TRUE(client.poll().empty());
    EXPECT_EQ(client.state(), SocketIoClient::State::EngineOpen);
    EXPECT_EQ(client.pingSpan(), 45000);
    EXPECT_EQ(transport.takeSent(), std::vector<std::string>{R"(40{"client_version":"0.8.2"})"});
    EXPECT_FALSE(client.emit("x", 1));

    transport.text(R"(40{"sid":"s"})");
    auto events = client.poll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, SocketIoEventKind::Connected);
    EXPECT_EQ(client.state(), SocketIoClient::State::Connected);
    // The open packet and the connect reply each count as one liveness signal.
    EXPECT_EQ(client.livenessSignals(), 2);

    EXPECT_TRUE(client.emit("requestWorldState", "Zones"));
    // emit sends the name and the argument as a type 42 event array.
    EXPECT_EQ(transport.takeSent(), std::vector<std::string>{R"(42["requestWorldState","Zones"])"});
}

TEST_P(SocketIoClientTest, UndecodableAndBinaryFramesAreLoggedAndIgnored) {
    client.connect(session);
    struct Case {
        bool binary;
        const char* payload;
        const char* logLine;
    } cases[] = {
        {false, R"(0{"pingInterval":"x"})", "[warn] socket.io: 1 undecodable frame(s) ignored: malformed open packet (1)\n"},
        {false, "0", "[warn] socket.io: 1 undecodable frame(s) ignored: invalid JSON (1)\n"},
        {false, "", "[warn] socket.io: 1 undecodable frame(s) ignored: empty frame (1)\n"},
        {false, "42[\"a\",", "[warn] socket.io: 1 undecodable frame(s) ignored: invalid JSON (1)\n"},
        {true, "\x01\x02", "[warn] socket.io: 1 binary frame(s) ignored\n"},
    };
    // Each bad text frame is logged once, with its reason and a count, and yields no event. The
    // client stays Connecting. Binary frames get a warning line of their own. None of these frames
    // counts toward liveness.
    for (const auto& c : cases) {
        if (c.binary)
            transport.binary(c.payload);
        else
            transport.text(c.payload);
        std::vector<SocketIoEvent> events;
        EXPECT_EQ(pollLogging(&events), c.logLine);
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(client.state(), SocketIoClient::State::Connecting);
    }
    EXPECT_EQ(client.livenessSignals(), 0);
}

TEST_P(SocketIoClientTest, PingsAreAnsweredAndCounted) {
    connectFully();
    const auto before = client.livenessSignals();
    // Only the ping (2) is answered, with a pong (3), and only it is counted. A pong or a noop (6)
    // from the server passes silently.
    transport.text("2");
    transport.text("3");
    transport.text("6");
    EXPECT_TRUE(client.poll().empty());
    EXPECT_EQ(transport.takeSent(), std::vector<std::string>{"3"});
    EXPECT_EQ(client.livenessSignals(), before + 1);
    EXPECT_EQ(client.state(), SocketIoClient::State::Connected);
}

TEST_P(SocketIoClientTest, PingTimeoutEdge) {
    connectFully();
    // The span is measured from the last ping. A ping at 30000 ms restarts it, so nothing happens
    // 44999 ms later, and Lost comes exactly 45000 ms after that ping, with one close.
    clock.advance(30000);
    transport.text("2");  // a ping restarts the span
    EXPECT_TRUE(client.poll().empty());
    clock.advance(44999);
    EXPECT_TRUE(client.poll().empty());
    transport.text("3");  // a pong is not a ping
    clock.advance(1);
    auto events = client.poll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, SocketIoEventKind::Lost);
    EXPECT_EQ(events[0].name, "no ping within pingInterval + pingTimeout");
    EXPECT_EQ(client.state(), SocketIoClient::State::Idle);
    EXPECT_EQ(transport.closes, 1);
}

TEST_P(SocketIoClientTest, WaitForTheOpenPacketIsBounded) {
    client.connect(session);
    // The open-packet wait runs from connect. One millisecond short of kOpenPacketWaitMs nothing
    // happens. At the limit the client gives up, because the malformed open packet that came in
    // meanwhile was only logged.
    clock.advance(SocketIoClient::kOpenPacketWaitMs - 1);
    EXPECT_TRUE(client.poll().empty());
    transport.text(R"(0{"pingInterval":"x"})");  // a malformed open packet does not count
    clock.advance(1);
    std::vector<SocketIoEvent> events;
    // pollLogging swallows the warning caused by the malformed open packet, and the check looks
    // only at the events.
    pollLogging(&events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, SocketIoEventKind::Lost);
    EXPECT_EQ(events[0].name, "no engine.io open packet within 20 seconds");
    EXPECT_EQ(client.state(), SocketIoClient::State::Idle);
    EXPECT_EQ(transport.closes, 1);

    // Once the open packet has come, the ping span alone applies.
    client.connect(session);
    // The open packet arrives just before the limit, and 44999 ms later the client is still
    // EngineOpen. The open-packet limit has stopped applying, and the ping span runs from the open
    // packet.
    clock.advance(SocketIoClient::kOpenPacketWaitMs - 1);
    transport.text(kOpen);
    client.poll();
    clock.advance(44999);
    EXPECT_TRUE(client.poll().empty());
    EXPECT_EQ(client.state(), SocketIoClient::State::EngineOpen);
}

TEST_P(SocketIoClientTest, PingValuesAreBoundedSoLivenessStaysOn) {
    struct Case {
        const char* open;
        std::int64_t span;
    } cases[] = {
        {R"(0{"pingInterval":0,"pingTimeout":0})", 2 * SocketIoClient::kMinPingMs},
        {R"(0{"pingInterval":-5000,"pingTimeout":20000})", SocketIoClient::kMinPingMs + 20000},
        {R"(0{"pingInterval":9223372036854775807,"pingTimeout":9223372036854775807})", 2 * SocketIoClient::kMaxPingMs},
        {R"(0{"pingInterval":25000,"pingTimeout":-9223372036854775807})", 25000 + SocketIoClient::kMinPingMs},
    };
    // Each ping value is clamped on its own to kMinPingMs..kMaxPingMs, and the span is their sum.
    // Zero, negative and maximal 64-bit values therefore still give a finite, nonzero timeout. For
    // example, pingInterval -5000 with pingTimeout 20000 gives kMinPingMs + 20000.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open);
        // Each case reconnects the same client. The earlier connection's timer must not carry
        // over.
        client.connect(session);
        transport.text(c.open);
        EXPECT_TRUE(client.poll().empty());
        EXPECT_EQ(client.pingSpan(), c.span);
        // The timeout fires exactly at the span and not one millisecond before it.
        clock.advance(c.span - 1);
        EXPECT_TRUE(client.poll().empty());
        clock.advance(1);
        const auto events = client.poll();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].name, "no ping within pingInterval + pingTimeout");
    }
}

TEST_P(SocketIoClientTest, SecondOpenPacketEndsTheSession) {
    // A second open packet ends the session the same way whether it comes after engine.io open or
    // after full connect.
    for (const bool fully : {false, true}) {
        SCOPED_TRACE(fully ? "connected" : "engine.io open");
        if (fully) {
            connectFully();
        } else {
            client.connect(session);
            transport.text(kOpen);
            client.poll();
            transport.takeSent();
        }
        const auto frames = client.livenessSignals();
        const int closes = transport.closes;
        // The second open packet gives Lost and one close. The event queued behind it is dropped,
        // it adds no liveness signal, and no connect packet is sent again.
        transport.text(kOpen);
        transport.text(R"(42["after","x"])");
        const auto events = client.poll();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, SocketIoEventKind::Lost);
        EXPECT_EQ(events[0].name, "engine.io open packet on an open session");
        EXPECT_EQ(client.state(), SocketIoClient::State::Idle);
        EXPECT_EQ(transport.closes, closes + 1);
        EXPECT_EQ(client.livenessSignals(), frames);
        EXPECT_TRUE(transport.takeSent().empty());  // no second connect packet
    }
}

TEST_P(SocketIoClientTest, CloseInABatchEndsItAndDropsTheRest) {
    connectFully();
    transport.text(R"(42["a","1"])");
    transport.closed("connection reset");
    transport.text(R"(42["b","2"])");
    // Events before the close frame are delivered. The close becomes Lost carrying the transport's
    // reason, and the frame after it is dropped unseen.
    auto events = client.poll();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, SocketIoEventKind::Event);
    EXPECT_EQ(events[0].name, "a");
    EXPECT_EQ(events[1].kind, SocketIoEventKind::Lost);
    EXPECT_EQ(events[1].name, "connection reset");
    EXPECT_EQ(client.state(), SocketIoClient::State::Idle);

    transport.text(R"(42["late","x"])");  // drained and dropped while idle
    EXPECT_TRUE(client.poll().empty());
    // An idle poll still drains the transport queue, so nothing is left waiting for the next
    // connection.
    EXPECT_TRUE(transport.queued.empty());
}

TEST_P(SocketIoClientTest, PollIntoAKeptVectorReplacesItsEventsAndKeepsItsStorage) {
    connectFully();
    std::vector<SocketIoEvent> out;
    for (const char* name : {"a", "b", "c"}) transport.text(std::string(R"(42[")") + name + R"(","1"])");
    client.poll(out);
    ASSERT_EQ(out.size(), 3u);
    // After holding three events the vector has capacity for the next poll's single event, so a
    // vector that poll reuses keeps this buffer.
    const SocketIoEvent* storage = out.data();

    transport.text(R"(42["d","2"])");
    client.poll(out);
    ASSERT_EQ(out.size(), 1u);  // the previous frame's events are gone
    EXPECT_EQ(out[0].name, "d");
    EXPECT_EQ(out[0].data, "2");
    // poll(out) replaces the vector's contents instead of appending, yet it does not reallocate.
    EXPECT_EQ(out.data(), storage);

    // A batch cut short by a close leaves nothing behind for the next connection.
    transport.text(R"(42["e","3"])");
    transport.closed("connection reset");
    transport.text(R"(42["stale","4"])");
    // The frame after the close is dropped, so the vector holds e followed by the Lost event.
    client.poll(out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].kind, SocketIoEventKind::Lost);
    connectFully();
    transport.text(R"(42["f","5"])");
    client.poll(out);
    // After reconnecting, only the new event is present. Nothing from the batch cut short by the
    // close carried over.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].name, "f");
}

TEST_P(SocketIoClientTest, ServerEnds) {
    struct Case {
        const char* frame;
        SocketIoEventKind kind;
        const char* name;
        json data;
    } cases[] = {
        {"1", SocketIoEventKind::Lost, "server closed the engine.io session", nullptr},
        {"41", SocketIoEventKind::Disconnected, "", nullptr},
        {R"(44{"message":"not_authenticated"})", SocketIoEventKind::Refused, "", json{{"message", "not_authenticated"}}},
    };
    // The server ends a session three ways. An engine.io close gives Lost, a socket.io disconnect
    // gives Disconnected, and a connect error gives Refused with its payload as data. Each one
    // closes the transport, drops the event queued after it and sends nothing back.
    for (const auto& c : cases) {
        connectFully();
        const int closes = transport.closes;
        transport.text(c.frame);
        transport.text(R"(42["after","x"])");
        auto events = client.poll();
        ASSERT_EQ(events.size(), 1u) << c.frame;
        EXPECT_EQ(events[0].kind, c.kind) << c.frame;
        EXPECT_EQ(events[0].name, c.name) << c.frame;
        EXPECT_EQ(events[0].data, c.data) << c.frame;
        EXPECT_EQ(client.state(), SocketIoClient::State::Idle) << c.frame;
        EXPECT_EQ(transport.closes, closes + 1) << c.frame;
        EXPECT_TRUE(transport.takeSent().empty()) << c.frame;
    }
}

TEST_P(SocketIoClientTest, EventCarriesDataAndExtra) {
    connectFully();
    // In an event array the second element becomes data and the third becomes extra.
    transport.text(R"(42["resultRedirect","wss://x",{"reason":"full"}])");
    auto events = client.poll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, SocketIoEventKind::Event);
    EXPECT_EQ(events[0].name, "resultRedirect");
    EXPECT_EQ(events[0].data, "wss://x");
    EXPECT_EQ(events[0].extra, json({{"reason", "full"}}));
}

TEST_P(SocketIoClientTest, TreesAHandlerLeavesAreHandedBackToTheTransportWhenLarge) {
    connectFully();
    json large = json::array();
    // A hundred elements are enough to count past kSpendTreeBytes, while a two-element array is
    // not.
    for (int i = 0; i < 100; ++i) large.push_back(i);  // counted past kSpendTreeBytes
    struct Case {
        json payload;
        bool keep;
        std::size_t handedBack;
    } cases[] = {
        {large, false, 1},
        {json::array({1, 2}), false, 0},  // freed where it was handled
        {large, true, 0},                 // the handler took it
    };
    // A large tree the handler leaves behind is handed back to the transport once. A small one is
    // freed in place. One the handler moved out leaves nothing to hand back.
    for (const auto& c : cases) {
        // The counter is reset for each case so that the cases' counts stay separate.
        transport.givenBackTrees = 0;
        transport.text("42" + json::array({"big", c.payload}).dump());
        json kept;
        client.poll([&](SocketIoEvent& event) {
            EXPECT_EQ(event.data, c.payload);
            if (c.keep) kept = std::move(event.data);
        });
        EXPECT_EQ(transport.givenBackTrees, c.handedBack) << c.payload.size() << c.keep;
    }
    // What a close drops is handed back too.
    transport.givenBackTrees = 0;
    // With {0} as its second argument, this poll leaves the large frame queued, and hasBacklog
    // confirms it. The counter starts from zero for the close that follows.
    client.poll([&](SocketIoEvent&) {}, {0});
    transport.text("42" + json::array({"big", large}).dump());
    client.poll([&](SocketIoEvent&) {}, {0});
    ASSERT_TRUE(client.hasBacklog());
    // closeTransport drops the backlog. The expected count therefore depends on the parameter:
    // only a transport that decodes texts has built a tree by now.
    client.closeTransport();
    EXPECT_EQ(transport.givenBackTrees, GetParam() ? 1u : 0u) << "an undecoded text has no tree yet";
}

TEST_P(SocketIoClientTest, AHandlerSeesEachEventWithNothingLeftFromTheOneBefore) {
    // The handler's event and the decoder's frame are reused within a poll; nothing of an
    // earlier event may show through in a later one.
    struct Case {
        const char* frame;
        SocketIoEventKind kind;
        const char* name;
        json data;
        json extra;
    } cases[] = {
        {R"(42["a","hi",{"x":1}])", SocketIoEventKind::Event, "a", "hi", json{{"x", 1}}},
        {R"(42["b"])", SocketIoEventKind::Event, "b", nullptr, nullptr},
        {R"(42["c","text"])", SocketIoEventKind::Event, "c", "text", nullptr},
        {R"(42["dd",{"k":2}])", SocketIoEventKind::Event, "dd", json{{"k", 2}}, nullptr},
        {R"(42["e","again",[3]])", SocketIoEventKind::Event, "e", "again", json{3}},
        {R"(42["f","last"])", SocketIoEventKind::Event, "f", "last", nullptr},
        {"44", SocketIoEventKind::Refused, "", nullptr, nullptr},
    };
    connectFully();
    for (const auto& c : cases) transport.text(c.frame);
    std::vector<SocketIoEvent> seen;
    // The handler copies each event because the client passes the same reused object each time.
    client.poll([&seen](SocketIoEvent& event) { seen.push_back(event); });
    // The Refused event comes last. Its empty name and null data and extra show that nothing was
    // left over from the event before it.
    ASSERT_EQ(seen.size(), std::size(cases));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(seen[i].kind, c.kind) << c.frame;
        EXPECT_EQ(seen[i].name, c.name) << c.frame;
        EXPECT_EQ(seen[i].data, c.data) << c.frame;
        EXPECT_EQ(seen[i].extra, c.extra) << c.frame;
    }
}

// What the main thread freed of a burst is the allocator's to give back once the connection has
// been quiet a while after the last event handled: the frame loop's poll asks for it, once, on the
// main thread. Ordinary traffic, and quiet polls before or after, ask for nothing.
TEST_P(SocketIoClientTest, APollLetsTheAllocatorGiveBackOnceQuietAfterABurst) {
    // The hook is a lambda without captures, so its counters are static atomics. They record how
    // many releases ran and whether every one of them came with IdleRelease::Settled.
    static std::atomic<int> releases;
    static std::atomic<bool> allSettled;
    releases = 0;
    allSettled = true;
    // The previous hook is kept and restored at the end, so later tests run with the hook that was
    // there before.
    const core::IdleMemoryRelease shipped = core::setIdleMemoryRelease([](core::IdleRelease how) {
        ++releases;
        allSettled = allSettled && how == core::IdleRelease::Settled;
    });
    connectFully();
    // Advances the clock, polls with a handler that does nothing and returns how many releases
    // have happened so far.
    const auto pollAfter = [&](std::int64_t ms) {
        clock.advance(ms);
        client.poll([](SocketIoEvent&) {});
        return releases.load();
    };
    // A hundred small chat events are ordinary traffic. No release follows, neither at once nor 20
    // s later.
    for (int i = 0; i < 100; ++i) transport.text(R"(42["chat","hello"])");
    EXPECT_EQ(pollAfter(0), 0);
    EXPECT_EQ(pollAfter(20'000), 0) << "ordinary traffic";  // within the ping timeout

    // Five events of a little over 1 MiB each make up the burst.
    const std::string big = "42" + json::array({"bulk", std::string(1u << 20, 'x')}).dump();
    for (int i = 0; i < 5; ++i) transport.text(big);
    EXPECT_EQ(pollAfter(0), 0);
    EXPECT_EQ(pollAfter(3'000), 0);
    transport.text(R"(42["chat","late"])");  // the last event of the burst: quiet from here
    EXPECT_EQ(pollAfter(0), 0);
    // The release comes 6000 ms after the last event handled, not at 5999. It happens once and
    // never again, even 60 s later.
    EXPECT_EQ(pollAfter(5'999), 0);
    EXPECT_EQ(pollAfter(1), 1);
    EXPECT_EQ(pollAfter(60'000), 1);
    EXPECT_TRUE(allSettled) << "what was freed has waited out the allocator's delay";
    core::setIdleMemoryRelease(shipped);
}

TEST_P(SocketIoClientTest, DisconnectIsPoliteOnlyWhenConnected) {
    connectFully();
    client.disconnect();
    // Only a Connected client sends the socket.io disconnect packet before closing.
    EXPECT_EQ(transport.takeSent(), std::vector<std::string>{"41"});
    EXPECT_EQ(transport.closes, 1);
    EXPECT_EQ(client.state(), SocketIoClient::State::Idle);

    client.connect(session);
    transport.text(kOpen);
    client.poll();
    transport.takeSent();
    // In EngineOpen, disconnect closes without sending anything.
    client.disconnect();
    EXPECT_TRUE(transport.takeSent().empty());
    EXPECT_EQ(transport.closes, 2);

    client.disconnect();  // idle: nothing at all
    client.closeTransport();
    // When Idle, neither disconnect nor closeTransport closes the transport again, so the count
    // stays at 2.
    EXPECT_EQ(transport.closes, 2);
}

// Names each instance after what decodes texts: Transport when the parameter is true, Client
// otherwise.
INSTANTIATE_TEST_SUITE_P(DecodedBy, SocketIoClientTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Transport" : "Client";
                         });

}  // namespace
}  // namespace talmire::net
