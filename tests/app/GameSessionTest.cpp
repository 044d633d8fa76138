// The game session over the real transport against the development server's scripted world.
#include "app/session/GameSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <utility>

#include "core/Files.h"
#include "net/LiveGameServer.h"
#include "net/WebSocketTransport.h"
#include "support/FakeClock.h"
#include "support/Patience.h"
#include "support/TempDir.h"

namespace talmire::app {
namespace {

using net::GameConnection;
using State = GameConnection::State;
using net::testing::LiveGameServer;

// One listener call: the result name and a copy of its payload.
struct Seen {
    std::string name;
    json payload;
};

// Each test gets a freshly started server that a user has signed in to, a temporary folder, and a
// session built for user ayla with character c-1001.
class GameSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = LiveGameServer::start(false);
        ASSERT_TRUE(started) << started.error();
        // The started server is moved into the fixture.
        live = std::move(*started);
        // The fake clock runs far ahead of the server's pings; keep them out of the way.
        live->control("POST", "config", {{"pingInterval", 600000}, {"pingTimeout", 600000}});
        // Signing in yields the session cookie the game session connects with.
        auto signedIn = live->signIn();
        ASSERT_TRUE(signedIn) << signedIn.error();
        auto temp = testsupport::TempDir::create();
        ASSERT_TRUE(temp) << temp.error();
        // Kept in the fixture so the folder lasts for the whole test.
        folder.emplace(std::move(*temp));
        game = makeSession(*signedIn);
    }

    // The session is destroyed at teardown, while the server and clock it uses still exist.
    void TearDown() override { game.reset(); }

    std::unique_ptr<GameSession> makeSession(const net::Session& session) {
        // The transport trusts the live server's CA file. The session reads the fake clock, so
        // pings and throttles follow clock.advance.
        auto made = std::make_unique<GameSession>(net::makeIxTransport(live->caFile()), clock, "ayla", "c-1001",
                                                  net::AccountSession{session.cookie}, session);
        // Captures the raw pointer, because `made` is moved out on return; the pointer stays valid
        // as long as the session lives.
        made->listeners.push_back([this, raw = made.get()](std::string_view name, const json& payload) {
            seen.push_back({std::string(name), payload});
            if (name == "resultZoneChange") {
                // Records the World's zone change count at the moment the listener runs. Equal to
                // the count before the emit, it shows the listener ran before the World applied
                // the change.
                zoneChangesSeenByWorld.push_back(raw->world.zoneChangeCount);
            }
            // False when the World did not yet hold the added npc as the listener saw the add.
            if (name == "resultAddCharacter") addedWasKnown = raw->world.findCharacter("npc-deer-1") != nullptr;
        });
        return made;
    }

    // Pumps the session, moving the fake clock by `stepMs` per frame, until `done` holds.
    bool pumpUntil(const std::function<bool()>& done, std::int64_t stepMs = 20) {
        // Each attempt first moves the clock, then runs one frame. The result tells whether `done`
        // held before waitUntil gave up.
        return testsupport::waitUntil(done, [&] {
            clock.advance(stepMs);
            game->update();
        });
    }

    // Frames for a while without moving the clock: what is due goes out, nothing new falls due.
    void settle() {
        // Runs frames for 150 ms of real time with the fake clock still, so queued sends leave and
        // late answers are handled.
        testsupport::watchFor(std::chrono::milliseconds(150), [&] { game->update(); });
    }

    void enterWorld() {
        // Starts the connection, then pumps with the clock moving until InWorld.
        game->connect();
        ASSERT_TRUE(pumpUntil([&] { return game->connection.state() == State::InWorld; }))
            << "state " << std::to_underlying(game->connection.state());
    }

    // Every [name, ...args] the server received, over all connections, in order.
    json received() {
        // Concatenates every client's received list, so requests from earlier connections are
        // counted too.
        json all = json::array();
        for (const auto& client : live->control("GET", "clients"))
            for (const auto& entry : client["received"]) all.push_back(entry);
        return all;
    }

    // The first argument of every `name` the server received.
    std::vector<json> receivedArgs(const std::string& name) {
        std::vector<json> args;
        // An event sent without an argument yields a null entry.
        for (const auto& entry : received())
            if (entry[0] == name) args.push_back(entry.size() > 1 ? entry[1] : json());
        return args;
    }

