/*
 * Tests WebSocketTransport against a LiveGameServer, running once over ws and once over wss
 * according to the test parameter. The transport reports everything through poll(), which hands
 * over queued TransportEvents. A failure also arrives that way, as one Closed event whose text
 * gives the reason. collect keeps polling until enough events have arrived or waitUntil gives up,
 * and tests reach the server's scripted peers by name through rawUrl. RawPeerTest uses the same
 * fixture to drive a SocketIoClient over the transport, and two further tests check certificate
 * and host-name checks for wss.
 */
#include "net/WebSocketTransport.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "LiveGameServer.h"
#include "core/Clock.h"
#include "net/HttpClient.h"
#include "net/SocketIoClient.h"
#include "support/Patience.h"

namespace talmire::net {
namespace {

using testing::LiveGameServer;
using testsupport::waitUntil;

class WebSocketTransportTest : public ::testing::TestWithParam<bool> {
protected:
    // When the parameter is true the live server starts with TLS. The transport trusts that
    // server's CA file, so wss connections are checked against it.
    void SetUp() override {
        auto started = LiveGameServer::start(GetParam());
        ASSERT_TRUE(started) << started.error();
        live = std::move(*started);
        transport = std::make_unique<WebSocketTransport>(TlsSettings{live->caFile()});
    }

    // Polls until `count` events have arrived (or the patience runs out).
    std::vector<TransportEvent> collect(std::size_t count, SocketTransport& from) {
        // Every polled event is kept, so the result can hold more than count. If patience runs out
        // it holds fewer, which is why callers assert the exact size.
        std::vector<TransportEvent> events;
        waitUntil([&] { return events.size() >= count; },
                  [&] {
                      for (auto& e : from.poll()) events.push_back(std::move(e));
                  });
        return events;
    }
    std::vector<TransportEvent> collect(std::size_t count) { return collect(count, *transport); }

