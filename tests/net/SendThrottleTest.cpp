/*
 * Checks that SendThrottle sorts outgoing message names into send classes by exact, case-sensitive
 * match, and that it holds each class to a count of releases within a sliding window read from a
 * FakeClock. Messages are enqueued first. takeReady then returns those whose class still has room,
 * keeping enqueue order within a class, and leaves the rest queued until a window edge passes.
 * takeClass removes one class's queued messages and leaves the others in order. clear drops both
 * the queue and the release history.
 */
#include "net/SendThrottle.h"

#include <gtest/gtest.h>

#include "support/FakeClock.h"

namespace talmire::net {
namespace {

using testsupport::FakeClock;

// Reduces released messages to their names, so a test can check release order with one comparison.
std::vector<std::string> names(const std::vector<OutgoingMessage>& messages) {
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(m.name);
    return out;
}

TEST(SendThrottle, ClassTableMatchesWholeNamesOnly) {
    struct Case {
        const char* name;
        int sendClass;
    } cases[] = {
        {"requestWorldState", 0},         {"requestStopMovement", 1},
        {"requestUseAbility", 2},         {"requestPartyChat", 3},
        {"requestSaveAbilityBar", 4},     {"requestCharacterSellMerchantInventoryItem", 5},
        {"requestQuestLog", 6},           {"requestCollectionJournal", 7},
        {"requestPickUpPlot", 8},         {"requestHarvestForageItem", 9},
        {"requestCollectMarketEarnings", 10}, {"requestGuildRoster", 11},
        {"requestPartyTransferLeader", 12}, {"requestSprint", 13},
        {"requestworldstate", 14},        {"requestWorldStateX", 14},
        {"RequestUseAbility", 14},        {"", 14},
        {"requestSomethingNew", 14},
    };
    // Class 14 catches every name without an exact match, including a different case, an added
    // suffix, the empty string and a name never listed.
    for (const auto& c : cases) EXPECT_EQ(SendThrottle::classOf(c.name), c.sendClass) << c.name;
    // Classes 0 and 1 use a 1000 ms window. Every other listed class, 2 through 13, uses 1200 ms.
    EXPECT_EQ(SendThrottle::windowOf(0), 1000);
    EXPECT_EQ(SendThrottle::windowOf(1), 1000);
    for (int c = 2; c <= 13; ++c) EXPECT_EQ(SendThrottle::windowOf(c), 1200) << c;
}

TEST(SendThrottle, FullClassWaitsForItsWindowEdge) {
    FakeClock clock;
    SendThrottle throttle(clock);
    // The throttle lets 17 of the 18 class 0 messages through at once, so class 0 allows 17
    // releases per 1000 ms window and the 18th waits.
    for (int i = 0; i < 18; ++i) throttle.enqueue({"requestWorldState", i});
    auto first = throttle.takeReady();
    ASSERT_EQ(first.size(), 17u);
    EXPECT_EQ(first.front().payload, 0);
    EXPECT_EQ(first.back().payload, 16);

    // At 999 ms the first releases still fill the window. At exactly 1000 ms they fall out, so a
    // release at time t frees its slot at t plus the window length.
    clock.advance(999);
    EXPECT_TRUE(throttle.takeReady().empty());
    clock.advance(1);
    auto second = throttle.takeReady();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].payload, 17);
}

TEST(SendThrottle, OtherClassesPassAWaitingOneAndOrderHoldsWithinAClass) {
    FakeClock clock;
    SendThrottle throttle(clock);
    // The four chat names share one class with room for two per 1200 ms. The whisper and the guild
    // chat wait, while the walk, enqueued after the whisper, goes out in the same call because its
    // class has room.
    throttle.enqueue({"requestSendMessage", "a"});
    throttle.enqueue({"requestWorldChat", "b"});
    throttle.enqueue({"requestWhisper", "c"});
    throttle.enqueue({"requestCharacterWalkTo", 1});
    throttle.enqueue({"requestGuildChat", "d"});
    EXPECT_EQ(names(throttle.takeReady()),
              (std::vector<std::string>{"requestSendMessage", "requestWorldChat", "requestCharacterWalkTo"}));
    // Both held messages come out together at 1200 ms, when the two first releases leave the
    // window, and they keep their enqueue order.
    clock.advance(1199);
    EXPECT_TRUE(throttle.takeReady().empty());
    clock.advance(1);
    EXPECT_EQ(names(throttle.takeReady()), (std::vector<std::string>{"requestWhisper", "requestGuildChat"}));
}

