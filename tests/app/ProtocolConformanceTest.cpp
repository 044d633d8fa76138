// The development server against the client's readers: a scripted play-through provokes every
// result the server can send, the server keeps what it sent, and each result is replayed through
// the client's own reading of it: the connection's for the session's end, the world scene's
// dispatch table and the world model for the rest. A reader error, a member a reader looked for
// and did not find, or a result name or resultsV1 action nothing reads is the server's fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "WorldSceneFixture.h"
#include "app/frontend/LoadingScene.h"
#include "app/session/GameSession.h"
#include "app/world/WorldScene.h"
#include "core/JsonFields.h"
#include "game/crafting/Station.h"
#include "game/items/ItemMessages.h"
#include "game/records/ObjectReader.h"
#include "game/world/World.h"
#include "net/GameConnection.h"

namespace talmire::app {
namespace {

using json = core::json;
using State = net::GameConnection::State;

// One event the server sent: its name and its arguments as they went out.
struct Sent {
    std::string name;
    json args;
};

// The members the readers of this thread looked for and did not find, and the readers that failed.
class ReadFaults : public core::AbsentFieldObserver, public game::ReadFailureObserver {
public:
    ReadFaults() : previousAbsent(core::observeAbsentFields(this)), previousFailure(game::observeReadFailures(this)) {}
    ~ReadFaults() override {
        core::observeAbsentFields(previousAbsent);
        game::observeReadFailures(previousFailure);
    }
    ReadFaults(const ReadFaults&) = delete;
    ReadFaults& operator=(const ReadFaults&) = delete;

    void absent(const json&, const char* name) override { names.insert(name); }
    void failed(const std::string& error) override { errors.insert(error); }

    std::set<std::string> names;
    std::set<std::string> errors;

private:
    core::AbsentFieldObserver* previousAbsent;
    game::ReadFailureObserver* previousFailure;
};

// The results the server can send; each is provoked by the play-through. ("resultEcho" answers
// the round-trip measurements only, which no client reads.)
const char* const kServerResults[] = {
    "resultWorldState_MyCharacter", "resultWorldState_Zones", "resultWorldState_WorldTime",
    "resultWorldState_Characters", "resultWorldState_ZoneObjects", "resultWorldState_ZoneItems",
    "resultWorldState_Abilities", "resultWorldState_Knowledge", "resultWorldState_Quests",
    "resultWorldState_Music", "resultWorldState_SmithingStations", "resultWorldState_SmeltingStations",
    "resultWorldState_CookingStations", "resultWorldState_AlchemyStations", "resultWorldState_FarmPlots",
    "resultWorldState_Collection", "resultWarZoneState", "resultSpritesheetRegistry", "resultSoundPlaylists",
    "resultCreateCharacterInventoryItem", "resultDestroyObject", "resultUpdateCharacterPositionById",
    "resultFactionStanding", "resultAcceptQuest", "resultAddCharacter", "resultAlchemyStationRemoved",
    "resultAlchemyStationUpdated", "resultAnvilRemoved", "resultCharacterEquipmentUpdate", "resultCharacterWalkTo",
    "resultCollectionJournal", "resultCookComplete", "resultCookStart", "resultCookingFireRemoved",
    "resultCraftCancelled", "resultFarmPlotRemoved", "resultFarmPlotUpdated", "resultFurnaceRemoved",
    "resultGuildChat", "resultGuildDisbanded", "resultGuildError", "resultGuildInfo", "resultGuildInvite",
    "resultGuildRoster", "resultGuildUpdate", "resultLootCorpse", "resultLootCorpseItemTaken",
    "resultMarketEarningsNotification", "resultMarketListings", "resultMineStart", "resultMountChanged",
    "resultMountFailed", "resultMoveCharacter", "resultMoveInventoryItem", "resultMyMarketListings",
    "resultPartyChat", "resultPartyDisbanded", "resultPartyError", "resultPartyInvite", "resultPartyUpdate",
    "resultQuestDialogue", "resultQuestLog", "resultQuestMarkerUpdate", "resultQuestProgress", "resultRedirect",
    "resultRemoveCharacter", "resultRespawn", "resultSaveAbilityBar", "resultSendMessage", "resultSessionReplaced",
    "resultSmeltComplete", "resultSmeltStart", "resultSmithComplete", "resultSmithStart", "resultSprintChanged",
    "resultSprintMeter", "resultStudyItem", "resultTurnInQuest", "resultUpdateCharacterVitalsById",
    "resultUseAbility", "resultUseConsumable", "resultWhisper", "resultWorldChat", "resultZoneChange",
    "resultsV1", "setCharacterInventoryItems",
};

class ProtocolConformanceTest : public WorldSceneTest {
protected:
    // Sends a request and runs frames until `answer` has come back once more.
    void play(const std::string& step, const std::function<bool()>& request, const std::string& answer) {
        const std::size_t before = countOf(answer);
        ASSERT_TRUE(request()) << step << ": not sent";
        ASSERT_TRUE(stepUntil([&] { return countOf(answer) > before; })) << step << ": no " << answer;
    }
    std::size_t countOf(const std::string& name) const {
        return static_cast<std::size_t>(std::ranges::count(seen, name));
    }

