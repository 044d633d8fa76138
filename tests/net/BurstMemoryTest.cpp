// What a burst of texts too large to take leaves in the process's memory once the connection is
// quiet again, over the real transport.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "LiveGameServer.h"
#include "core/IdleMemory.h"
#include "net/GameConnection.h"
#include "net/WebSocketTransport.h"
#include "support/Patience.h"
#include "support/ResidentMemory.h"

namespace talmire::net {
namespace {

using testing::LiveGameServer;
using testsupport::residentBytes;
using testsupport::waitUntil;
using testsupport::watchFor;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALMIRE_BURST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TALMIRE_BURST_SANITIZED 1
#endif

double megabytes(std::int64_t bytes) { return static_cast<double>(bytes) / 1e6; }

// Polls with `poll` until the process is within `mostLeft` bytes of `idle`, with the suite's
// patience; `over` holds what it was over idle at the last look.
bool settlesWithin(std::int64_t mostLeft, std::int64_t idle, std::int64_t& over, const std::function<void()>& poll) {
    return waitUntil([&] { return over <= mostLeft; },
                     [&] {
                         poll();
                         over = residentBytes() - idle;
                     },
                     std::chrono::milliseconds(250));
}

// The peer answers a text "20" with 20 texts of 16 MB of `[{},{},...]`: each is read whole,
// its tree is built on the decoding thread until it counts too much, and all of it is let go.
// Nothing comes afterwards: the transport's own threads must have the allocator give back what
// they freed, since nothing else of theirs allocates to make it do so.
TEST(BurstMemoryTest, WhatARefusedBurstTookIsGivenBackOnceTheConnectionIsQuiet) {
#ifdef TALMIRE_BURST_SANITIZED
    GTEST_SKIP() << "the sanitizer's allocator holds nothing freed: there is no policy to check";
#endif
    auto started = LiveGameServer::start(false);
    ASSERT_TRUE(started) << started.error();
    const std::unique_ptr<LiveGameServer> live = std::move(*started);
    WebSocketTransport socket(TlsSettings{live->caFile()});
    socket.decodeTextsWith(&GameConnection::decodeFrame);
    socket.connect(live->rawUrl("refused-texts"), {});

    int refused = 0;
    const auto takeAndGiveBack = [&] {
        SpentEvents spent;
        for (TransportEvent& event : socket.poll()) {
            refused += event.kind == TransportEventKind::Undecodable && event.text == "JSON too large";
            spent.counted += event.counted;
            spent.trees.push_back(std::move(event.frame.data));
        }
        socket.giveBack(spent);
    };
    socket.send("0");  // answered by nothing: once it is written, the connection is up
    ASSERT_TRUE(waitUntil([&] { return socket.writeProgress().written == 1; }, takeAndGiveBack));
    const std::int64_t idle = residentBytes();

    constexpr int kTexts = 20;
    socket.send(std::to_string(kTexts));
    ASSERT_TRUE(waitUntil([&] { return refused == kTexts; }, takeAndGiveBack));
    const std::int64_t burst = residentBytes() - idle;

    // What stays is what the transport keeps for the next message. Before its threads asked the
    // allocator to give back, 350 MB stayed over idle for as long as the process ran.
    constexpr std::int64_t kMostLeft = 100'000'000;
    std::int64_t over = burst;
    const bool givenBack = settlesWithin(kMostLeft, idle, over, takeAndGiveBack);
    std::printf("[ burst ] %d refused texts of 16 MB: %.0f MB over idle (%.0f MB) at the end, %.0f MB once quiet\n",
                kTexts, megabytes(burst), megabytes(idle), megabytes(over));
    EXPECT_TRUE(givenBack) << megabytes(over) << " MB over idle, " << megabytes(burst) << " MB after the burst";
}

// The peer answers "3 700000" with three texts of 2.1 MB, each a tree of 700,000 empty objects
// (45 MB) within the cap. The main thread hands the events back as it takes them but keeps their
// trees until well after the decoding thread has run out of work and released, then frees one
// itself and hands the others back: what the
// main thread lets go later must be given back once the connection is quiet, whichever thread
// freed it, with nothing more on the connection.
TEST(BurstMemoryTest, TreesHandedBackLateAreGivenBackOnceTheConnectionIsQuiet) {
#ifdef TALMIRE_BURST_SANITIZED
    GTEST_SKIP() << "the sanitizer's allocator holds nothing freed: there is no policy to check";
#endif
    auto started = LiveGameServer::start(false);
    ASSERT_TRUE(started) << started.error();
    const std::unique_ptr<LiveGameServer> live = std::move(*started);
    WebSocketTransport socket(TlsSettings{live->caFile()});
    socket.decodeTextsWith(&GameConnection::decodeFrame);
    socket.connect(live->rawUrl("accepted-texts"), {});

    // Each event is handed back as handled, its tree kept, as a handler that moves it out does.
    std::vector<json> held;
    const auto take = [&] {
        SpentEvents handled;
        for (TransportEvent& event : socket.poll()) {
            EXPECT_EQ(event.kind, TransportEventKind::Frame) << event.text;
            handled.counted += event.counted;
            held.push_back(std::move(event.frame.data));
        }
        socket.giveBack(handled);
    };
    socket.send("0 0");  // answered by nothing: once it is written, the connection is up
    ASSERT_TRUE(waitUntil([&] { return socket.writeProgress().written == 1; }, take));
    const std::int64_t idle = residentBytes();

    constexpr std::size_t kTexts = 3;
    socket.send(std::to_string(kTexts) + " 700000");
    ASSERT_TRUE(waitUntil([&] { return held.size() == kTexts; }, take));
    const std::int64_t burst = residentBytes() - idle;
    // Past the decoding thread's release once out of work and its second one a delay later.
    watchFor(core::kIdleMemoryDelay + std::chrono::seconds(3), take, std::chrono::milliseconds(100));

    held.pop_back();  // freed here, on the main thread
    SpentEvents late;
    for (json& tree : held) late.trees.push_back(std::move(tree));
    held.clear();
    socket.giveBack(late);
    const std::int64_t givenBack = residentBytes() - idle;

    // Before the decoding thread timed its release from the last give-back, all 135 MB stayed;
    // before its last release let go of its heap, what lay free beside its live blocks did
    // (32 to 53 MB).
    constexpr std::int64_t kMostLeft = 30'000'000;
    std::int64_t over = givenBack;
    const bool quiet = settlesWithin(kMostLeft, idle, over, take);
    std::printf("[ burst ] %zu trees held: %.0f MB over idle (%.0f MB) with them, %.0f MB as they were let go, "
                "%.0f MB once quiet\n",
                kTexts, megabytes(burst), megabytes(idle), megabytes(givenBack), megabytes(over));
    EXPECT_TRUE(quiet) << megabytes(over) << " MB over idle, " << megabytes(burst) << " MB with the trees held";
}

}  // namespace
}  // namespace talmire::net
