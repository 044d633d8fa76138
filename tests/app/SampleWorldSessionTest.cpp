// What a new player does in the development server's scripted world, through the game session
// and its world model: the answers must be the ones the client reads, so that the world changes.
#include "app/session/GameSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>

#include "net/AccountClient.h"
#include "net/BeastHttpClient.h"
#include "net/LiveGameServer.h"
#include "net/WebSocketTransport.h"
#include "support/FakeClock.h"
#include "support/Patience.h"

namespace talmire::app {
namespace {

using net::testing::LiveGameServer;
using testsupport::waitUntil;

// The character the session plays, also the target of abilities cast on oneself.
constexpr const char* kOwnId = "c-1001";
// Indices in the skill table.
constexpr std::size_t kMining = 4, kSmelting = 7, kSmithing = 8;

// Each test gets its own live server, signs in, builds a GameSession on a fake clock and records
// every named result the session hands to its listeners.
class SampleWorldSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = LiveGameServer::start(false);
        ASSERT_TRUE(started) << started.error();
        live = std::move(*started);
        // The fake clock runs ahead of real time; the server's pings must not end the session.
        live->control("POST", "config", {{"pingInterval", 600000}, {"pingTimeout", 600000}});
        auto signedIn = live->signIn();
        ASSERT_TRUE(signedIn) << signedIn.error();
        session = *signedIn;
        game = std::make_unique<GameSession>(net::makeIxTransport(live->caFile()), clock, "ayla", kOwnId,
                                             net::AccountSession{session.cookie}, session);
        // A multimap keeps repeated results, so tests can count how many of a name arrived.
        game->listeners.push_back([this](std::string_view name, const json& payload) {
            seen.emplace(std::string(name), payload);
        });
        game->connect();
        // The tests that follow rely on what this waits for: the mining node zi-node-1 and at
        // least four crafting stations.
        ASSERT_TRUE(pumpUntil([&] {
            return game->connection.state() == net::GameConnection::State::InWorld && own() != nullptr &&
                   game->world.findZoneItem("zi-node-1") != nullptr && game->world.stations.stations().size() >= 4;
        }));
    }

    // Pumps the session (the clock moving so that throttled requests go out) until `done` holds.
    bool pumpUntil(const std::function<bool()>& done) {
        return waitUntil(done, [&] {
            // Each step moves the fake clock 20 ahead before updating, so throttled requests get
            // sent.
            clock.advance(20);
            game->update();
        });
    }

    const game::Character* own() const { return game->world.myCharacter(); }

    // Sums over every entry with that id, so stacks split across the bag count together; gives 0
    // when none is held.
    std::int64_t carried(const std::string& itemId) const {
        std::int64_t count = 0;
        for (const auto& entry : game->world.inventory.items())
            if (entry.item_id == itemId) count += entry.quantity;
        return count;
    }

    testsupport::FakeClock clock;
    std::unique_ptr<LiveGameServer> live;
    net::Session session;
    std::unique_ptr<GameSession> game;
    std::multimap<std::string, json> seen;  // every result the session handed on, by name
};

TEST_F(SampleWorldSessionTest, MiningTheVeinPutsOreIntoTheBagAndRaisesMining) {
    const std::int64_t before = carried("copper_ore");
    ASSERT_TRUE(game->requestHarvestMiningNode("zi-node-1"));
    // Exactly one more ore, not at least one.
    ASSERT_TRUE(pumpUntil([&] { return carried("copper_ore") == before + 1; })) << carried("copper_ore");
    ASSERT_TRUE(pumpUntil([&] { return own()->skills[kMining] == 10; }));
    // One hit for one harvest; a second hit would mean the request went out twice.
    ASSERT_EQ(seen.count("resultMineHit"), 1u);
    const json& hit = seen.find("resultMineHit")->second;
    EXPECT_EQ(hit.value("item_name", ""), "Copper Ore");
    EXPECT_EQ(hit.value("quantity", 0), 1);
    EXPECT_GT(hit.value("output_value", 0), 0);
}

TEST_F(SampleWorldSessionTest, MendingLightTargetsCharactersHasItsIconAndCostsMana) {
    // Null when the session's world has no ability with this id.
    const game::AbilityDef* mend = game->world.findAbility("mend");
    ASSERT_NE(mend, nullptr);
    EXPECT_TRUE(mend->is_target_character || mend->is_target_ground || mend->is_target_self);
    ASSERT_FALSE(mend->image_icon.empty());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(TALMIRE_SAMPLE_ART) / mend->image_icon)) << mend->image_icon;

    const double mana = own()->vital_mp;
    // Aimed at oneself: the own character's position and id.
    ASSERT_TRUE(game->requestUseAbility("mend", {own()->x, own()->y}, kOwnId));
    // Exact equality: the mana must fall by the ability's cost and by nothing else in between.
    ASSERT_TRUE(pumpUntil([&] { return own()->vital_mp == mana - mend->cost_vital_mp; }));
    ASSERT_EQ(seen.count("resultUseAbility"), 1u);
    // The result carries a "failed" key when the ability was refused.
    EXPECT_FALSE(seen.find("resultUseAbility")->second.contains("failed"));
}