    // Pumps until the server holds `count` of `name`; the clock moves so that throttled
    // requests go out.
    bool serverHas(const std::string& name, std::size_t count) {
        // Uses the default 20 ms step, so requests held back by a throttle come due.
        return pumpUntil([&] { return receivedArgs(name).size() >= count; });
    }

    void emit(const std::string& name, const json& payload, bool asText) {
        // asText makes the server send the payload as JSON text instead of a JSON value.
        live->control("POST", "emit", {{"name", name}, {"payload", payload}, {"asText", asText}});
    }

    // Declared first, so the session, which is given this clock, never outlives it.
    testsupport::FakeClock clock;
    std::unique_ptr<LiveGameServer> live;
    std::optional<testsupport::TempDir> folder;
    std::unique_ptr<GameSession> game;
    std::vector<Seen> seen;
    std::vector<std::int32_t> zoneChangesSeenByWorld;
    // Starts true, so a check for false passes only if the listener actually ran on an add.
    bool addedWasKnown = true;
};

// Entering the world asks for playlists with the held version, then for faction standing. New
// playlists are written to the cache once, creating its folder. A later session loads the cache,
// asks with its version and rewrites nothing.
TEST_F(GameSessionTest, BootstrapsEntersTheWorldAndAsksForPlaylistsThenFactions) {
    const auto cache = folder->path() / "cache" / "sound_playlists.json";
    game->setPlaylistsPath(cache);
    // The cache folder does not exist yet.
    EXPECT_FALSE(std::filesystem::exists(cache));
    enterWorld();

    EXPECT_EQ(game->world.myCharacterId, "c-1001");
    ASSERT_NE(game->world.myCharacter(), nullptr);
    EXPECT_NE(game->world.findCharacter("npc-wolf-1"), nullptr);
    EXPECT_EQ(game->world.currentZoneId, "mistvale");
    // Every scripted world-state result must have been read without a malformed count.
    EXPECT_EQ(game->world.malformedCount, 0) << "a scripted fixture does not read";
    ASSERT_TRUE(serverHas("requestFactionStanding", 1));

    // Right after the bootstrap: the playlists with the version held (none yet), then factions.
    std::vector<std::string> order;
    // World-state requests belong to the bootstrap and are skipped, leaving the requests that
    // follow entry.
    for (const auto& entry : received())
        if (entry[0] != "requestWorldState") order.push_back(entry[0]);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "requestSoundPlaylists");
    EXPECT_EQ(order[1], "requestFactionStanding");
    // The argument is JSON text with version null, because no playlists were held yet.
    EXPECT_EQ(receivedArgs("requestSoundPlaylists"), std::vector<json>{json(R"({"version":null})")});
    // The standing request goes out with no argument.
    EXPECT_EQ(receivedArgs("requestFactionStanding"), std::vector<json>{json(nullptr)});

    // The answers land in the World; the new playlists are saved once.
    ASSERT_TRUE(pumpUntil([&] { return game->world.factionStandingCount > 0 && std::filesystem::exists(cache); }));
    EXPECT_EQ(game->world.soundPlaylists.version, "playlists-1");
    const auto savedBytes = core::readFileBytes(cache);
    ASSERT_TRUE(savedBytes);
    EXPECT_NE(savedBytes->find("playlists-1"), std::string::npos);

    // The next session starts from the cache, asks with its version and writes nothing again.
    const auto savedTime = std::filesystem::last_write_time(cache);
    game.reset();
    // Clears the server's state and its record of received events. Ping config is then applied
    // again.
    live->control("POST", "reset");
    live->control("POST", "config", {{"pingInterval", 600000}, {"pingTimeout", 600000}});
    auto signedIn = live->signIn();
    ASSERT_TRUE(signedIn) << signedIn.error();
    game = makeSession(*signedIn);
    game->setPlaylistsPath(cache);
    // The version comes from the cache as soon as the path is set, before any connection.
    EXPECT_EQ(game->world.soundPlaylists.version, "playlists-1");
    enterWorld();
    ASSERT_TRUE(serverHas("requestSoundPlaylists", 1));
    EXPECT_EQ(receivedArgs("requestSoundPlaylists"), std::vector<json>{json(R"({"version":"playlists-1"})")});
    ASSERT_TRUE(serverHas("requestFactionStanding", 1));
    settle();
    // The server's answer for a held version causes no write.
    EXPECT_EQ(std::filesystem::last_write_time(cache), savedTime);
    // The cached playlists are usable in the second session.
    EXPECT_EQ(game->world.soundPlaylists.playlists.count("ambient_day"), 1u);
}

