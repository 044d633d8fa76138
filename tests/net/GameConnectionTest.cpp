/*
 * Tests GameConnection over a FakeTransport and a FakeClock. The fixture starts a session, queues
 * engine.io and socket.io text frames in the fake transport, moves the clock by hand, and calls
 * pump, which takes the queued frames, runs the registered handlers, sends queued requests and
 * acts on timers. The tests check state changes, reconnect back-off, bootstrap retries, pump
 * budgets, counting of unhandled events, the rate of ability uses, and how chat is kept when the
 * link is lost. Log lines are captured from stderr and compared as exact text.
 */
#include "net/GameConnection.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/FakeClock.h"
#include "FakeTransport.h"

namespace talmire::net {
namespace {

using testsupport::FakeClock;
using testing::FakeTransport;
using testing::kOpen;

// A budget clock that counts how often it is read.
class CountingClock final : public core::Clock {
public:
    // Every read is counted, so tests can check how often a pump looks at its budget clock. reads
    // is mutable because now is const.
    std::int64_t now() const override {
        ++reads;
        return ms;
    }
    std::int64_t ms = 0;
    mutable int reads = 0;
};

// An event frame of the name "resultStep" carrying `step`.
// A result's payload is JSON, as a value or as its text: each step is a one-member object.
std::string stepFrame(const char* step) { return R"(42["resultStep",{"step":")" + std::string(step) + R"("}])"; }

class GameConnectionTest : public ::testing::Test {
protected:
    // A pump here handles up to its frames, however long that takes the machine.
    GameConnectionTest() {
        // Counts each completed handshake, including those after reconnects.
        connection.onConnected = [this] { ++connectedCalls; };
        connection.setPumpBudget({GameConnection::kPumpFrames});
    }

    // Start (or let a reconnect happen) and finish the handshake in one pump.
    void handshake() {
        // The engine.io open packet has to come before socket.io's "40" acknowledgement. Both wait
        // in the fake until the pump reads them.
        transport.text(kOpen);
        transport.text("40");
        pumpQuiet();
    }
    void startConnected() {
        // After startConnected's assertion the session is connected, with its bootstrap requests
        // already sent.
        connection.start(session);
        handshake();
        ASSERT_EQ(connection.state(), GameConnection::State::Bootstrapping);
    }
    std::string pumpLogging() {
        ::testing::internal::CaptureStderr();
        connection.pump();
        return ::testing::internal::GetCapturedStderr();
    }
    void pumpQuiet() { (void)pumpLogging(); }
    // Event frames sent since the last call, without the handshake or pong frames.
    std::vector<std::string> sentEvents() {
        std::vector<std::string> events;
        // takeSent empties the transport's record, so each call sees only frames sent since the
        // last one. "42" marks a socket.io event packet.
        for (auto& frame : transport.takeSent())
            if (frame.starts_with("42")) events.push_back(frame);
        return events;
    }
    void loseConnection(const char* reason = "reset") {
        // Only queues a Closed event; the connection notices the loss in the pump that follows.
        transport.closed(reason);
        pumpQuiet();
    }

