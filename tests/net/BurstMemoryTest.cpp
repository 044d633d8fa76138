// What a burst of texts too large to take leaves in the process's memory once the connection is
// quiet again, over the real transport.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "LiveGameServer.h"
#include "net/GameConnection.h"
#include "net/WebSocketTransport.h"
#include "support/Patience.h"
#include "support/ResidentMemory.h"

namespace talmire::net {
namespace {

using testing::LiveGameServer;
using testsupport::residentBytes;
using testsupport::waitUntil;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALMIRE_BURST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TALMIRE_BURST_SANITIZED 1
#endif

double megabytes(std::int64_t bytes) { return static_cast<double>(bytes) / 1e6; }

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
    const bool givenBack = waitUntil([&] { return over <= kMostLeft; },
                                     [&] {
                                         takeAndGiveBack();
                                         over = residentBytes() - idle;
                                     },
                                     std::chrono::milliseconds(250));
    std::printf("[ burst ] %d refused texts of 16 MB: %.0f MB over idle (%.0f MB) at the end, %.0f MB once quiet\n",
                kTexts, megabytes(burst), megabytes(idle), megabytes(over));
    EXPECT_TRUE(givenBack) << megabytes(over) << " MB over idle, " << megabytes(burst) << " MB after the burst";
}

}  // namespace
}  // namespace talmire::net