// Each zone change, sent as text and as a value, reaches the listeners before the World applies
// it. It clears the war zone and asks for it exactly once with "WarZone". The answer brings a
// newer war zone back and is handled.
TEST_F(GameSessionTest, ZoneChangeAsksForTheWarZoneOnceAfterListenersAndWorld) {
    enterWorld();
    settle();
    // World-state requests made before the zone changes are counted so only the new ones are
    // checked.
    const auto before = receivedArgs("requestWorldState").size();

    for (const bool asText : {true, false}) {
        const std::int32_t count = game->world.zoneChangeCount;
        const std::int32_t warZones = game->world.warZoneVersion;
        emit("resultZoneChange", {{"zone_id", "mistvale"}, {"x", 5}, {"y", 6}}, asText);
        ASSERT_TRUE(pumpUntil([&] { return game->world.zoneChangeCount == count + 1; })) << asText;
        ASSERT_FALSE(zoneChangesSeenByWorld.empty());
        // The listener saw the count as it was before the change.
        EXPECT_EQ(zoneChangesSeenByWorld.back(), count) << "the listener runs before the World applies";
        // The change clears the war zone; the server's answer to the request brings it back.
        EXPECT_TRUE(pumpUntil([&] { return game->world.warZone.has_value() && game->world.warZoneVersion > warZones; }))
            << asText;
    }
    // The war zone answers were handled, not counted as unknown.
    EXPECT_EQ(game->connection.unhandledCount("resultWorldState_WarZone"), 0);
    // Exactly two more requests after settling: one per zone change, none repeated.
    ASSERT_TRUE(serverHas("requestWorldState", before + 2)) << received().dump();
    settle();
    auto asked = receivedArgs("requestWorldState");
    ASSERT_EQ(asked.size(), before + 2);
    EXPECT_EQ(asked[before], json("WarZone"));
    EXPECT_EQ(asked[before + 1], json("WarZone"));
}

// A payload text nested 70,000 deep is dropped as malformed, and the session reads on.
TEST_F(GameSessionTest, DeeplyNestedPayloadsAreDroppedAndTheSessionGoesOn) {
    enterWorld();
    settle();
    const auto malformed = game->world.malformedCount;
    // Valid brackets 70,000 deep.
    const std::string deep = std::string(70000, '[') + std::string(70000, ']');
    emit("resultCreateCharacterInventoryItem", json(deep), false);  // a string payload: JSON text
    // Exactly one malformed count, for the deep payload.
    ASSERT_TRUE(pumpUntil([&] { return game->world.malformedCount == malformed + 1; }));
    // A normal result after it still applies, so reading went on.
    emit("resultAddCharacter", {{"id", "npc-deer-1"}, {"type", "npc_monster"}, {"x", 10}, {"y", 20}}, false);
    ASSERT_TRUE(pumpUntil([&] { return game->world.findCharacter("npc-deer-1") != nullptr; }));
    EXPECT_EQ(game->connection.state(), State::InWorld);
    EXPECT_EQ(game->world.malformedCount, malformed + 1);
}

// An unknown result name never reaches listeners and is counted as unhandled. A UI result reaches
// only the listeners. A model result reaches listeners before the World applies it. JSON text
// arrives parsed in both cases.
TEST_F(GameSessionTest, RoutesModelEventsFirstToListenersAndUiEventsOnlyToThem) {
    enterWorld();
    seen.clear();
    const auto malformed = game->world.malformedCount;
    // The unknown name is the first of the three emitted.
    emit("resultNotAnEvent", {{"x", 1}}, false);
    emit("resultWorldChat", {{"message", "hello"}}, true);
    emit("resultAddCharacter", {{"id", "npc-deer-1"}, {"type", "npc_monster"}, {"x", 10}, {"y", 20}}, true);
    ASSERT_TRUE(pumpUntil([&] { return game->world.findCharacter("npc-deer-1") != nullptr; }));
    // The listener saw the add before the World held the deer.
    EXPECT_FALSE(addedWasKnown);
    // Late answers to the entry requests may arrive meanwhile; look at the emitted three only.
    std::vector<Seen> emitted;
    for (const auto& s : seen)
        if (s.name == "resultNotAnEvent" || s.name == "resultWorldChat" || s.name == "resultAddCharacter")
            emitted.push_back(s);
    // Two, not three: the unknown name was not passed on.
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_EQ(emitted[0].name, "resultWorldChat");
    EXPECT_EQ(emitted[0].payload, json({{"message", "hello"}})) << "JSON text of an object arrives parsed, here too";
    EXPECT_EQ(emitted[1].name, "resultAddCharacter");
    EXPECT_EQ(emitted[1].payload["id"], "npc-deer-1") << "a model event's JSON text arrives parsed, once for all";
    EXPECT_EQ(game->world.malformedCount, malformed);
    // The unknown name counts as unhandled, not as malformed.
    EXPECT_EQ(game->connection.unhandledCount("resultNotAnEvent"), 1);
}