    // What the server sent every connection of this test, in the order of the connections.
    std::vector<Sent> sentResults() {
        std::vector<Sent> all;
        for (const json& client : control("GET", "clients")) {
            if (!client.contains("sent")) continue;
            for (const json& event : client["sent"]) {
                if (!event.is_array() || event.empty() || !event[0].is_string()) continue;
                all.push_back({event[0].get<std::string>(), json(event.begin() + 1, event.end())});
            }
        }
        return all;
    }

    // Every result through the reading the client gives it, in the order it came: the model
    // results into the session's world after the scene's listener, the others to the scene's
    // taker after it, as the session routes them.
    std::vector<std::string> faults(GameSession& game, const std::vector<Sent>& sent) {
        std::vector<std::string> found;
        std::set<std::string> reported;
        const auto note = [&](const std::string& text) {
            if (reported.insert(text).second) found.push_back(text);
        };
        for (const Sent& r : sent) {
            const json first = r.args.empty() ? json() : r.args[0];
            ReadFaults read;
            if (net::isConnectionResult(r.name)) {
                if (r.name == "resultRedirect") net::readRedirect(first, r.args.size() > 1 ? r.args[1] : json());
                else net::readSessionReplaced(first);
            } else {
                replayOne(game, r.name, first, note);
            }
            for (const std::string& error : read.errors) note(r.name + ": " + error);
            for (const std::string& member : read.names) note(r.name + " lacks '" + member + "'");
        }
        return found;
    }

    void replayOne(GameSession& game, const std::string& name, const json& arrived,
                   const std::function<void(const std::string&)>& note) {
        const auto parsed = game::readPayloadJson(arrived);
        if (!parsed) return note(name + ": " + parsed.error());
        for (const ResultListener& listener : game.listeners) listener(name, *parsed);
        if (game.uiResultTaker && std::ranges::find(UiResultNames(), name) != UiResultNames().end()) {
            json taken = *parsed;
            game.uiResultTaker(name, taken);
        }
        const auto applied = game.world.dispatch(name, *parsed);
        if (!applied) return note(name + ": " + applied.error());
        if (*applied == game::ApplyCode::Unknown && !WorldScene::readsResult(name)) note(name + ": no reader");
        if (name != "resultsV1") return;
        const auto entries = game::readResultsV1(*parsed);
        if (!entries) return;
        for (const game::ResultsV1Entry& entry : *entries) {
            if (entry.action != game::kBagResultsV1Action && !WorldScene::readsResultsV1Action(entry.action))
                note(name + " action '" + entry.action + "': no reader");
        }
    }

    // Into the world, with the server keeping what it sends and the session's results counted.
    GameSession& enter() {
        control("POST", "config", {{"logSent", true}});
        auto connecting = connectingSession(false);
        connecting->listeners.push_back([this](std::string_view name, const json&) { seen.emplace_back(name); });
        connecting->connect();
        openLoading(std::move(connecting));
        EXPECT_TRUE(stepUntil([&] { return top<WorldScene>() != nullptr; }));
        WorldScene& scene = *top<WorldScene>();
        EXPECT_TRUE(stepUntil([&] { return scene.isControllable() && scene.gameSession().world.inventory.items().size() >= 8; }));
        return scene.gameSession();
    }
    static std::string bagEntry(const game::World& world, const std::string& itemId) {
        for (const auto& item : world.inventory.items())
            if (item.item_id == itemId) return item.id;
        return {};
    }