TEST(SendThrottle, SlidingWindowCountsEachReleaseTime) {
    FakeClock clock;
    SendThrottle throttle(clock);
    // Two chat releases 600 ms apart: a third has room only 1200 ms after the first.
    throttle.enqueue({"requestSendMessage", 1});
    EXPECT_EQ(throttle.takeReady().size(), 1u);
    clock.advance(600);
    throttle.enqueue({"requestSendMessage", 2});
    throttle.enqueue({"requestSendMessage", 3});
    throttle.enqueue({"requestSendMessage", 4});
    // At 600 ms only message 2 fits beside message 1. Messages 3 and 4 wait.
    EXPECT_EQ(throttle.takeReady().size(), 1u);
    clock.advance(600);
    // At 1200 ms message 1 leaves the window and frees one slot for message 3. Message 2, released
    // at 600, still counts.
    auto third = throttle.takeReady();
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].payload, 3);
    // Message 4 waits until 1800 ms, when message 2's release expires.
    clock.advance(599);
    EXPECT_TRUE(throttle.takeReady().empty());
    clock.advance(1);
    EXPECT_EQ(throttle.takeReady().size(), 1u);
}

TEST(SendThrottle, UnlistedNamesAreNeverHeld) {
    FakeClock clock;
    SendThrottle throttle(clock);
    // Both names miss the table, one by case and one by a suffix. The catch-all class holds back
    // none of the 500, even in a single call.
    for (int i = 0; i < 500; ++i) throttle.enqueue({i % 2 ? "requestUseAbilityX" : "requestuseability", i});
    EXPECT_EQ(throttle.takeReady().size(), 500u);
    EXPECT_EQ(throttle.queuedCount(), 0u);
}

TEST(SendThrottle, TakeClassKeepsTheRestInOrder) {
    FakeClock clock;
    SendThrottle throttle(clock);
    throttle.enqueue({"requestCharacterWalkTo", 1});
    throttle.enqueue({"requestSendMessage", "one"});
    throttle.enqueue({"requestCharacterWalkTo", 2});
    throttle.enqueue({"requestPartyChat", "two"});
    // Class 3 gathers both chat names in their enqueue order. The two walk messages interleaved
    // with them stay queued, still ordered 1 then 2.
    auto chat = throttle.takeClass(3);
    ASSERT_EQ(chat.size(), 2u);
    EXPECT_EQ(chat[0].payload, "one");
    EXPECT_EQ(chat[1].payload, "two");
    auto rest = throttle.takeReady();
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].payload, 1);
    EXPECT_EQ(rest[1].payload, 2);
}

TEST(SendThrottle, ClearForgetsQueueAndReleaseTimes) {
    FakeClock clock;
    SendThrottle throttle(clock);
    // requestRespawn has room for two, so the third is held at the same clock time.
    for (int i = 0; i < 3; ++i) throttle.enqueue({"requestRespawn", i});
    EXPECT_EQ(throttle.takeReady().size(), 2u);
    // After clear, the same three enqueues at the same clock time release two again, so the
    // earlier releases no longer count against the window.
    throttle.clear();
    EXPECT_EQ(throttle.queuedCount(), 0u);
    for (int i = 0; i < 3; ++i) throttle.enqueue({"requestRespawn", i});
    EXPECT_EQ(throttle.takeReady().size(), 2u);
}

}  // namespace
}  // namespace talmire::net