    FakeClock clock;
    FakeTransport transport;
    // GameConnection keeps the transport and clock it is given, so both members are declared, and
    // therefore built, before it.
    GameConnection connection{transport, clock};
    Session session{"connect.sid=abc", "http://127.0.0.1:9", "dev-1"};
    int connectedCalls = 0;
};

TEST_F(GameConnectionTest, ConnectQueuesAndEmitsTheBootstrapRequestsAtOnce) {
    connection.start(session);
    EXPECT_EQ(connection.state(), GameConnection::State::Starting);
    // Before the handshake, send returns false and queues nothing.
    EXPECT_FALSE(connection.send("requestRespawn", nullptr));
    handshake();
    EXPECT_EQ(connectedCalls, 1);
    EXPECT_EQ(connection.state(), GameConnection::State::Bootstrapping);
    std::vector<std::string> expected;
    // The expected frames follow bootstrapNames' order, one requestWorldState for each name.
    for (const auto& name : GameConnection::bootstrapNames())
        expected.push_back("42[\"requestWorldState\",\"" + name + "\"]");
    ASSERT_EQ(expected.size(), 17u);
    // All of them go out in the handshake's own pump, before any time passes.
    EXPECT_EQ(sentEvents(), expected);
    EXPECT_EQ(connection.sentCount("requestWorldState"), 17);
    EXPECT_EQ(connection.sentCount("other"), 0);
}

TEST_F(GameConnectionTest, KeyRequestsAreAskedAgainUntilTheWorldArrives) {
    const std::vector<std::string> keys{R"(42["requestWorldState","MyCharacter"])",
                                        R"(42["requestWorldState","Characters"])",
                                        R"(42["requestWorldState","Music"])"};
    startConnected();
    // Clears the bootstrap round, so only retries are seen below.
    transport.takeSent();
    // Key requests are asked again 2000 ms after the last round: nothing goes at 1999 ms and all
    // three go at 2000 ms.
    clock.advance(1999);
    pumpQuiet();
    EXPECT_TRUE(sentEvents().empty());
    clock.advance(1);
    pumpQuiet();
    EXPECT_EQ(sentEvents(), keys);
    clock.advance(2000);
    pumpQuiet();
    EXPECT_EQ(sentEvents(), keys);

    int myCharacter = 0;
    connection.on("resultWorldState_MyCharacter", [&](const json&) { ++myCharacter; });
    transport.text(R"(42["resultWorldState_MyCharacter",{"id":"c"}])");
    pumpQuiet();
    // Once MyCharacter has arrived, the interval grows to 30000 ms. All three keys, MyCharacter
    // among them, still go out at the next round.
    EXPECT_EQ(myCharacter, 1);
    clock.advance(29999);
    pumpQuiet();
    EXPECT_TRUE(sentEvents().empty());
    clock.advance(1);
    pumpQuiet();
    EXPECT_EQ(sentEvents(), keys);

    // Entering the world ends the retries: 60000 ms later nothing has been sent.
    connection.enterWorld();
    EXPECT_EQ(connection.state(), GameConnection::State::InWorld);
    clock.advance(60000);
    transport.text("2");  // keep the ping timeout away
    pumpQuiet();
    EXPECT_TRUE(sentEvents().empty());
}

TEST_F(GameConnectionTest, AKeyRequestWhoseAnswerWaitsUnhandledIsNotAskedAgain) {
    // The answer waits in the pump's backlog, or was read by the transport and not yet taken.
    for (const bool taken : {true, false}) {
        startConnected();
        // One frame per pump leaves the frames after the first waiting in the backlog.
        connection.setPumpBudget({1});
        // The step frames come first, so an answer queued after them is still unhandled after one
        // pump.
        for (const char* step : {"a", "b", "c"}) transport.text(stepFrame(step));
        if (taken) transport.text(R"(42["resultWorldState_MyCharacter",{"id":"c"}])");
        pumpQuiet();
        ASSERT_TRUE(connection.hasBacklog());
        // In this pass the Music answer is only queued in the transport and not yet read by any
        // pump.
        if (!taken) transport.text(R"(42["resultWorldState_Music",{}])");
        transport.takeSent();
        clock.advance(2000);
        pumpQuiet();
        // The key whose answer is waiting somewhere is left out of the retry: MyCharacter when it
        // sits in the backlog, Music when it sits in the transport.
        const std::vector<std::string> expected =
            taken ? std::vector<std::string>{R"(42["requestWorldState","Characters"])", R"(42["requestWorldState","Music"])"}
                  : std::vector<std::string>{R"(42["requestWorldState","MyCharacter"])",
                                             R"(42["requestWorldState","Characters"])"};
        EXPECT_EQ(sentEvents(), expected) << (taken ? "in the backlog" : "read by the transport");
        // Stops the connection and clears the fake, so the second pass starts from nothing.
        connection.stop();
        transport.queued.clear();
        transport.takeSent();
        connection.setPumpBudget({GameConnection::kPumpFrames});
    }
}

TEST_F(GameConnectionTest, EnterWorldOnlyWhileBootstrapping) {
    // enterWorld does nothing in Idle or in Starting.
    connection.enterWorld();
    EXPECT_EQ(connection.state(), GameConnection::State::Idle);
    connection.start(session);
    connection.enterWorld();
    EXPECT_EQ(connection.state(), GameConnection::State::Starting);
}

TEST_F(GameConnectionTest, BackOffGrowsAndResets) {
    connection.start(session);
    // The wait doubles from 500 ms and stops at 10000 ms: 8000 would become 16000, so it stays at
    // 10000 from then on.
    const std::int64_t expected[] = {500, 1000, 2000, 4000, 8000, 10000, 10000};
    for (std::int64_t delay : expected) {
        const int connects = transport.connects;
        // No log line before the loss, so the loss's line can be compared on its own.
        EXPECT_EQ(pumpLogging(), "");
        transport.closed("refused");
        EXPECT_EQ(pumpLogging(), "[info] connection lost (refused); reconnecting\n");
        EXPECT_EQ(connection.state(), GameConnection::State::WaitingToReconnect);
        // One millisecond short of the wait, no connect happens; at the full wait exactly one
        // does.
        clock.advance(delay - 1);
        pumpQuiet();
        EXPECT_EQ(transport.connects, connects) << delay;
        clock.advance(1);
        pumpQuiet();
        EXPECT_EQ(transport.connects, connects + 1) << delay;
        // The state stays WaitingToReconnect while the new attempt has yet to finish its
        // handshake.
        EXPECT_EQ(connection.state(), GameConnection::State::WaitingToReconnect);
    }
    // Reaching the world resets the sequence.
    handshake();
    EXPECT_EQ(connection.state(), GameConnection::State::Bootstrapping);
    connection.enterWorld();
    // Having been in the world, the next loss waits 500 ms again.
    loseConnection();
    clock.advance(500);
    const int connects = transport.connects;
    pumpQuiet();
    EXPECT_EQ(transport.connects, connects + 1);

    // So does start, even without reaching the world.
    loseConnection();  // the reconnect attempt fails: the next wait would be 1000 ms
    // A fresh start sets the wait back to 500 ms, even though the world was never reached.
    connection.start(session);
    loseConnection();
    const int afterStart = transport.connects;
    clock.advance(500);
    pumpQuiet();
    EXPECT_EQ(transport.connects, afterStart + 1);
}

TEST_F(GameConnectionTest, ConnectedWithoutWorldKeepsTheBackOffGrowing) {
    startConnected();
    loseConnection();  // 500
    clock.advance(500);
    pumpQuiet();  // reconnects
    handshake();
    EXPECT_EQ(connection.state(), GameConnection::State::Bootstrapping);
    // onConnected ran for the first handshake and again for the reconnect.
    EXPECT_EQ(connectedCalls, 2);
    loseConnection();  // the second loss waits 1000
    clock.advance(999);
    const int connects = transport.connects;
    pumpQuiet();
    // Reaching Bootstrapping without entering the world does not reset the back-off, so this wait
    // is 1000 ms.
    EXPECT_EQ(transport.connects, connects);
    clock.advance(1);
    pumpQuiet();
    EXPECT_EQ(transport.connects, connects + 1);
}

TEST_F(GameConnectionTest, LossReasons) {
    struct Case {
        const char* frame;
        const char* log;
    } cases[] = {
        {"41", "[info] connection lost (server disconnected the socket); reconnecting\n"},
        {"1", "[info] connection lost (server closed the engine.io session); reconnecting\n"},
    };
    // startConnected calls start each time, which takes the connection from the previous case's
    // WaitingToReconnect back to a fresh session.
    for (const auto& c : cases) {
        startConnected();
        transport.text(c.frame);
        // "41" is socket.io's disconnect and "1" is engine.io's close. Each gets its own reason in
        // the log.
        EXPECT_EQ(pumpLogging(), c.log);
        EXPECT_EQ(connection.state(), GameConnection::State::WaitingToReconnect);
    }
}

TEST_F(GameConnectionTest, PeerThatNeverOpensOrOpensTwiceIsRetriedWithBackOff) {
    // Never an open packet: the wait ends as a loss and the usual back-off follows.
    connection.start(session);
    // Waiting kOpenPacketWaitMs without an open packet ends the attempt; the log gives the wait as
    // 20 seconds.
    clock.advance(SocketIoClient::kOpenPacketWaitMs);
    EXPECT_EQ(pumpLogging(), "[info] connection lost (no engine.io open packet within 20 seconds); reconnecting\n");
    EXPECT_EQ(connection.state(), GameConnection::State::WaitingToReconnect);
    clock.advance(500);
    const int connects = transport.connects;
    pumpQuiet();
    EXPECT_EQ(transport.connects, connects + 1);

    // A second open packet in the world ends the session on both levels at once.
    handshake();
    connection.enterWorld();
    // A second open packet while in the world.
    transport.text(kOpen);
    EXPECT_EQ(pumpLogging(), "[info] connection lost (engine.io open packet on an open session); reconnecting\n");
    EXPECT_EQ(connection.state(), GameConnection::State::WaitingToReconnect);
    // The socket.io client is Idle too, not only GameConnection.
    EXPECT_EQ(connection.socketIo().state(), SocketIoClient::State::Idle);
    EXPECT_FALSE(connection.send("requestEmote", "wave"));
    clock.advance(500);
    pumpQuiet();
    // The wait is 500 ms again because the world had been entered, making it the second connect
    // since the first count.
    EXPECT_EQ(transport.connects, connects + 2);
}

TEST_F(GameConnectionTest, RefusedHandshakeEndsWithoutRetry) {
    connection.start(session);
    transport.text(kOpen);
    // A "44" connect-error packet refuses the socket.io handshake.
    transport.text(R"(44{"message":"not_authenticated"})");
    EXPECT_EQ(pumpLogging(), "[warn] socket.io handshake refused\n");
    EXPECT_EQ(connection.state(), GameConnection::State::Ended);
    const int connects = transport.connects;
    // Ended does not reconnect, even 60 s later.
    clock.advance(60000);
    pumpQuiet();
    EXPECT_EQ(transport.connects, connects);
}

TEST_F(GameConnectionTest, RedirectEndsTheBatchAndKeepsItsTexts) {
    startConnected();
    transport.takeSent();
    int later = 0;
    connection.on("resultChat", [&](const json&) { ++later; });
    // Queued before the redirect and never sent, because the session ends in the same pump.
    EXPECT_TRUE(connection.send("requestRespawn", nullptr));
    transport.text(R"(42["resultRedirect","wss://other",{"reason":"version","message":"Update","min_version":"0.9.0"}])");
    transport.text(R"(42["resultChat","hi"])");
    EXPECT_EQ(pumpLogging(), "[info] server redirected to 'wss://other' (version); session ended\n");
    EXPECT_EQ(connection.state(), GameConnection::State::Ended);
    // The chat frame after the redirect is not handled.
    EXPECT_EQ(later, 0);
    EXPECT_TRUE(transport.takeSent().empty());
    EXPECT_EQ(connection.redirectUrl(), "wss://other");
    EXPECT_EQ(connection.redirectReason(), "version");
    EXPECT_EQ(connection.redirectMessage(), "Update");
    EXPECT_EQ(connection.redirectMinVersion(), "0.9.0");
    EXPECT_EQ(connection.closeCount(), 1);

    // The texts last until the next start, which empties them.
    connection.start(session);
    EXPECT_EQ(connection.redirectReason(), "");
    handshake();
    // A redirect with only a URL leaves reason and message empty, and the log drops the
    // parentheses.
    transport.text(R"(42["resultRedirect","wss://again"])");
    EXPECT_EQ(pumpLogging(), "[info] server redirected to 'wss://again'; session ended\n");
    EXPECT_EQ(connection.redirectReason(), "");
    EXPECT_EQ(connection.redirectMessage(), "");

    // Members of the wrong type read as empty; a non-string target as no target.
    connection.start(session);
    handshake();
    // A target of 7 reads as no target, and a reason given as an array reads as empty, while the
    // string message is kept.
    transport.text(R"(42["resultRedirect",7,{"reason":["x"],"message":"m"}])");
    EXPECT_EQ(pumpLogging(), "[info] server redirected to ''; session ended\n");
    EXPECT_EQ(connection.redirectReason(), "");
    EXPECT_EQ(connection.redirectMessage(), "m");
}

TEST_F(GameConnectionTest, SessionReplaced) {
    struct Case {
        const char* frame;
        const char* reason;
        const char* message;
        const char* log;
    } cases[] = {
        {R"(42["resultSessionReplaced","{\"reason\":\"elsewhere\",\"message\":\"Signed in elsewhere\"}"])",
         "elsewhere", "Signed in elsewhere", "[info] server replaced the session (elsewhere)\n"},
        {R"(42["resultSessionReplaced",{"reason":"x"}])", "x", "", "[info] server replaced the session (x)\n"},
        {R"(42["resultSessionReplaced",null])", "", "", "[info] server replaced the session ()\n"},
        {R"(42["resultSessionReplaced","not json"])", "", "", "[info] server replaced the session ()\n"},
    };
    // Cases: the payload given as JSON text, as an object, as null, and as text that is not JSON.
    // The last two both give empty reason and message.
    for (const auto& c : cases) {
        startConnected();
        transport.text(c.frame);
        EXPECT_EQ(pumpLogging(), c.log) << c.frame;
        EXPECT_EQ(connection.state(), GameConnection::State::Replaced);
        EXPECT_EQ(connection.replacedReason(), c.reason);
        EXPECT_EQ(connection.replacedMessage(), c.message);
        // Replaced does not reconnect; the state holds even 60 s later.
        clock.advance(60000);
        pumpQuiet();
        EXPECT_EQ(connection.state(), GameConnection::State::Replaced);
    }
}

TEST_F(GameConnectionTest, HandlersGetDataAndUnhandledNamesAreLoggedOnce) {
    startConnected();
    // A handler is handed the payload: it keeps it without a copy, and the next event is whole.
    std::vector<json> received;
    // A handler that takes json&& is handed the payload as an rvalue and may move it out.
    connection.on("resultZone", [&](json&& data) { received.push_back(std::move(data)); });
    transport.text(R"(42["resultZone",{"name":"Mistvale"}])");
    transport.text(R"(42["resultMystery",["a"]])");
    transport.text(R"(42["resultZone",{"name":"Harbour"}])");
    transport.text(R"(42["resultMystery","[\"b\"]"])");
    // resultMystery arrives twice but is logged only once.
    EXPECT_EQ(pumpLogging(), "[warn] unhandled server event 'resultMystery'\n");
    EXPECT_EQ(received, (std::vector<json>{json{{"name", "Mistvale"}}, json{{"name", "Harbour"}}}));
    EXPECT_EQ(connection.unhandledCount("resultMystery"), 2);
    EXPECT_EQ(connection.unhandledCount("resultZone"), 0);

    std::string replaced;
    // A second on for the same name replaces the first handler. received stays at two and only
    // replaced changes.
    connection.on("resultZone", [&](const json&) { replaced = "replaced"; });
    transport.text(R"(42["resultZone",{}])");
    pumpQuiet();
    EXPECT_EQ(replaced, "replaced");
    EXPECT_EQ(received.size(), 2u);
}

TEST_F(GameConnectionTest, EventsAreHandledInOrderAsTheirFramesArrive) {
    startConnected();
    transport.takeSent();
    std::vector<std::string> seen;
    connection.on("resultStep", [&](const json& data) {
        const std::string step = data.value("step", "");
        seen.push_back(step);
        // The pong to the ping queued after this event has not gone out yet.
        if (step == "b") {
            // The "2" ping read after b is still queued while b's handler runs, so no pong has
            // been sent yet.
            EXPECT_TRUE(transport.takeSent().empty());
        }
        // A handler that pumps again goes on with the frames after its own.
        if (step == "c") connection.pump();
    });
    for (const char* step : {"a", "b"}) transport.text(stepFrame(step));
    transport.text("2");
    for (const char* step : {"c", "d", "e"}) transport.text(stepFrame(step));
    pumpQuiet();
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    // The single ping was answered once, with "3".
    EXPECT_EQ(transport.takeSent(), std::vector<std::string>{"3"});

    transport.text(stepFrame("f"));
    pumpQuiet();
    EXPECT_EQ(seen.back(), "f");
    EXPECT_EQ(seen.size(), 6u);
}

TEST_F(GameConnectionTest, AFloodIsHandledOverPumpsInOrderWithNothingDropped) {
    startConnected();
    std::vector<int> seen;
    connection.on("resultStep", [&](const json& data) { seen.push_back(data.get<int>()); });
    // Twice kPumpFrames plus 123 frames, so the flood needs a third pump.
    const int flood = 2 * static_cast<int>(GameConnection::kPumpFrames) + 123;
    for (int i = 0; i < flood; ++i) transport.text("42[\"resultStep\"," + std::to_string(i) + "]");
    transport.text("2");
    // The server's ping is overdue until the last pump reaches it, but the waiting frames show
    // the server is there.
    clock.advance(10 * 60000);
    int pumps = 0;
    do {
        pumpQuiet();
        ++pumps;
        // No pump handles more than kPumpFrames frames.
        EXPECT_LE(seen.size(), pumps * GameConnection::kPumpFrames);
        // One frame is added after each pump, and it joins the end of the queue.
        transport.text("42[\"resultStep\"," + std::to_string(flood + pumps - 1) + "]");  // more keeps coming
    } while (connection.hasBacklog() && pumps < 100);
    // Two full pumps, and a third that takes the last 123 along with the frames added so far.
    EXPECT_EQ(pumps, 3) << "kPumpFrames frames a pump";
    EXPECT_EQ(connection.state(), GameConnection::State::Bootstrapping);
    // One more pump takes the frame added after the third.
    pumpQuiet();
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(flood + pumps));
    // Every value from 0 to flood + pumps - 1 arrives exactly once and in order.
    for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], static_cast<int>(i));
}