    std::unique_ptr<LiveGameServer> live;
    std::unique_ptr<WebSocketTransport> transport;
};

// The echo script returns each text in order, with the multi-byte one unchanged byte for byte.
// Closing then gives one Closed event.
TEST_P(WebSocketTransportTest, TextAndCloseRoundTrip) {
    transport->connect(live->rawUrl("echo"), {});
    transport->send("hello");
    transport->send("second \xc3\xa9");
    auto events = collect(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, TransportEventKind::Text);
    EXPECT_EQ(events[0].text, "hello");
    EXPECT_EQ(events[1].text, "second \xc3\xa9");

    transport->close();
    events = collect(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, TransportEventKind::Closed);
    EXPECT_EQ(events[0].text, "Normal closure");  // the peer answers with our code and reason
}

TEST_P(WebSocketTransportTest, HandshakeHeadersAreMergedIgnoringCase) {
    // The cookie header, given twice in different case, must reach the server only once, under the
    // first spelling and with the last value. The script replies with the headers it received as a
    // JSON array of [name, value] pairs.
    transport->connect(live->rawUrl("headers"), {{"cookie", "a=1"}, {"X-Extra", "x"}, {"Cookie", "b=2"}});
    auto events = collect(1);
    ASSERT_EQ(events.size(), 1u);
    auto headers = nlohmann::json::parse(events[0].text);
    int cookies = 0;
    for (const auto& pair : headers) {
        const std::string name = pair[0];
        if (equalsIgnoringCase(name, "cookie")) {
            ++cookies;
            EXPECT_EQ(name, "cookie");
            EXPECT_EQ(pair[1], "b=2");
        }
        if (equalsIgnoringCase(name, "sec-websocket-extensions")) ADD_FAILURE() << "compression was offered";
    }
    EXPECT_EQ(cookies, 1);
    // X-Extra must arrive with its spelling unchanged, which is checked in the raw JSON text.
    EXPECT_NE(events[0].text.find("\"X-Extra\",\"x\""), std::string::npos);
}

// Each script first sends one text and then closes. A close without a reason is reported as
// "closed"; otherwise the peer's own reason is passed on. The same transport reconnects for the
// second case.
TEST_P(WebSocketTransportTest, PeerCloseReasons) {
    struct Case {
        const char* script;
        const char* reason;
    } cases[] = {{"close-empty", "closed"}, {"close-reason", "going away for tests"}};
    for (const auto& c : cases) {
        transport->connect(live->rawUrl(c.script), {});
        transport->send("40");
        auto events = collect(2);
        ASSERT_EQ(events.size(), 2u) << c.script;
        EXPECT_EQ(events[0].kind, TransportEventKind::Text) << c.script;
        EXPECT_EQ(events[1].kind, TransportEventKind::Closed) << c.script;
        EXPECT_EQ(events[1].text, c.reason) << c.script;
    }
}

// The second connect drops the first connection's queued echo, so only "new" is polled.
TEST_P(WebSocketTransportTest, ConnectDropsEventsOfTheEarlierConnection) {
    transport->connect(live->rawUrl("echo"), {});
    transport->send("old");
    // The echo is queued, not taken.
    ASSERT_TRUE(waitUntil([&] { return transport->pendingEvents() == 1; }));
    transport->connect(live->rawUrl("echo"), {});
    transport->send("new");
    auto events = collect(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text, "new");
}

// Every failure ends in exactly one Closed event whose text starts with the listed reason, and
// nothing more is queued after it. The failures range from an unreachable port to a header value
// with CR/LF and an unknown script path. The transport is reused across cases.
TEST_P(WebSocketTransportTest, FailuresArriveAsOneClosedEvent) {
    const std::string scheme = GetParam() ? "wss" : "ws";
    struct Case {
        std::string url;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string reasonStart;
    } cases[] = {
        {scheme + "://127.0.0.1:1/socket.io/", {}, "cannot connect to 127.0.0.1:1"},
        {"not a url", {}, "invalid URL"},
        {"http://127.0.0.1:1/", {}, "unsupported URL scheme"},
        {live->rawUrl("echo"), {{"Cookie", "a=1\r\nX-Injected: 1"}}, "invalid handshake header"},
        {live->rawUrl("nothing-here"), {}, "WebSocket handshake failed"},
    };
    for (const auto& c : cases) {
        transport->connect(c.url, c.headers);
        auto events = collect(1);
        ASSERT_EQ(events.size(), 1u) << c.url;
        EXPECT_EQ(events[0].kind, TransportEventKind::Closed) << c.url;
        EXPECT_TRUE(events[0].text.starts_with(c.reasonStart)) << c.url << " gave " << events[0].text;
        EXPECT_TRUE(transport->poll().empty());
    }
}

// Once a SocketIoClient exists, texts arrive decoded: valid ones as Frame events with an empty
// text, and the broken "42[" as Undecodable. If the first sequence number is s, then chat is s,
// the broken text is s+1, the echoed ping is s+2, and line is s+3. The echoed answer to the ping
// comes last as a Pong at s+4, which is also framesRead.
TEST_P(WebSocketTransportTest, TextsArriveDecodedOnceTheSocketIoClientHasGivenItsDecoder) {
    core::RealClock clock;
    SocketIoClient client(*transport, clock);  // hands the transport its decoder
    transport->connect(live->rawUrl("echo"), {});
    transport->send(R"(42["chat",{"text":"hi"}])");
    transport->send("42[");
    transport->send("2");
    transport->send(R"(42["line","a long text"])");
    auto events = collect(4);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, TransportEventKind::Frame);
    EXPECT_TRUE(events[0].text.empty());
    EXPECT_EQ(events[0].frame.kind, FrameKind::Event);
    EXPECT_EQ(events[0].frame.name, "chat");
    EXPECT_EQ(events[0].frame.data, nlohmann::json({{"text", "hi"}}));
    EXPECT_EQ(events[1].kind, TransportEventKind::Undecodable);
    EXPECT_EQ(events[1].text, "invalid JSON");
    // The ping is answered on the network thread and not queued; the echo sends the answer back.
    EXPECT_EQ(events[2].frame.name, "line");
    EXPECT_EQ(events[2].frame.data, "a long text");
    EXPECT_EQ(events[3].kind, TransportEventKind::Frame);
    EXPECT_EQ(events[3].frame.kind, FrameKind::Pong);
    // Numbered in the order read, the ping among them.
    EXPECT_EQ(events[0].sequence + 1, events[1].sequence);
    EXPECT_EQ(transport->lastPingAnswered(), events[1].sequence + 1);
    EXPECT_EQ(events[2].sequence, events[1].sequence + 2);
    EXPECT_EQ(transport->framesRead(), events[3].sequence);
}

TEST_P(WebSocketTransportTest, DestroyingAnOpenTransportClosesPolitely) {
    transport->connect(live->rawUrl("echo"), {});
    transport->send("x");
    ASSERT_EQ(collect(1).size(), 1u);
    transport.reset();  // must neither hang nor crash
    SUCCEED();
}

// A close while a text is still being written to a peer that has stopped reading waits behind the
// write: it ends the connection once the peer reads again, and a transport destroyed before that
// ends too. The text stays whole until its write is done with it, and a close drops only a write
// not yet begun: the peer gets the text whole or not at all, then the close.
TEST_P(WebSocketTransportTest, CloseWhileATextIsWrittenToAPeerThatStoppedReading) {
    // The text sizes are 64 KiB, 1 MiB and 64 MiB.
    const std::size_t sizes[] = {std::size_t{64} << 10, std::size_t{1} << 20, std::size_t{64} << 20};
    // Once the connection is open, the text is written as soon as it is sent.
    const auto sendToDeafPeer = [&](WebSocketTransport& to, std::size_t size) {
        to.connect(live->rawUrl("deaf"), {});
        auto opened = collect(1, to);
        // The deaf script first sends "deaf". Any other reply means the connection did not open as
        // the test expects.
        if (opened.size() != 1 || opened[0].text != "deaf") return false;
        to.send(std::string(size, 'x'));
        return true;
    };
    // A separate connection to the wake script, which replies "woken". It lets the deaf peers read
    // again, so a waiting close can finish.
    const auto wakeDeafPeers = [&] {
        WebSocketTransport waker(TlsSettings{live->caFile()});
        waker.connect(live->rawUrl("wake"), {});
        auto woken = collect(1, waker);
        return woken.size() == 1 && woken[0].text == "woken";
    };
    // What the deaf peer received, asked for until its connection has ended.
    WebSocketTransport asker(TlsSettings{live->caFile()});
    asker.connect(live->rawUrl("heard"), {});
    // Sends "?" to the heard script every 50 ms until the reply is a non-empty JSON array of
    // reports.
    const auto heard = [&] {
        json reports = json::array();
        waitUntil([&] { return !reports.empty(); },
                  [&] {
                      asker.send("?");
                      for (const auto& event : collect(1, asker)) reports = json::parse(event.text);
                  },
                  std::chrono::milliseconds(50));
        return reports;
    };
    // The texts the peer got, all of them whole; a report with any text cut short counts as 99.
    const auto wholeTexts = [](const json& report, std::size_t size) {
        std::size_t whole = 0;
        for (const auto& message : report.at("messages"))
            whole += message.at("whole").get<bool>() && message.at("bytes").get<std::size_t>() == size;
        // Two whole messages give 2, and any cut-short message gives 99; both fail the check of at
        // most 1. A dropped text gives 0.
        return report.at("messages").size() == whole ? whole : std::size_t{99};
    };

    // The close is sent while the large text is still stuck in its write, and the Closed event is
    // collected after waking. The peer must then report close code 1000 and at most one whole
    // text.
    for (const std::size_t size : sizes) {
        ASSERT_TRUE(sendToDeafPeer(*transport, size)) << size;
        transport->close();
        ASSERT_TRUE(wakeDeafPeers()) << size;
        auto events = collect(1);
        ASSERT_EQ(events.size(), 1u) << size;
        EXPECT_EQ(events[0].kind, TransportEventKind::Closed) << size;
        EXPECT_EQ(events[0].text, "Normal closure") << size;
        const json reports = heard();
        ASSERT_EQ(reports.size(), 1u) << size << reports.dump();
        EXPECT_LE(wholeTexts(reports[0], size), 1u) << size << reports.dump();
        EXPECT_EQ(reports[0].at("closed"), 1000) << size;
    }
    {
        WebSocketTransport unheard(TlsSettings{live->caFile()});
        ASSERT_TRUE(sendToDeafPeer(unheard, sizes[2]));
        unheard.close();
    }  // destroyed with the text in flight, after its shutdown limit: must neither hang nor crash
    ASSERT_TRUE(wakeDeafPeers());
    const json reports = heard();
    ASSERT_EQ(reports.size(), 1u) << reports.dump();
    EXPECT_LE(wholeTexts(reports[0], sizes[2]), 1u) << reports.dump();
}

// Runs every test of the fixture twice, named Ws and Wss after the scheme.
INSTANTIATE_TEST_SUITE_P(Schemes, WebSocketTransportTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Wss" : "Ws"; });

// Certificate checks of wss: the peer and its host name are always verified.
TEST(WebSocketTransportTls, UntrustedOrMisnamedPeersAreRefused) {
    auto live = LiveGameServer::start(true);
    ASSERT_TRUE(live) << live.error();
    auto otherTemp = testsupport::TempDir::create();
    ASSERT_TRUE(otherTemp);
    auto otherCa = testsupport::TestCa::create(otherTemp->path(), "Somebody Else");
    ASSERT_TRUE(otherCa);

    struct Case {
        std::string caFile;
        const char* reasonStart;
    } cases[] = {
        {otherCa->caFile().string(), "TLS certificate rejected"},
        {"SYSTEM", "TLS certificate rejected"},
        {(otherTemp->path() / "missing.pem").string(), "cannot load the CA file"},
    };
    for (const auto& c : cases) {
        WebSocketTransport transport(TlsSettings{c.caFile});
        transport.connect((*live)->rawUrl("echo"), {});
        std::vector<TransportEvent> events;
        waitUntil([&] { return !events.empty(); }, [&] { events = transport.poll(); });
        ASSERT_EQ(events.size(), 1u) << c.caFile;
        EXPECT_EQ(events[0].kind, TransportEventKind::Closed);
        EXPECT_TRUE(events[0].text.starts_with(c.reasonStart)) << c.caFile << " gave " << events[0].text;
    }
}

// The CA is trusted through SSL_CERT_FILE, but its certificate names only elsewhere.example while
// the URL uses 127.0.0.1. The variable is unset before connect. Getting the host-name error rather
// than an issuer error therefore depends on the store having been read when the transport was
// made.
TEST(WebSocketTransportTls, HostNameMustMatchAndSystemStoreHonoursSslCertFile) {
    auto temp = testsupport::TempDir::create();
    ASSERT_TRUE(temp);
    auto ca = testsupport::TestCa::create(temp->path());
    ASSERT_TRUE(ca);
    auto misnamed = ca->issue("misnamed", "DNS:elsewhere.example");
    ASSERT_TRUE(misnamed);
    auto server = testsupport::DevServer::start({misnamed->certFile, misnamed->keyFile, {}});
    ASSERT_TRUE(server) << server.error();
    const std::string url = "wss://127.0.0.1:" + std::to_string((*server)->port()) + "/raw/echo/";

    ::setenv("SSL_CERT_FILE", ca->caFile().c_str(), 1);
    auto transport = makeIxTransport("SYSTEM");
    ::unsetenv("SSL_CERT_FILE");
    transport->connect(url, {});
    std::vector<TransportEvent> events;
    waitUntil([&] { return !events.empty(); }, [&] { events = transport->poll(); });
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text, "TLS certificate rejected: it names another host");
}

// The socket.io client over the real transport against scripted raw peers.
class RawPeerTest : public WebSocketTransportTest {
protected:
    // Polls until one event satisfies last. Events that follow it in the same batch are kept as
    // well.
    std::vector<SocketIoEvent> pollUntil(SocketIoClient& client, const std::function<bool(const SocketIoEvent&)>& last) {
        std::vector<SocketIoEvent> events;
        bool seen = false;
        waitUntil([&] { return seen; },
                  [&] {
                      for (auto& e : client.poll()) {
                          seen = seen || last(e);
                          events.push_back(std::move(e));
                      }
                  });
        return events;
    }