TEST_F(SampleWorldSessionTest, EveryItemOfTheBagAndEquipmentHasAnIconOfItsOwn) {
    // Each icon path maps to the first item id seen with it.
    std::map<std::string, std::string> owner;  // icon -> item id
    auto check = [&](const game::ItemDef& item) {
        SCOPED_TRACE(item.id);
        ASSERT_FALSE(item.image_filepath.empty());
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(TALMIRE_SAMPLE_ART) / item.image_filepath));
        const auto [at, fresh] = owner.emplace(item.image_filepath, item.id);
        // One item seen twice may reuse its own icon; a different item with the same path fails.
        EXPECT_TRUE(fresh || at->second == item.id) << item.image_filepath << " is also " << at->second << "'s";
    };
    for (const auto& entry : game->world.inventory.items()) check(entry.item);
    // The sample character must have a main-hand weapon equipped.
    const auto* weapon = game->world.inventory.findEquipped("main_hand");
    ASSERT_NE(weapon, nullptr);
    check(weapon->item);
}

TEST_F(SampleWorldSessionTest, SmeltingAndForgingRaiseTheirSkills) {
    struct Case {
        game::StationKind kind;
        const char* station;
        const char* recipe;
        std::size_t skill;
    } cases[] = {
        {game::StationKind::Smelting, "st-furnace-1", "copper_bar", kSmelting},
        {game::StationKind::Smithing, "st-anvil-1", "copper_nails", kSmithing},
    };
    // Both crafts run in turn on the same session and character.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipe);
        ASSERT_TRUE(game->requestStartCraft(c.kind, c.station, c.recipe, 1));
        // EXPECT rather than ASSERT, so a failed smelt still lets the smithing case run.
        EXPECT_TRUE(pumpUntil([&] { return own()->skills[c.skill] == 10; })) << own()->skills[c.skill];
    }
}

TEST_F(SampleWorldSessionTest, TheQuestTurnedInEntersTheCollection) {
    ASSERT_TRUE(game->requestAcceptQuest("q-wolves", "npc-sage-1"));
    // The grey wolf falls to three strikes; the old wolf's corpse holds the two pelts.
    for (int hit = 0; hit < 3; ++hit) {
        ASSERT_TRUE(game->requestUseAbility("strike", {560, 320}, "npc-wolf-1"));
        // Waiting for each strike's result keeps the count at hit + 1 and the strikes in order.
        ASSERT_TRUE(pumpUntil([&] { return seen.count("resultUseAbility") == static_cast<std::size_t>(hit + 1); }));
    }
    // The loot comes from the second wolf's corpse, not from the one just struck.
    ASSERT_TRUE(game->requestLootCorpseItem("npc-wolf-2", "loot-1"));
    ASSERT_TRUE(pumpUntil([&] { return carried("wolf_pelt") == 2; }));
    ASSERT_TRUE(game->requestTurnInQuest("q-wolves", "npc-sage-1"));
    auto collected = [&] {
        for (const auto& entry : game->world.collection)
            if (entry.entry_type == "quest" && entry.entry_id == "q-wolves") return entry.entry_name == "Wolves at the Gate";
        return false;
    };
    ASSERT_TRUE(pumpUntil(collected));
    // The journal asked for afterwards still holds it.
    ASSERT_TRUE(game->requestCollectionJournal());
    // The journal's result arriving means the session has applied it, so the check after it sees
    // the refreshed collection.
    ASSERT_TRUE(pumpUntil([&] { return seen.count("resultCollectionJournal") == 1; }));
    EXPECT_TRUE(collected());
}

TEST_F(SampleWorldSessionTest, PlayingUpdatesTheCharactersLastPlayedTime) {
    // A configuration pointing both of its URLs at the live server.
    const core::Config config{"custom", live->baseUrl(), live->baseUrl()};
    net::AccountClient account(net::makeHttpClient(live->caFile()), config, session.cookie, nullptr);
    const net::ApiReply reply = account.listCharacters();
    ASSERT_TRUE(reply.ok) << reply.error;
    std::string lastPlayed;
    // If no character matches, lastPlayed stays empty, which sorts before any date and so fails
    // the check below.
    for (const auto& character : reply.body["characters"])
        if (character.value("id", "") == kOwnId) lastPlayed = character.value("last_played_at", "");
    // A time of this run (from a day ago on, for clocks across midnight), never the sample data's.
    const std::time_t dayAgo = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() - std::chrono::hours(24));
    std::tm utc{};
    gmtime_r(&dayAgo, &utc);
    char date[16];
    // A year-month-day string sorts in time order, so any timestamp that starts with a date from
    // yesterday on compares as greater or equal.
    std::strftime(date, sizeof date, "%Y-%m-%d", &utc);
    EXPECT_GE(lastPlayed, std::string(date)) << lastPlayed;
}

TEST_F(SampleWorldSessionTest, InvitingBrynBringsBrynAloneWhoStandsInTheZone) {
    ASSERT_TRUE(game->requestPartyInvite("Bryn"));
    ASSERT_TRUE(pumpUntil([&] { return game->world.party.has_value(); }));
    std::set<std::string> members;
    for (const auto& member : game->world.party->members) members.insert(member.id);
    // Exactly these two: the inviter and Bryn, with no one else.
    EXPECT_EQ(members, (std::set<std::string>{kOwnId, "c-bryn"}));
    // His record says he is in this zone, so he is among its characters.
    EXPECT_TRUE(pumpUntil([&] { return game->world.findCharacter("c-bryn") != nullptr; }));
}

TEST_F(SampleWorldSessionTest, ACreatedGuildsTagIsOnTheOwnCharacter) {
    ASSERT_TRUE(game->requestCreateGuild("Lantern Keepers", "LNT"));
    // The own character's guild_tag must show the new tag once the session has taken in the
    // guild's creation.
    EXPECT_TRUE(pumpUntil([&] { return own()->guild_tag == "LNT"; })) << own()->guild_tag;
}

}  // namespace
}  // namespace talmire::app