TEST_F(GameConnectionTest, APumpStopsAtTheFirstLookAtItsClockAfterItsTimeIsSpent) {
    CountingClock budgetClock;
    // The budget here has a frame count, a time in ms, and the clock used to measure that time.
    connection.setPumpBudget({GameConnection::kPumpFrames, GameConnection::kPumpMs, &budgetClock});
    startConnected();
    constexpr std::size_t kEvery = PollBudget::kChecksEvery;
    int seen = 0;
    std::int64_t costMs = 1;
    // The session's clock stands still; only the budget's clock moves, by what each result costs.
    connection.on("resultSlow", [&](const json&) {
        ++seen;
        budgetClock.ms += costMs;
    });
    for (std::size_t i = 0; i < 3 * kEvery; ++i) transport.text(R"(42["resultSlow",1])");
    // Clears the reads made by startConnected's pumps.
    budgetClock.reads = 0;
    pumpQuiet();
    // The clock is read only after each kEvery frames. At 1 ms per result, kEvery results have
    // spent the budget by that first check, so the pump stops there.
    EXPECT_EQ(seen, static_cast<int>(kEvery)) << "8 ms are spent by the 8th result, seen at the 32nd";
    EXPECT_EQ(budgetClock.reads, 2) << "once at the start, once after the first 32";
    EXPECT_TRUE(connection.hasBacklog());

    // Cheap results: the whole rest in one pump, the clock read once every 32 of them.
    costMs = 0;
    budgetClock.reads = 0;
    pumpQuiet();
    EXPECT_EQ(seen, static_cast<int>(3 * kEvery));
    EXPECT_EQ(budgetClock.reads, 2) << "at the start and after 32; the last 32 end the pump first";
    EXPECT_FALSE(connection.hasBacklog());

    // A large frame is followed by a look at the clock: its handling may have spent the pump.
    costMs = 10;
    // A frame of kLargeFrameBytes is followed by a clock read. Its 10 ms spends the budget, so the
    // three small frames wait for the next pump.
    transport.text(R"(42["resultSlow",")" + std::string(PollBudget::kLargeFrameBytes, 'a') + R"("])");
    for (int i = 0; i < 3; ++i) transport.text(R"(42["resultSlow",1])");
    pumpQuiet();
    EXPECT_EQ(seen, static_cast<int>(3 * kEvery) + 1) << "the large frame alone";
    pumpQuiet();
    // The next pump takes the three small frames; with no large frame among them, the clock is not
    // read before they are done.
    EXPECT_EQ(seen, static_cast<int>(3 * kEvery) + 4);
}