// With the server never answering, faction standing is sent at 0 s, 5 s and 10 s, then not again.
// A new connection starts the cycle over.
TEST_F(GameSessionTest, FactionStandingIsAskedThreeTimesFiveSecondsApartThenLeftAlone) {
    // The server stays silent to this request, so no answer stops the retries.
    live->control("POST", "config", {{"silent", {"requestFactionStanding"}}});
    enterWorld();
    const auto sent = [&] { return game->connection.sentCount("requestFactionStanding"); };
    // Advances the clock, then runs two frames: the first queues a due request, the second sends
    // it.
    const auto frame = [&](std::int64_t ms) {
        clock.advance(ms);
        game->update();
        game->update();  // releases what the first frame queued
    };
    frame(0);
    EXPECT_EQ(sent(), 1);
    // At 4,990 ms the retry is not yet due; 10 ms more reaches 5,000 ms and sends the second.
    frame(4990);
    EXPECT_EQ(sent(), 1);
    frame(10);
    EXPECT_EQ(sent(), 2);
    // 4,999 ms after the second it is still not due; 1 ms more sends the third.
    frame(4999);
    EXPECT_EQ(sent(), 2);
    frame(1);
    EXPECT_EQ(sent(), 3);
    // Another 60 seconds pass without a fourth send.
    for (int i = 0; i < 12; ++i) frame(5000);
    EXPECT_EQ(sent(), 3);
    ASSERT_TRUE(serverHas("requestFactionStanding", 3));
    settle();
    // All three arrived at the server with no argument.
    EXPECT_EQ(receivedArgs("requestFactionStanding"), std::vector<json>(3, json(nullptr)));

    // A new connection starts the cycle again.
    live->control("POST", "disconnect");
    ASSERT_TRUE(pumpUntil([&] { return game->connection.closeCount() > 0; }));
    ASSERT_TRUE(pumpUntil([&] { return game->connection.state() == State::InWorld; }));
    // The new connection sends the first request at once and the next after 5,000 ms.
    frame(0);
    EXPECT_EQ(sent(), 4);
    frame(5000);
    EXPECT_EQ(sent(), 5);
}

// Once the standing was answered, 30 seconds of frames send no second request.
TEST_F(GameSessionTest, AnsweredFactionStandingIsNotAskedAgain) {
    enterWorld();
    ASSERT_TRUE(pumpUntil([&] { return game->world.factionStandingCount > 0; }));
    for (int i = 0; i < 6; ++i) {
        clock.advance(5000);
        game->update();
        game->update();
    }
    EXPECT_EQ(game->connection.sentCount("requestFactionStanding"), 1);
}