    // Walking, the wolf fought to its death and looted, the old wolf's pelts, and the quest.
    void playTheWolfAndTheQuest(GameSession& game) {
        play("walk", [&] { return game.requestCharacterWalkTo({{470, 320}, 7, "click_movement"}); }, "resultMoveCharacter");
        play("pick up", [&] { return game.requestCharacterPickupZoneItem("zi-1"); }, "resultCreateCharacterInventoryItem");
        play("gone", [&] { return game.requestCharacterPickupZoneItem("zi-1"); }, "resultsV1");
        // Diagonally into the furnace's south side: the walk slides along it and turns past its corner.
        play("by the furnace", [&] { return control("POST", "place", {{"x", 548}, {"y", 206}}).is_object(); },
             "resultMoveCharacter");
        const std::size_t moves = countOf("resultMoveCharacter");
        play("slide", [&] { return game.requestCharacterWalkTo({{458, 116}, 7, "click_movement"}); },
             "resultUpdateCharacterPositionById");
        ASSERT_TRUE(stepUntil([&] { return countOf("resultMoveCharacter") > moves; })) << "slide: no end";
        play("back", [&] { return control("POST", "place", {{"x", 470}, {"y", 320}}).is_object(); }, "resultMoveCharacter");
        play("offer", [&] { return game.requestInteractQuestNPC("npc-sage-1"); }, "resultQuestDialogue");
        play("accept", [&] { return game.requestAcceptQuest("q-wolves", "npc-sage-1"); }, "resultAcceptQuest");
        for (int strike = 0; strike < 3; ++strike)
            play("strike", [&] { return game.requestUseAbility("strike", {560, 320}, "npc-wolf-1"); },
                 "resultUpdateCharacterVitalsById");
        play("loot", [&] { return game.requestLootCorpse("npc-wolf-1"); }, "resultLootCorpse");
        play("take", [&] { return game.requestLootCorpseItem("npc-wolf-1", "loot-w1"); }, "resultLootCorpseItemTaken");
        play("progress", [&] { return game.requestInteractQuestNPC("npc-sage-1"); }, "resultQuestDialogue");
        play("old corpse", [&] { return game.requestLootCorpse("npc-wolf-2"); }, "resultLootCorpse");
        play("old pelts", [&] { return game.requestLootCorpseItem("npc-wolf-2", "loot-1"); }, "resultLootCorpseItemTaken");
        play("complete", [&] { return game.requestInteractQuestNPC("npc-sage-1"); }, "resultQuestDialogue");
        play("turn in", [&] { return game.requestTurnInQuest("q-wolves", "npc-sage-1"); }, "resultTurnInQuest");
        play("quest log", [&] { return game.requestQuestLog(); }, "resultQuestLog");
        play("journal", [&] { return game.requestCollectionJournal(); }, "resultCollectionJournal");
    }

    // The merchant (a sale, a purchase and a refusal), the bag and the equipment.
    void playTheBag(GameSession& game) {
        const game::World& world = game.world;
        play("buy", [&] { return game.requestCharacterBuyMerchantInventoryItem("npc-merchant-1", "stock-1", 1); },
             "setCharacterInventoryItems");
        play("too dear", [&] { return game.requestCharacterBuyMerchantInventoryItem("npc-merchant-1", "stock-3", 1); },
             "resultsV1");
        play("sell", [&] { return game.requestCharacterSellMerchantInventoryItem("npc-merchant-1", bagEntry(world, "silver_ring"), 1); },
             "resultsV1");
        play("occupied", [&] { return game.requestEquipItem(bagEntry(world, "iron_sword"), false); }, "resultsV1");
        play("equip", [&] { return game.requestEquipItem(bagEntry(world, "iron_sword"), true); }, "resultCharacterEquipmentUpdate");
        play("equip cap", [&] { return game.requestEquipItem(bagEntry(world, "leather_cap"), false); },
             "resultCharacterEquipmentUpdate");
        play("unequip", [&] { return game.requestUnequipItem("head"); }, "resultCharacterEquipmentUpdate");
        play("move", [&] { return game.requestMoveInventoryItem(bagEntry(world, "bread"), 20); }, "resultMoveInventoryItem");
        play("drink", [&] { return game.requestUseConsumable(bagEntry(world, "health_potion")); }, "resultUseConsumable");
        play("study", [&] { return game.requestStudyItem(bagEntry(world, "scroll_of_strike")); }, "resultStudyItem");
        play("ability bar", [&] { return game.requestSaveAbilityBar({"strike", "mend", "", "", ""}); },
             "resultSaveAbilityBar");
    }