TEST_F(GameConnectionTest, IgnoredFramesCountAgainstThePumpAndAreLoggedOncePerPump) {
    startConnected();
    // Ten frames per pump.
    connection.setPumpBudget({10});
    // With decodesTexts set, the fake decodes with the connection's decoder, so "42[" becomes an
    // Undecodable event.
    transport.decodesTexts = true;
    std::vector<std::string> seen;
    connection.on("resultStep", [&](const json& data) { seen.push_back(data.value("step", "")); });
    for (int i = 0; i < 6; ++i) transport.binary("\x01\x02");
    for (int i = 0; i < 6; ++i) transport.text("42[");
    transport.text(stepFrame("a"));
    const std::string first = pumpLogging();
    // Six binary and four undecodable frames fill the ten, leaving the step unhandled.
    EXPECT_TRUE(seen.empty()) << "ten ignored frames spend the pump";
    EXPECT_NE(first.find("socket.io: 6 binary frame(s) ignored"), std::string::npos) << first;
    EXPECT_NE(first.find("socket.io: 4 undecodable frame(s) ignored"), std::string::npos) << first;
    // One summary line for each kind of ignored frame in this pump.
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 2) << first;
    const std::string second = pumpLogging();
    EXPECT_EQ(seen, std::vector<std::string>{"a"});
    // The remaining two undecodable frames are reported in the second pump, before the step is
    // handled.
    EXPECT_NE(second.find("socket.io: 2 undecodable frame(s) ignored"), std::string::npos) << second;
}