// On reconnection, guild, party and cooldown state is cleared and four versions each rise by one.
// Knowledge stays until the new world state comes. The entry repeats its playlist and faction
// requests.
TEST_F(GameSessionTest, ReconnectionResetsGuildPartyCooldownsAndFactionRequests) {
    enterWorld();
    // The standing's answer comes after every answer to the bootstrap on the same socket: once it
    // is handled, no world state of this connection (the knowledge above all) is left to apply.
    ASSERT_TRUE(pumpUntil([&] { return game->world.factionStandingCount > 0; }));
    auto& world = game->world;
    // Each of these is set to a non-empty value so the reset can be seen.
    world.guild = game::GuildInfo{};
    world.guildInvite = game::GuildInvite{};
    world.party = game::Party{};
    world.partyInvite = game::PartyInvite{};
    world.partyErrors = {"full"};
    world.partyDisbandCount = 2;
    world.cooldownEnds["strike"] = clock.now() + 60000;
    world.pendingCooldown = game::PendingCooldown{"strike", clock.now() + 500};
    world.knowledge = {"kept"};
    // Versions are saved to check that each rises by exactly one.
    const auto guildInfoVersion = world.guildInfoVersion;
    const auto guildVersion = world.guildVersion;
    const auto partyVersion = world.partyVersion;
    const auto partyEpoch = world.partyEpoch;

    // Looked at as the new connection is made: on a slow machine the same pump may go on to
    // handle the world state the server has sent by then.
    bool connected = false;
    // Wraps the existing handler: the original runs first, and the checks run right after it. A
    // later pump that applies the new world state therefore cannot mask the reset.
    game->connection.onConnected = [&, reset = game->connection.onConnected] {
        reset();
        connected = true;
        EXPECT_FALSE(world.guild);
        EXPECT_FALSE(world.guildInvite);
        EXPECT_FALSE(world.party);
        EXPECT_FALSE(world.partyInvite);
        EXPECT_TRUE(world.partyErrors.empty());
        EXPECT_EQ(world.partyDisbandCount, 0);
        EXPECT_TRUE(world.cooldownEnds.empty());
        EXPECT_FALSE(world.pendingCooldown);
        EXPECT_EQ(world.guildInfoVersion, guildInfoVersion + 1);
        EXPECT_EQ(world.guildVersion, guildVersion + 1);
        EXPECT_EQ(world.partyVersion, partyVersion + 1);
        EXPECT_EQ(world.partyEpoch, partyEpoch + 1);
        // Knowledge keeps its old value until the new world state replaces it.
        EXPECT_EQ(world.knowledge, std::vector<std::string>{"kept"}) << "the rest waits for the world state";
    };
    live->control("POST", "disconnect");
    ASSERT_TRUE(pumpUntil([&] { return game->connection.closeCount() > 0; }));
    ASSERT_TRUE(pumpUntil([&] { return connected; }));

    // The entry into the world repeats its requests.
    ASSERT_TRUE(pumpUntil([&] { return game->connection.state() == State::InWorld; }));
    // Two of each, summed over both connections.
    ASSERT_TRUE(serverHas("requestSoundPlaylists", 2)) << received().dump();
    ASSERT_TRUE(serverHas("requestFactionStanding", 2));
}

// After disconnect the session is Idle and refuses requests. reconnect takes the new cookie for
// both the game session and the account, keeps user and character, and enters the world again.
TEST_F(GameSessionTest, ReconnectUsesTheNewSessionAndKeepsUserAndCharacter) {
    enterWorld();
    game->disconnect();
    EXPECT_EQ(game->connection.state(), State::Idle);
    EXPECT_FALSE(game->requestQuestLog()) << "nothing is sent after disconnect";
    auto again = live->signIn();
    ASSERT_TRUE(again) << again.error();
    // The new sign-in's cookie replaces the old one.
    game->reconnect(net::AccountSession{again->cookie}, *again);
    EXPECT_EQ(game->session.cookie, again->cookie);
    EXPECT_EQ(game->account.cookie, again->cookie);
    EXPECT_EQ(game->userName, "ayla");
    EXPECT_EQ(game->characterId, "c-1001");
    ASSERT_TRUE(pumpUntil([&] { return game->connection.state() == State::InWorld; }));
}