    // Chat, a party (an invitation to it and a refusal), a guild (its updates, an invitation and a
    // refusal, its end).
    void playTheSocialSide(GameSession& game) {
        play("say", [&] { return game.requestSendMessage("Fair winds"); }, "resultSendMessage");
        play("world chat", [&] { return game.requestWorldChat("Hello all"); }, "resultWorldChat");
        play("whisper", [&] { return game.requestWhisper("Bryn", "hi"); }, "resultWhisper");
        play("party", [&] { return game.requestPartyInvite("Bryn"); }, "resultPartyUpdate");
        play("party refused", [&] { return game.requestPartyInvite("Nobody"); }, "resultPartyError");
        play("party chat", [&] { return game.requestPartyChat("ready"); }, "resultPartyChat");
        play("party leave", [&] { return game.requestPartyLeave(); }, "resultPartyDisbanded");
        play("party invited", [&] { return control("POST", "party/invite", {{"from", "Bryn"}}).is_object(); }, "resultPartyInvite");
        play("guild", [&] { return game.requestCreateGuild("Wardens of Mist", "WOM"); }, "resultGuildInfo");
        play("guild refused", [&] { return game.requestCreateGuild("Second", "SEC"); }, "resultGuildError");
        play("motd", [&] { return game.requestGuildSetMotd("Meet at the gate"); }, "resultGuildUpdate");
        play("roster", [&] { return game.requestGuildRoster(); }, "resultGuildRoster");
        play("guild chat", [&] { return game.requestGuildChat("hail"); }, "resultGuildChat");
        play("guild disband", [&] { return game.requestDisbandGuild(); }, "resultGuildDisbanded");
        play("guild invited", [&] { return control("POST", "guild/invite").is_object(); }, "resultGuildInvite");
    }

    // Riding; the stations: a smithing, a smelt, a cook that runs out of bread, a brew, a harvest
    // and a planting; each station picked up; gathering and the market.
    void playRidingAndCrafting(GameSession& game) {
        using game::StationKind;
        const std::string horse = "horse-" + game.world.myCharacterId;
        play("not a horse", [&] { return game.requestMount("npc-wolf-1"); }, "resultMountFailed");
        play("mount", [&] { return game.requestMount(horse); }, "resultMountChanged");
        play("sprint", [&] { return game.requestSprint(true); }, "resultSprintChanged");
        play("dismount", [&] { return game.requestDismount(); }, "resultMountChanged");
        play("smith", [&] { return game.requestStartCraft(StationKind::Smithing, "st-anvil-1", "copper_nails", 1); },
             "resultSmithComplete");
        play("smelt", [&] { return game.requestStartCraft(StationKind::Smelting, "st-furnace-1", "copper_bar", 1); },
             "resultSmeltComplete");
        play("cook", [&] { return game.requestStartCraft(StationKind::Cooking, "st-fire-1", "hearty_stew", 3); },
             "resultCraftCancelled");
        play("brew", [&] { return game.requestStartBrew("st-alchemy-1", "healing_draught"); }, "resultAlchemyStationUpdated");
        play("harvest", [&] { return game.requestHarvestCrop("st-plot-1"); }, "resultFarmPlotUpdated");
        play("plant", [&] { return game.requestPlantSeed("st-plot-1", "carrot_seed"); }, "resultFarmPlotUpdated");
        const std::pair<StationKind, const char*> pickUps[] = {
            {StationKind::Smithing, "st-anvil-1"}, {StationKind::Smelting, "st-furnace-1"},
            {StationKind::Cooking, "st-fire-1"}, {StationKind::Alchemy, "st-alchemy-1"}, {StationKind::FarmPlot, "st-plot-1"}};
        const char* removed[] = {"resultAnvilRemoved", "resultFurnaceRemoved", "resultCookingFireRemoved",
                                 "resultAlchemyStationRemoved", "resultFarmPlotRemoved"};
        for (std::size_t i = 0; i < std::size(pickUps); ++i)
            play(removed[i], [&] { return game.requestPickUpStation(pickUps[i].first, pickUps[i].second); }, removed[i]);
        play("mine", [&] { return game.requestHarvestMiningNode("zi-node-1"); }, "resultMineStart");
        play("listings", [&] { return game.requestGetMarketListings("", 1); }, "resultMarketListings");
        play("market buy", [&] { return game.requestBuyMarketItem("ml-100", 1); }, "resultsV1");
        play("list", [&] { return game.requestListMarketItem("copper_ore", 1, 10); }, "resultsV1");
        play("my listings", [&] { return game.requestGetMyMarketListings(); }, "resultMyMarketListings");
    }