TEST_F(GameConnectionTest, UnhandledNamesAreCountedForABoundedNumberOfNames) {
    startConnected();
    // Each frame has a distinct name, kMaxUnhandledNames of them plus 50 more.
    for (std::size_t i = 0; i < GameConnection::kMaxUnhandledNames + 50; ++i)
        transport.text("42[\"resultMade" + std::to_string(i) + "\",1]");
    // A repeat of the first name, so its count reaches 2.
    transport.text(R"(42["resultMade0",2])");
    ::testing::internal::CaptureStderr();
    connection.pump();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(connection.unhandledCount("resultMade0"), 2);
    EXPECT_EQ(connection.unhandledCount("resultMade255"), 1);
    // The first kMaxUnhandledNames names, 0 to 255, get their own counts. Names past the bound are
    // only added to unhandledOfOtherNames.
    EXPECT_EQ(connection.unhandledCount("resultMade256"), 0);
    EXPECT_EQ(connection.unhandledOfOtherNames(), 50);
    EXPECT_NE(log.find("unhandled server events of more than 256 names"), std::string::npos);
    EXPECT_EQ(log.find("resultMade300"), std::string::npos) << "a name past the bound is not logged";
}

TEST_F(GameConnectionTest, AHandlerThatStopsOrRestartsTheConnectionSeesNoLaterEvent) {
    struct Case {
        const char* what;
        bool restart;
    } cases[] = {{"stop", false}, {"stop and start again", true}};
    for (const auto& c : cases) {
        startConnected();
        std::vector<std::string> seen;
        connection.on("resultStep", [&](const json& data) {
            seen.push_back(data.value("step", ""));
            // Only the "stop" step stops the connection.
            if (seen.back() != "stop") return;
            connection.stop();
            // In the second case the handler also starts a new session before returning.
            if (c.restart) connection.start(session);
        });
        for (const char* step : {"a", "stop", "late"}) transport.text(stepFrame(step));
        transport.text("2");
        pumpQuiet();
        EXPECT_EQ(seen, (std::vector<std::string>{"a", "stop"})) << c.what;
        // The frames after the stop came from the closed connection: they are gone, the ping unanswered.
        pumpQuiet();
        EXPECT_EQ(seen.size(), 2u) << c.what;
        // No pong is sent, because the ping came over the connection that was stopped.
        for (const auto& frame : transport.takeSent()) EXPECT_NE(frame, "3") << c.what;
        if (c.restart) {
            // The restarted session waits in Starting until its own handshake.
            EXPECT_EQ(connection.state(), GameConnection::State::Starting) << c.what;
            handshake();
            EXPECT_EQ(connection.state(), GameConnection::State::Bootstrapping) << c.what;
        } else {
            EXPECT_EQ(connection.state(), GameConnection::State::Idle) << c.what;
        }
        // Stops and empties the record so that the next case starts clean.
        connection.stop();
        transport.takeSent();
    }
}