// Each request method returns true and sends its name with exactly the expected payload. Where a
// payload is JSON text, the comparison is of the whole string, key order and number formatting
// included. Before connecting, and for unsupported stations or crafts, the methods return false.
TEST_F(GameSessionTest, EveryRequestReachesTheServerWithItsExactPayload) {
    EXPECT_FALSE(game->requestPartyLeave()) << "not connected yet";
    EXPECT_FALSE(game->requestWorldChat("early"));
    enterWorld();
    settle();
    // Clears the server's record, so only requests from the cases below are received.
    live->control("POST", "reset");

    using game::StationKind;
    struct Case {
        std::function<bool(GameSession&)> call;
        std::string name;
        json payload;
    };
    const std::string me = "c-1001";
    // Cases include: an empty motd goes out as a single space; the ability bar skips empty entries
    // and numbers slots from 1 by position, so a1, a3 and a5 take slots 1, 3 and 5; an empty
    // recipient becomes null.
    const std::vector<Case> cases = {
        {[](auto& s) { return s.requestPartyAcceptInvite(); }, "requestPartyAcceptInvite", nullptr},
        {[](auto& s) { return s.requestPartyDeclineInvite(); }, "requestPartyDeclineInvite", nullptr},
        {[](auto& s) { return s.requestPartyDisband(); }, "requestPartyDisband", nullptr},
        {[](auto& s) { return s.requestPartyLeave(); }, "requestPartyLeave", nullptr},
        {[](auto& s) { return s.requestCollectMarketEarnings(); }, "requestCollectMarketEarnings", nullptr},
        {[](auto& s) { return s.requestGetMyMarketListings(); }, "requestGetMyMarketListings", nullptr},
        {[](auto& s) { return s.requestDisbandGuild(); }, "requestDisbandGuild", nullptr},
        {[](auto& s) { return s.requestLeaveGuild(); }, "requestLeaveGuild", nullptr},
        {[](auto& s) { return s.requestGuildRoster(); }, "requestGuildRoster", nullptr},
        {[](auto& s) { return s.requestDismount(); }, "requestDismount", nullptr},
        {[](auto& s) { return s.requestCollectionJournal(); }, "requestCollectionJournal", nullptr},
        {[](auto& s) { return s.requestQuestLog(); }, "requestQuestLog", nullptr},
        {[](auto& s) { return s.requestFactionStanding(); }, "requestFactionStanding", nullptr},
        {[](auto& s) { return s.requestSendMessage("hi there"); }, "requestSendMessage", "hi there"},
        {[](auto& s) { return s.requestWorldChat("Grüße {\"x\"}"); }, "requestWorldChat", "Grüße {\"x\"}"},
        {[](auto& s) { return s.requestGuildChat("g"); }, "requestGuildChat", "g"},
        {[](auto& s) { return s.requestPartyChat("p"); }, "requestPartyChat", "p"},
        {[](auto& s) { return s.requestGuildSetMotd(""); }, "requestGuildSetMotd", " "},
        {[](auto& s) { return s.requestGuildSetMotd("Hi"); }, "requestGuildSetMotd", "Hi"},
        {[](auto& s) { return s.requestStopMovement(); }, "requestStopMovement", "[{}]"},
        {[](auto& s) { return s.requestWhisper("Bo", "psst"); }, "requestWhisper",
         json{{"message", "psst"}, {"target", "Bo"}}},
        {[](auto& s) { return s.requestAcceptQuest("q1", "n1"); }, "requestAcceptQuest",
         R"({"npc_id":"n1","quest_id":"q1"})"},
        {[](auto& s) { return s.requestTurnInQuest("q2", "n2"); }, "requestTurnInQuest",
         R"({"npc_id":"n2","quest_id":"q2"})"},
        {[](auto& s) { return s.requestInteractQuestNPC("n3"); }, "requestInteractQuestNPC", R"({"npc_id":"n3"})"},
        {[](auto& s) { return s.requestCharacterBuyMerchantInventoryItem("m1", "i1", 4); },
         "requestCharacterBuyMerchantInventoryItem",
         R"([{"character_id":"c-1001","inventory_item_id":"i1","quantity":4,"target_id":"m1"}])"},
        {[](auto& s) { return s.requestCharacterSellMerchantInventoryItem("m1", "i2", 1); },
         "requestCharacterSellMerchantInventoryItem",
         R"([{"character_id":"c-1001","inventory_item_id":"i2","quantity":1,"target_id":"m1"}])"},
        {[](auto& s) { return s.requestBuyMarketItem("l1", 3); }, "requestBuyMarketItem",
         R"({"buy_quantity":3,"listing_id":"l1"})"},
        {[](auto& s) { return s.requestCancelMarketListing("l2"); }, "requestCancelMarketListing",
         R"({"listing_id":"l2"})"},
        {[](auto& s) { return s.requestListMarketItem("ore", 10, 25); }, "requestListMarketItem",
         R"({"item_id":"ore","price_per_unit":25,"quantity":10})"},
        {[](auto& s) { return s.requestGetMarketListings("sword", 2); }, "requestGetMarketListings",
         R"({"page":2,"per_page":20,"search":"sword"})"},
        {[](auto& s) { return s.requestCollectBrew("st1"); }, "requestCollectBrew", R"({"station_id":"st1"})"},
        {[](auto& s) { return s.requestStartBrew("st1", "r1"); }, "requestStartBrew",
         R"({"recipe_id":"r1","station_id":"st1"})"},
        {[](auto& s) { return s.requestHarvestCrop("p1"); }, "requestHarvestCrop", R"({"plot_id":"p1"})"},
        {[](auto& s) { return s.requestPlantSeed("p1", "seed"); }, "requestPlantSeed",
         R"({"plot_id":"p1","seed_item_id":"seed"})"},
        {[](auto& s) { return s.requestCreateGuild("Oak Hall", "OAK"); }, "requestCreateGuild",
         R"({"name":"Oak Hall","tag":"OAK"})"},
        {[](auto& s) { return s.requestGuildInvite("Bo"); }, "requestGuildInvite", R"({"target_name":"Bo"})"},
        {[](auto& s) { return s.requestGuildInviteRespond("inv1", true); }, "requestGuildInviteRespond",
         R"({"accept":true,"invite_id":"inv1"})"},
        {[](auto& s) { return s.requestGuildDemote("c2"); }, "requestGuildDemote", R"({"character_id":"c2"})"},
        {[](auto& s) { return s.requestGuildKick("c3"); }, "requestGuildKick", R"({"character_id":"c3"})"},
        {[](auto& s) { return s.requestGuildPromote("c4"); }, "requestGuildPromote", R"({"character_id":"c4"})"},
        {[](auto& s) { return s.requestGuildTransferLeader("c5"); }, "requestGuildTransferLeader",
         R"({"character_id":"c5"})"},
        {[](auto& s) { return s.requestPartyInvite("Bo"); }, "requestPartyInvite", R"({"target_name":"Bo"})"},
        {[](auto& s) { return s.requestPartyKick("c6"); }, "requestPartyKick", R"({"target_id":"c6"})"},
        {[](auto& s) { return s.requestPartyTransferLeader("c7"); }, "requestPartyTransferLeader",
         R"({"target_id":"c7"})"},
        {[](auto& s) { return s.requestCharacterInventoryItemDrop("i3"); }, "requestCharacterInventoryItemDrop",
         R"({"inventory_item_id":"i3","quantity":1})"},
        {[](auto& s) { return s.requestEquipItem("i4", false); }, "requestEquipItem",
         R"({"force":false,"inventory_item_id":"i4"})"},
        {[](auto& s) { return s.requestUnequipItem("main_hand"); }, "requestUnequipItem",
         R"({"slot_name":"main_hand"})"},
        {[](auto& s) { return s.requestMoveInventoryItem("i5", 7); }, "requestMoveInventoryItem",
         R"({"inventory_item_id":"i5","to_slot":7})"},
        {[](auto& s) { return s.requestStudyItem("i6"); }, "requestStudyItem", R"({"inventory_item_id":"i6"})"},
        {[](auto& s) { return s.requestSummonMount("i7"); }, "requestSummonMount", R"({"inventory_item_id":"i7"})"},
        {[](auto& s) { return s.requestUseConsumable("i8"); }, "requestUseConsumable",
         R"({"inventory_item_id":"i8"})"},
        {[](auto& s) { return s.requestHarvestForageItem("z1"); }, "requestHarvestForageItem",
         R"({"zone_item_id":"z1"})"},
        {[](auto& s) { return s.requestHarvestMiningNode("z2"); }, "requestHarvestMiningNode",
         R"({"zone_item_id":"z2"})"},
        {[](auto& s) { return s.requestCharacterPickupZoneItem("z3"); }, "requestCharacterPickupZoneItem",
         R"([{"zone_item_id":"z3"}])"},
        {[](auto& s) { return s.requestLootCorpse("k1"); }, "requestLootCorpse", R"({"corpse_id":"k1"})"},
        {[](auto& s) { return s.requestLootCorpseItem("k1", "i9"); }, "requestLootCorpseItem",
         R"({"corpse_id":"k1","inventory_item_id":"i9"})"},
        {[](auto& s) { return s.requestMount("h1"); }, "requestMount", R"({"horse_id":"h1"})"},
        {[](auto& s) { return s.requestSetHideHelm(true); }, "requestSetHideHelm", R"({"hide":true})"},
        {[](auto& s) { return s.requestSprint(false); }, "requestSprint", R"({"on":false})"},
        {[](auto& s) { return s.requestRespawn(); }, "requestRespawn", R"([{"character_id":"c-1001"}])"},
        {[](auto& s) { return s.requestSaveAbilityBar({"a1", "", "a3", "", "a5"}); }, "requestSaveAbilityBar",
         R"({"ability_slots":[{"ability_id":"a1","slot":1},{"ability_id":"a3","slot":3},{"ability_id":"a5","slot":5}]})"},
        {[](auto& s) { return s.requestSaveAbilityBar({}); }, "requestSaveAbilityBar", R"({"ability_slots":[]})"},
        {[](auto& s) { return s.requestUseAbility("strike", {7.0, 8.5}, ""); }, "requestUseAbility",
         R"({"ability":"strike","recipient_character_id":null,"x":7.0,"y":8.5})"},
        {[](auto& s) { return s.requestUseAbility("heal", {1.0, 2.0}, "c9"); }, "requestUseAbility",
         R"({"ability":"heal","recipient_character_id":"c9","x":1.0,"y":2.0})"},
        {[](auto& s) { return s.requestCharacterWalkTo({{12.5, 3.0}, 150.0, "click_movement"}); },
         "requestCharacterWalkTo",
         R"([{"character_id":"c-1001","notes":"click_movement","speed":150.0,"x":12.5,"y":3.0}])"},
        {[](auto& s) { return s.requestPickUpStation(StationKind::Smithing, "s1"); }, "requestPickUpAnvil",
         R"({"station_id":"s1"})"},
        {[](auto& s) { return s.requestPickUpStation(StationKind::FarmPlot, "p2"); }, "requestPickUpPlot",
         R"({"plot_id":"p2"})"},
        {[](auto& s) { return s.requestPlaceStation("cooking_station"); }, "requestPlaceCookingFire", "{}"},
        {[](auto& s) { return s.requestPlaceStation("garden_plot"); }, "requestPlaceFarmPlot", "{}"},
        {[](auto& s) { return s.requestStartCraft(StationKind::Smelting, "f1", "bar", 2); }, "requestStartSmelt",
         R"({"quantity":2,"recipe_id":"bar","station_id":"f1"})"},
    };
    // Every call is accepted before any result is checked.
    for (const auto& c : cases) EXPECT_TRUE(c.call(*game)) << c.name;
    // An unknown station and crafts at alchemy and farm plot stations are refused.
    EXPECT_FALSE(game->requestPlaceStation("chest"));
    EXPECT_FALSE(game->requestStartCraft(StationKind::Alchemy, "a1", "r", 1));
    EXPECT_FALSE(game->requestStartCraft(StationKind::FarmPlot, "a1", "r", 1));

    // Unanswered faction requests may be repeated while the clock runs; only the first counts.
    const auto requestsMade = [&] {
        json made = json::array();
        int factionRequests = 0;
        for (const auto& entry : received())
            if (entry[0] != "requestFactionStanding" || ++factionRequests == 1) made.push_back(entry);
        return made;
    };
    // The throttle releases some classes over time; let the clock run until all are out.
    ASSERT_TRUE(pumpUntil([&] { return requestsMade().size() >= cases.size(); }, 250)) << received().dump();
    settle();
    const json got = requestsMade();
    ASSERT_EQ(got.size(), cases.size()) << got.dump();
    // The throttle may reorder across send classes; match each case to one received event.
    std::vector<bool> used(got.size(), false);
    for (const auto& c : cases) {
        bool found = false;
        for (std::size_t i = 0; i < got.size() && !found; ++i) {
            if (used[i] || got[i][0] != c.name || got[i].size() != 2 || got[i][1] != c.payload) continue;
            used[i] = found = true;
        }
        EXPECT_TRUE(found) << c.name << " " << c.payload.dump() << " not received; got " << got.dump();
    }
}