    // Through the portal and back through the door; death and the way back; the session ended by a
    // redirect; then two more connections of the character, the first replaced by the second (this
    // scene's connection stays ended, so the scene stays to read what came).
    void playTravelDeathAndTheEnd(GameSession& game) {
        const game::ZoneObject* portal = nullptr;
        for (const game::ZoneObject& object : game.world.zoneObjects)
            if (object.id == "zo-portal") portal = &object;
        ASSERT_NE(portal, nullptr);
        const game::Vec2 at{portal->x, portal->y};
        play("portal", [&] { return game.requestCharacterWalkTo({at, 7, "click_movement"}); }, "resultZoneChange");
        frames(10);
        play("door", [&] { return game.requestCharacterWalkTo({{260, 240}, 7, "click_movement"}); }, "resultZoneChange");
        frames(10);
        play("death", [&] { return control("POST", "kill").is_object(); }, "resultUpdateCharacterVitalsById");
        play("respawn", [&] { return game.requestRespawn(); }, "resultRespawn");
        control("POST", "redirect", {{"url", ""}, {"reason", "maintenance"}, {"message", "The realm restarts."}, {"min_version", "0.8.2"}});
        ASSERT_TRUE(stepUntil([&] { return game.connection.state() == State::Ended; }));
        const std::unique_ptr<GameSession> first = connectingSession();
        ASSERT_TRUE(stepUntil([&] {
            first->update();
            return first->connection.state() == State::InWorld;
        }));
        const std::unique_ptr<GameSession> second = connectingSession();
        ASSERT_TRUE(stepUntil([&] {
            first->update();
            second->update();
            return first->connection.state() == State::Replaced;
        }));
        EXPECT_EQ(first->connection.replacedReason(), "elsewhere");
    }

    std::vector<std::string> seen;  // the names of the results the session has routed

    static std::string listed(const std::vector<std::string>& faults) {
        std::string list;
        for (const std::string& fault : faults) list += "\n  " + fault;
        return list;
    }
};

TEST_F(ProtocolConformanceTest, EveryResultTheServerSendsCarriesWhatItsReaderReads) {
    GameSession& game = enter();
    ASSERT_FALSE(HasFatalFailure());
    playTheWolfAndTheQuest(game);
    playTheBag(game);
    playTheSocialSide(game);
    playRidingAndCrafting(game);
    playTravelDeathAndTheEnd(game);
    ASSERT_FALSE(HasFatalFailure());

    const std::vector<Sent> sent = sentResults();
    std::set<std::string> names;
    for (const Sent& r : sent) names.insert(r.name);
    for (const char* wanted : kServerResults) EXPECT_TRUE(names.contains(wanted)) << wanted << " never came";

    const std::vector<std::string> found = faults(game, sent);
    EXPECT_TRUE(found.empty()) << found.size() << " faults in " << sent.size() << " results of " << names.size()
                               << " names:" << listed(found);
}

// The check finds what it is there to find: the same results with one member taken out of one of
// them, or one name or action made up, are reported.
TEST_F(ProtocolConformanceTest, AResultWithoutAMemberOrAReaderIsReported) {
    GameSession& game = enter();
    ASSERT_FALSE(HasFatalFailure());
    playTheWolfAndTheQuest(game);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<Sent> sent = sentResults();
    ASSERT_TRUE(faults(game, sent).empty()) << listed(faults(game, sent));

    struct Case {
        const char* name;      // the first result of this name is changed
        const char* member;    // the member taken out, or empty for a renamed result
        const char* expected;  // the fault reported
    } cases[] = {
        {"resultQuestDialogue", "quest_title", "resultQuestDialogue lacks 'quest_title'"},
        {"resultQuestDialogue", "npc_id", "resultQuestDialogue: missing 'npc_id'"},
        {"resultTurnInQuest", "inventory_items", "resultTurnInQuest lacks 'inventory_items'"},
        {"resultQuestMarkerUpdate", "markers", "resultQuestMarkerUpdate lacks 'markers'"},
        {"resultQuestLog", "", "resultQuestLoz: no reader"},
    };
    for (const Case& c : cases) {
        std::vector<Sent> changed = sent;
        const auto it = std::ranges::find(changed, std::string(c.name), &Sent::name);
        ASSERT_NE(it, changed.end()) << c.name;
        if (*c.member) {
            auto payload = game::readPayloadJson(it->args[0]);
            ASSERT_TRUE(payload && payload->is_object()) << c.name;
            payload->erase(c.member);
            it->args[0] = payload->dump();
        } else {
            it->name.back() = 'z';
        }
        const std::vector<std::string> found = faults(game, changed);
        EXPECT_NE(std::ranges::find(found, std::string(c.expected)), found.end()) << c.expected << listed(found);
    }
    std::vector<Sent> madeUp = sent;
    madeUp.push_back({"resultsV1", json::array({std::string(R"([{"action":"madeUpAction","message":null}])")})});
    EXPECT_EQ(faults(game, madeUp), std::vector<std::string>{"resultsV1 action 'madeUpAction': no reader"});
}

}  // namespace
}  // namespace talmire::app