TEST_F(GameConnectionTest, AbilitySequenceNumbers) {
    startConnected();
    // Each call queues an ability use, numbered 1 to 3, and nothing goes out before the pump.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(connection.send("requestUseAbility", i));
    EXPECT_EQ(connection.lastQueuedAbilityUse(), 3);
    EXPECT_EQ(connection.lastSentAbilityUse(), 0);
    pumpQuiet();
    EXPECT_EQ(connection.lastSentAbilityUse(), 3);

    clock.advance(100);
    // Three more uses, 4 to 6, within the same 1200 ms window. Only five may be sent per window,
    // so 4 and 5 go and 6 waits.
    for (int i = 0; i < 3; ++i) connection.send("requestUseAbility", i);
    pumpQuiet();
    EXPECT_EQ(connection.lastQueuedAbilityUse(), 6);
    EXPECT_EQ(connection.lastSentAbilityUse(), 5);  // five per 1200 ms
    // 1100 ms later the window has moved on by 1200 ms, and 6 goes.
    clock.advance(1100);
    pumpQuiet();
    EXPECT_EQ(connection.lastSentAbilityUse(), 6);

    clock.advance(1200);
    // Seven more, 7 to 13. A fresh window lets 7 to 11 go.
    for (int i = 0; i < 7; ++i) connection.send("requestUseAbility", i);
    pumpQuiet();
    EXPECT_EQ(connection.lastSentAbilityUse(), 11);
    // Drops 12 and 13, so they are not sent even after the window reopens. The queued count stays
    // at 13.
    connection.clearQueuedAbilityUses();
    clock.advance(1200);
    transport.takeSent();
    pumpQuiet();
    EXPECT_TRUE(sentEvents().empty());
    EXPECT_EQ(connection.lastQueuedAbilityUse(), 13);
    EXPECT_EQ(connection.lastSentAbilityUse(), 11);
    EXPECT_EQ(connection.sentCount("requestUseAbility"), 11);
}