    // A session whose base URL points at a scripted peer under /raw/, with the other two fields
    // left empty.
    Session rawSession(const std::string& script) const { return {"", live->baseUrl() + "/raw/" + script, ""}; }

    core::RealClock clock;
};

// The malformed script sends bad frames and then an "after" event. Each bad frame only adds a line
// to stderr, so the client sees just Connected and that event and stays connected.
TEST_P(RawPeerTest, MalformedFramesAreLoggedAndTheConnectionLives) {
    SocketIoClient client(*transport, clock);
    client.connect(rawSession("malformed"));
    ::testing::internal::CaptureStderr();
    auto events = pollUntil(client, [](const SocketIoEvent& e) {
        return e.kind == SocketIoEventKind::Event || e.kind == SocketIoEventKind::Lost;
    });
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, SocketIoEventKind::Connected);
    EXPECT_EQ(events[1].kind, SocketIoEventKind::Event);
    EXPECT_EQ(events[1].name, "after");
    EXPECT_EQ(client.state(), SocketIoClient::State::Connected);
    // Each expected log line names one kind of bad frame. Binary frames are reported as ignored.
    for (const char* line : {
             "empty frame (",
             "unsupported engine.io packet type (",
             "invalid JSON (",
             "socket.io packet without a type (",
             "unsupported socket.io packet type (",
             "socket.io event is not [\"name\", ...] (",
             "JSON nested too deeply (",
             "binary frame(s) ignored\n",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_P(RawPeerTest, ConnectionEnds) {
    // Over TLS, Beast reports a protocol failure by whatever ended the TLS session after it.
    const bool exact = !GetParam();
    struct Case {
        const char* script;
        const char* reason;
    } cases[] = {
        {"silent", "no ping within pingInterval + pingTimeout"},
        {"huge", "The WebSocket message exceeded the locally configured limit"},
        {"bad-utf8", "The WebSocket frame payload was not valid utf8"},
    };
    // Each case uses a new client on the same transport, and its state must be back to Idle after
    // Lost.
    for (const auto& c : cases) {
        SocketIoClient client(*transport, clock);
        client.connect(rawSession(c.script));
        auto events = pollUntil(client, [](const SocketIoEvent& e) { return e.kind == SocketIoEventKind::Lost; });
        ASSERT_FALSE(events.empty()) << c.script;
        EXPECT_EQ(events.front().kind, SocketIoEventKind::Connected) << c.script;
        EXPECT_EQ(events.back().kind, SocketIoEventKind::Lost) << c.script;
        if (exact || c.script == std::string("silent"))
            EXPECT_EQ(events.back().name, c.reason) << c.script;
        else
            EXPECT_FALSE(events.back().name.empty()) << c.script;
        EXPECT_EQ(client.state(), SocketIoClient::State::Idle) << c.script;
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, RawPeerTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Wss" : "Ws"; });

}  // namespace
}  // namespace talmire::net
