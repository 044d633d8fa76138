#include "app/world/WorldScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "WorldSceneFixture.h"
#include "app/session/GameSession.h"
#include "support/ResidentMemory.h"

namespace talmire::app {
namespace {

using nlohmann::json;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALMIRE_FLOOD_SANITIZED 1
#endif
#endif
// The most results one frame may handle while a flood is handled: one pump budget, however many
// fixed updates the frame runs. A burst handled whole in one frame, which stalled the client for
// seconds, shows here on any machine.
constexpr std::int64_t kMostResultsInAFrame = static_cast<std::int64_t>(net::GameConnection::kPumpFrames);

// Results of one burst. Under the sanitizers a result costs several times its plain cost, so a
// pump's 8 ms on the monotonic clock holds fewer of them and a burst takes that many more frames,
// each of which takes about 100 ms to draw there: 100,000 results would keep one test busy for
// many minutes on a loaded machine. 12,000 still spread over a hundred frames and more, and are more
// characters than the world model keeps, so the refusals are reached as well.
#ifdef TALMIRE_FLOOD_SANITIZED
constexpr int kBurst = 12000;
#else
constexpr int kBurst = 100000;
#endif

// Floods of hostile results through the development server's test controls, each a burst sent
// at once: the scene must keep drawing frames while it works through them, and what it keeps
// must stay bounded.
class WorldSceneFloodTest : public WorldSceneTest {
protected:
    struct Frames {
        bool done = false;
        int count = 0;
        std::int64_t mostResults = 0;  // results handled in one frame
    };

    // With the server's own ping settings: its pings are answered as they are read, however
    // long the burst in front of them takes the scene.
    void enter() {
        scene = enterWorld();
        ASSERT_NE(scene, nullptr);
        scene->gameSession().listeners.push_back([this](std::string_view, const json&) { ++resultsHandled; });
        frames(5);
    }

    static double residentMb() { return static_cast<double>(testsupport::residentBytes()) / (1024.0 * 1024.0); }

    // Frames until `done` holds, with the most results one of them handled.
    Frames framesUntil(const std::function<bool()>& done) {
        Frames seen;
        std::int64_t before = -1;
        seen.done = stepUntil([&] {
            if (before >= 0) {  // a frame ran since the last look
                seen.mostResults = std::max(seen.mostResults, resultsHandled - before);
                ++seen.count;
            }
            before = resultsHandled;
            return done();
        });
        return seen;
    }

    // `times` copies of one result at once; "{n}" in the payload's strings becomes each copy's number.
    void burst(const std::string& name, const json& payload, int times, bool asText = false) {
        const json answer = control("POST", "emit",
                                    {{"name", name}, {"payload", payload}, {"asText", asText}, {"times", times}, {"numbered", true}});
        ASSERT_EQ(answer.value("clients", 0), 1) << answer.dump();
    }

    // Kept for the figures of the change: printed, never asserted.
    static void note(const std::string& what, const Frames& f, double mbBefore, double mbAfter) {
        std::printf("[ flood ] %s: %d frames, at most %lld results in one, resident %.0f -> %.0f MB\n", what.c_str(),
                    f.count, static_cast<long long>(f.mostResults), mbBefore, mbAfter);
    }

    game::World& world() { return scene->gameSession().world; }