TEST_F(GameConnectionTest, ChatWithoutAnAnsweringFrameIsUnconfirmed) {
    startConnected();
    connection.send("requestSendMessage", "first");
    pumpQuiet();
    loseConnection();
    // The chat was sent but no frame followed before the loss, so it is handed back as
    // unconfirmed, once.
    auto unconfirmed = connection.takeUnconfirmedChat();
    ASSERT_EQ(unconfirmed.size(), 1u);
    EXPECT_EQ(unconfirmed[0].payload, "first");
    EXPECT_TRUE(connection.takeUnconfirmedChat().empty());
    // The chat went out, so it is not in the unsent list.
    EXPECT_TRUE(connection.takeUnsentChat().empty());
}

TEST_F(GameConnectionTest, ChatFollowedByAPingIsConfirmed) {
    startConnected();
    connection.send("requestSendMessage", "first");
    pumpQuiet();
    // A ping read after the chat confirms it.
    transport.text("2");
    pumpQuiet();
    loseConnection();
    EXPECT_TRUE(connection.takeUnconfirmedChat().empty());
}

TEST_F(GameConnectionTest, OnlyAFrameReadAfterAChatWentOutConfirmsIt) {
    enum class Write { AtOnce, Held, HeldThenWritten };
    struct Case {
        const char* what;
        bool pingAnsweredByTheTransport;
        Write write;
        bool confirmed;
    } cases[] = {
        {"a backlog of older frames, then the link dies", false, Write::AtOnce, false},
        {"a ping read after the send, answered by the transport", true, Write::AtOnce, true},
        {"a ping read while the chat waits behind earlier writes", true, Write::Held, false},
        {"a ping read once the waiting chat was written", true, Write::HeldThenWritten, true},
    };
    for (const auto& c : cases) {
        startConnected();
        transport.decodesTexts = true;
        // Two frames per pump leave four of the six steps in the backlog.
        connection.setPumpBudget({2});
        for (const char* step : {"a", "b", "c", "d", "e", "f"}) transport.text(stepFrame(step));
        pumpQuiet();
        ASSERT_TRUE(connection.hasBacklog()) << c.what;
        const auto chatsSent = connection.sentCount("requestSendMessage");
        // holdWrites fixes the reported write progress at the sends made so far, so the chat
        // counts as not yet written.
        if (c.write != Write::AtOnce) transport.holdWrites();
        connection.send("requestSendMessage", "hello");
        pumpQuiet();  // the chat goes out while older frames are still handled
        ASSERT_EQ(connection.sentCount("requestSendMessage"), chatsSent + 1) << c.what;
        // writeAll records every send so far, the chat included, as written.
        if (c.write == Write::HeldThenWritten) transport.writeAll();
        // With decodesTexts set, the fake answers this ping itself and records it as answered
        // instead of queueing it.
        if (c.pingAnsweredByTheTransport) transport.text("2");
        pumpQuiet();
        transport.closed("reset");
        // A full budget lets the last pump reach the close.
        connection.setPumpBudget({GameConnection::kPumpFrames});
        pumpQuiet();
        ASSERT_EQ(connection.state(), GameConnection::State::WaitingToReconnect) << c.what;
        const auto unconfirmed = connection.takeUnconfirmedChat();
        // A chat is confirmed only by a frame read after it was written. Backlog frames read
        // before the send do not count, nor does a ping read while the chat was held.
        EXPECT_EQ(unconfirmed.size(), c.confirmed ? 0u : 1u) << c.what;
        connection.stop();
        transport.decodesTexts = false;
        transport.takeSent();
    }
}