// Collects the text of queued chat messages. A plain string payload counts, as does an object's
// string "message". Objects without one, a numeric message and a null payload are skipped.
TEST(MessageTexts, ReadsTheMessageOfObjectsAndPlainTexts) {
    const std::vector<net::OutgoingMessage> queued = {
        {"requestWorldChat", "one"},
        {"requestWhisper", json{{"message", "two"}, {"target", "Bo"}}},
        {"requestWhisper", json{{"target", "Bo"}}},
        {"requestWhisper", json{{"message", 3}}},
        {"requestPartyChat", nullptr},
        {"requestGuildChat", "four"},
    };
    EXPECT_EQ(messageTexts(queued), (std::vector<std::string>{"one", "two", "four"}));
}

// 93 plus 23 names giving a union of 116 proves that no name appears in both lists.
TEST(ResultNames, TheTwoListsAreDisjointAndComplete) {
    EXPECT_EQ(ModelResultNames().size(), 93u);
    EXPECT_EQ(UiResultNames().size(), 23u);
    std::set<std::string> all(ModelResultNames().begin(), ModelResultNames().end());
    all.insert(UiResultNames().begin(), UiResultNames().end());
    EXPECT_EQ(all.size(), 116u);
}

}  // namespace
}  // namespace talmire::app