    WorldScene* scene = nullptr;
    std::int64_t resultsHandled = 0;
};

TEST_F(WorldSceneFloodTest, ABurstOfResultsIsHandledOverFramesThatKeepDrawing) {
    enter();
    if (IsSkipped() || HasFatalFailure()) return;
    struct Case {
        const char* name;
        json payload;
        bool asText;
        std::function<bool(game::World&)> handled;
    };
    const std::int64_t oreBefore = [&] {
        for (const auto& item : world().inventory.items())
            if (item.item_id == "flood-ore") return item.quantity;
        return std::int64_t{0};
    }();
    const Case cases[] = {
        // Pickups: each raises a floating text over the own character and merges into one stack.
        {"resultCreateCharacterInventoryItem",
         json::array({{{"inventory_item",
                        {{"id", "flood-ore-{n}"}, {"item_id", "flood-ore"}, {"quantity", 1},
                         {"item", {{"id", "flood-ore"}, {"name", "Ore"}, {"type", "material"}}}}}}}),
         false,
         [oreBefore](game::World& w) {
             for (const auto& item : w.inventory.items())
                 if (item.item_id == "flood-ore") return item.quantity - oreBefore >= kBurst;
             return false;
         }},
        // Strangers far away from the own character, each with an id of its own: the model keeps
        // as many as it may and refuses the rest.
        {"resultAddCharacter",
         {{"id", "flood-{n}"}, {"name", "Raider {n}"}, {"type", "npc_monster"}, {"zone_id", "mistvale"},
          {"x", 4000}, {"y", 4000}, {"vital_hp", 10}, {"vital_hp_max", 10}},
         true,
         [](game::World& w) {
             return w.characters.size() == game::World::kMaxCharacters &&
                    w.refusedCharacterCount + static_cast<std::int64_t>(w.characters.size()) >= kBurst;
         }},
    };
    for (const Case& c : cases) {
        const double mbBefore = residentMb();
        burst(c.name, c.payload, kBurst, c.asText);
        const Frames f = framesUntil([&] { return c.handled(world()); });
        note(c.name, f, mbBefore, residentMb());
        ASSERT_TRUE(f.done) << c.name;
        EXPECT_GT(f.count, 10) << c.name << ": a burst handled in a few frames was not spread over them";
        EXPECT_LE(f.mostResults, kMostResultsInAFrame) << c.name;
        EXPECT_EQ(top<WorldScene>(), scene);
    }

    // A reconnect asks for the world again, and the strangers the server no longer names go.
    const double mbBefore = residentMb();
    control("POST", "disconnect");
    const Frames f = framesUntil([&] {
        return scene->gameSession().connection.state() == net::GameConnection::State::InWorld &&
               world().findCharacter("flood-0") == nullptr;
    });
    note("reconnect after a burst of characters", f, mbBefore, residentMb());
    ASSERT_TRUE(f.done);
    EXPECT_LE(f.mostResults, kMostResultsInAFrame);
    EXPECT_LT(world().characters.size(), 100u);
}

// A frame after a long one runs several fixed updates; together they handle one pump budget of a
// burst, not one each. The budget counts frames only, so that no machine's speed decides how many
// results a pump takes, and the burst is read whole before the long frame, so that all of it is
// there to be taken.
TEST_F(WorldSceneFloodTest, AFrameOfSeveralFixedUpdatesHandlesOnePumpBudget) {
    enter();
    if (IsSkipped() || HasFatalFailure()) return;
    constexpr int kResults = 4000;
    net::GameConnection& connection = scene->gameSession().connection;
    connection.setPumpBudget({0});
    const std::int64_t handledBefore = resultsHandled;
    const std::uint64_t readBefore = connection.socketIo().framesRead();
    burst("resultCreateCharacterInventoryItem",
          json::array({{{"inventory_item",
                         {{"id", "step-ore-{n}"}, {"item_id", "step-ore"}, {"quantity", 1},
                          {"item", {{"id", "step-ore"}, {"name", "Ore"}, {"type", "material"}}}}}}}),
          kResults);
    ASSERT_TRUE(stepUntil([&] { return connection.socketIo().framesRead() >= readBefore + kResults; }));
    ASSERT_EQ(resultsHandled, handledBefore);

    connection.setPumpBudget({net::GameConnection::kPumpFrames});
    const std::uint64_t ticksBefore = app->tickCount;
    step(*app, 200);
    EXPECT_EQ(app->tickCount - ticksBefore, 5u) << "a frame of 200 ms runs the most fixed updates a frame may";
    EXPECT_GT(resultsHandled, handledBefore);
    EXPECT_LE(resultsHandled - handledBefore, kMostResultsInAFrame);

    // The rest follows, one budget a frame.
    const Frames rest = framesUntil([&] { return resultsHandled - handledBefore >= kResults; });
    ASSERT_TRUE(rest.done);
    EXPECT_LE(rest.mostResults, kMostResultsInAFrame);
}

// Rounds of a mixed hostile stream, every id and name new in each round: strangers that come and
// go, results of made-up names, chat, pickups. Whatever the scene keeps by those ids and names
// must not grow round after round.
TEST_F(WorldSceneFloodTest, MixedHostileRoundsLeaveMemoryWhereTheFirstRoundLeftIt) {
    enter();
    if (IsSkipped() || HasFatalFailure()) return;
    // Half as many under the sanitizers, for the reason kBurst gives.
    constexpr int kPerRound = kBurst == 100000 ? 5000 : 2500;
    constexpr int kRounds = 4;
    double afterFirst = 0;
    std::int64_t mostResults = 0;
    for (int round = 0; round < kRounds; ++round) {
        const std::string r = std::to_string(round);
        burst("resultAddCharacter",
              {{"id", "drift-" + r + "-{n}"}, {"name", "Drifter {n}"}, {"type", "npc_monster"}, {"zone_id", "mistvale"},
               {"x", 4000}, {"y", 4000}, {"vital_hp", 10}, {"vital_hp_max", 10}},
              kPerRound, true);
        burst("resultMadeUp" + r + "x{n}", {{"value", "{n}"}}, kPerRound);
        burst("resultSendMessage", {{"channel", "world"}, {"name", "Bo {n}"}, {"message", "round " + r + " line {n}"}},
              kPerRound, true);
        burst("resultRemoveCharacter", {{"character_id", "drift-" + r + "-{n}"}}, kPerRound, true);
        // Results are handled in order: once this one is in, the whole round is.
        const std::string marker = "drift-end-" + r;
        burst("resultAddCharacter", {{"id", marker}, {"type", "npc_monster"}, {"x", 4000}, {"y", 4000}}, 1, true);
        const Frames f = framesUntil([&] { return world().findCharacter(marker) != nullptr; });
        ASSERT_TRUE(f.done) << "round " << round;
        EXPECT_GT(f.count, 10) << "round " << round;
        EXPECT_EQ(world().findCharacter("drift-" + r + "-0"), nullptr);
        mostResults = std::max(mostResults, f.mostResults);
        const double mb = residentMb();
        std::printf("[ drift ] round %d: resident %.0f MB, at most %lld results in a frame\n", round, mb,
                    static_cast<long long>(f.mostResults));
        if (round == 0) afterFirst = mb;
    }
    EXPECT_LE(mostResults, kMostResultsInAFrame);
    EXPECT_LT(world().characters.size(), 100u);
    EXPECT_GT(scene->gameSession().connection.unhandledOfOtherNames(), 0) << "made-up names past the bound are summed";
    // Three more rounds of new ids and names: what a round leaves behind would show here. They
    // added 1 to 6 MB in the plain build (303 to 310 MB), with 9 MB of headroom; the strangers
    // of a round kept by mistake would add about 10 MB a round.
    EXPECT_LT(residentMb() - afterFirst, 15.0);
}

}  // namespace
}  // namespace talmire::app