TEST_F(GameConnectionTest, AClosedLinkOvertakesTheResultsTheNextConnectionReplaces) {
    struct Case {
        bool decoded;
        bool redirect;
        GameConnection::State after;
    } cases[] = {
        {false, false, GameConnection::State::WaitingToReconnect},
        {true, false, GameConnection::State::WaitingToReconnect},
        {true, true, GameConnection::State::Ended},
    };
    int replacedSeen = 0;
    std::vector<std::string> kept;
    // The redirect is the connection's own result: never dropped, whatever the owner says.
    connection.setReplacedOnReconnect(
        [](std::string_view name, const json*) { return name == "resultMove" || name == "resultRedirect"; });
    connection.on("resultMove", [&](const json&) { ++replacedSeen; });
    connection.on("resultChat", [&](const json& data) { kept.push_back(data.value("step", "")); });
    for (const auto& c : cases) {
        startConnected();
        // Each case runs both with and without decoding in the transport.
        transport.decodesTexts = c.decoded;
        kept.clear();
        replacedSeen = 0;
        // droppedBeforeClose keeps counting across cases, so only the change is checked.
        const std::int64_t droppedBefore = connection.socketIo().droppedBeforeClose();
        for (int i = 0; i < 5000; ++i) transport.text(R"(42["resultMove",{"x":1}])");
        transport.text(R"(42["resultChat",{"step":"a"}])");
        if (c.redirect) transport.text(R"(42["resultRedirect","wss://other"])");
        for (int i = 0; i < 5000; ++i) transport.text(R"(42["resultMove",{"x":2}])");
        transport.text(R"(42["resultChat",{"step":"b"}])");
        transport.closed("reset");
        // One pump, far less than the backlog, takes what the reconnect does not replace, in
        // order, and the close.
        pumpQuiet();
        // A redirect still handled before the close ends the session instead of waiting to
        // reconnect.
        EXPECT_EQ(connection.state(), c.after) << c.decoded << c.redirect;
        EXPECT_EQ(kept, (c.redirect ? std::vector<std::string>{"a"} : std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(replacedSeen, 0);
        // All 10000 moves are dropped without a redirect. With one, only the 5000 before it are
        // dropped.
        EXPECT_EQ(connection.socketIo().droppedBeforeClose() - droppedBefore, c.redirect ? 5000 : 10000);
        connection.stop();
    }
}

TEST_F(GameConnectionTest, APingTheTransportAnsweredKeepsTheSessionAliveBehindABacklog) {
    // Set before the handshake, so the fake answers pings from then on.
    transport.decodesTexts = true;
    startConnected();
    // 100 frames per pump against a backlog of 1000.
    connection.setPumpBudget({100});
    for (int i = 0; i < 1000; ++i) transport.text(stepFrame("x"));
    transport.takeSent();
    // The main thread was away past pingInterval + pingTimeout (45 s); the transport answered
    // the server's pings meanwhile.
    clock.advance(40000);
    transport.text("2");
    clock.advance(40000);
    transport.text("2");
    // The fake sent both pongs as it read the pings, without any pump.
    EXPECT_EQ(transport.takeSent(), (std::vector<std::string>{"3", "3"}));
    connection.setPumpBudget({GameConnection::kPumpFrames});
    // Drains the backlog with the full budget.
    do pumpQuiet();
    while (connection.hasBacklog());
    EXPECT_EQ(connection.state(), GameConnection::State::Bootstrapping);
    for (const auto& frame : transport.takeSent()) EXPECT_NE(frame, "3") << "answered once, by the transport";

    // Without a ping read for 45 s the session is lost, backlog or none.
    clock.advance(44999);
    pumpQuiet();
    EXPECT_EQ(connection.state(), GameConnection::State::Bootstrapping);
    clock.advance(1);
    pumpQuiet();
    EXPECT_EQ(connection.state(), GameConnection::State::WaitingToReconnect);
}

TEST_F(GameConnectionTest, QueuedChatIsSavedAndOtherRequestsDropped) {
    startConnected();
    for (const char* text : {"a", "b", "c"}) connection.send("requestWorldChat", text);
    pumpQuiet();  // a and b go out, c waits
    connection.send("requestCharacterWalkTo", json{{"x", 1}});
    clock.advance(1000);  // the walk goes out; c still waits for its window
    // The ping confirms a and b, which were already sent.
    transport.text("2");
    pumpQuiet();
    connection.send("requestCharacterWalkTo", json{{"x", 2}});
    // Queued behind c, unsent at the loss.
    connection.send("requestWhisper", "d");
    loseConnection();
    // The unsent chats come back in order. The queued walk is dropped, not saved.
    auto unsent = connection.takeUnsentChat();
    ASSERT_EQ(unsent.size(), 2u);
    EXPECT_EQ(unsent[0].payload, "c");
    EXPECT_EQ(unsent[1].payload, "d");
    // a and b were confirmed by the ping.
    EXPECT_TRUE(connection.takeUnconfirmedChat().empty());

    // Nothing of the old queue survives into the next connection.
    transport.takeSent();
    clock.advance(500);
    pumpQuiet();
    handshake();
    // After the reconnect, only bootstrap requests go out; nothing of the old queue does.
    for (const auto& frame : sentEvents()) EXPECT_TRUE(frame.starts_with(R"(42["requestWorldState")")) << frame;
}

TEST_F(GameConnectionTest, ChatListsSurviveReconnectsUntilStop) {
    startConnected();
    connection.send("requestSendMessage", "kept");
    // The chat goes out and stays unconfirmed through the loss and the reconnect below.
    pumpQuiet();
    loseConnection();
    clock.advance(500);
    pumpQuiet();
    handshake();
    EXPECT_EQ(connection.state(), GameConnection::State::Bootstrapping);
    const auto closes = connection.closeCount();
    transport.takeSent();
    connection.stop();
    // stop sends socket.io's "41" disconnect.
    EXPECT_EQ(transport.takeSent(), std::vector<std::string>{"41"});
    EXPECT_EQ(connection.state(), GameConnection::State::Idle);
    EXPECT_EQ(connection.closeCount(), closes + 1);
    // stop empties both chat lists, including the chat kept through the reconnect.
    EXPECT_TRUE(connection.takeUnconfirmedChat().empty());
    EXPECT_TRUE(connection.takeUnsentChat().empty());
    EXPECT_FALSE(connection.send("requestSendMessage", "late"));
    const int connects = transport.connects;
    clock.advance(60000);
    pumpQuiet();
    // A stopped connection does not reconnect.
    EXPECT_EQ(transport.connects, connects);
}

TEST_F(GameConnectionTest, SendsWhileNotConnectedAreRefused) {
    EXPECT_FALSE(connection.send("requestRespawn", nullptr));
    startConnected();
    EXPECT_TRUE(connection.send("requestRespawn", nullptr));
    loseConnection();
    EXPECT_FALSE(connection.send("requestRespawn", nullptr));
    // The refused ability use is not numbered, so lastQueuedAbilityUse stays 0.
    EXPECT_FALSE(connection.send("requestUseAbility", nullptr));
    EXPECT_EQ(connection.lastQueuedAbilityUse(), 0);
}

}  // namespace
}  // namespace talmire::net
