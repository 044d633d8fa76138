// The development server against the client's readers: a scripted play-through records every
// result the server sends, and each is read again by the reader the client reads it with. A
// reader error, or a member a reader looked for and did not find, is the server's fault.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "WorldSceneFixture.h"
#include "app/frontend/LoadingScene.h"
#include "app/world/GameSession.h"
#include "app/world/WorldScene.h"
#include "core/JsonFields.h"
#include "game/combat/Ability.h"
#include "game/crafting/CraftRecords.h"
#include "game/items/ItemMessages.h"
#include "game/items/LootState.h"
#include "game/items/MarketModel.h"
#include "game/social/ChatLog.h"
#include "game/social/Guild.h"
#include "game/social/QuestDialogue.h"
#include "game/social/QuestRecords.h"
#include "game/world/MessageRecords.h"
#include "game/world/World.h"

namespace talmire::app {
namespace {

using json = core::json;

struct Result {
    std::string name;
    json payload;
};

// The members the readers of this thread looked for and did not find.
class AbsentMembers : public core::AbsentFieldObserver {
public:
    AbsentMembers() : previous(core::observeAbsentFields(this)) {}
    ~AbsentMembers() override { core::observeAbsentFields(previous); }
    AbsentMembers(const AbsentMembers&) = delete;
    AbsentMembers& operator=(const AbsentMembers&) = delete;

    void absent(const json&, const char* name) override { names.insert(name); }

    std::set<std::string> names;

private:
    core::AbsentFieldObserver* previous;
};

template <class T>
std::string errorOf(const game::ReadResult<T>& read) {
    return read ? std::string() : read.error();
}

// The results only the world scene reads, by the reader it reads them with; an empty text when
// the read succeeds.
using SceneReader = std::function<std::string(const json& payload)>;
std::map<std::string, SceneReader, std::less<>> sceneReaders(const std::string& ownName) {
    const auto chat = [ownName](std::string_view name) {
        return [name, ownName](const json& p) { return errorOf(game::readChatPayload(name, p, ownName)); };
    };
    return {
        {"resultLootCorpse", [](const json& p) { return errorOf(game::readLootCorpse(p)); }},
        {"resultLootCorpseItemTaken", [](const json& p) { return errorOf(game::readLootCorpseItemTaken(p)); }},
        {"resultWorldChat", chat("resultWorldChat")},
        {"resultSendMessage", chat("resultSendMessage")},
        {"resultWhisper", chat("resultWhisper")},
        {"resultGuildChat", chat("resultGuildChat")},
        {"resultPartyChat", [](const json& p) { return errorOf(game::readPartyChat(p)); }},
        {"resultQuestDialogue", [](const json& p) { return errorOf(game::readQuestDialogue(p)); }},
        {"resultStudyItem", [](const json& p) { return errorOf(game::readStudyItem(p)); }},
        {"resultUseConsumable", [](const json& p) { return errorOf(game::readUseConsumable(p)); }},
        {"resultMarketListings", [](const json& p) { return errorOf(game::readMarketListings(p)); }},
        {"resultMyMarketListings", [](const json& p) { return errorOf(game::readMyMarketListings(p)); }},
        {"resultGuildRoster", [](const json& p) { return errorOf(game::readGuildRoster(p)); }},
        {"resultMountFailed", [](const json& p) { return errorOf(game::readMountFailed(p)); }},
        {"resultMineStart", [](const json& p) { return errorOf(game::readMineStart(p)); }},
    };
}

// What the world scene reads of a result the world model applies too.
std::string sceneReadOfModelResult(std::string_view name, const json& p) {
    if (name == "resultAcceptQuest") return errorOf(game::readAcceptQuest(p));
    if (name == "resultTurnInQuest") return errorOf(game::readTurnInQuest(p));
    if (name == "resultSaveAbilityBar") return errorOf(game::readSaveAbilityBar(p));
    if (name == "resultMoveInventoryItem") return errorOf(game::readMoveInventoryItem(p));
    if (name == "resultSmithComplete" || name == "resultSmeltComplete" || name == "resultCookComplete")
        return errorOf(game::readCraftComplete(p));
    if (name == "resultSmithStart" || name == "resultSmeltStart" || name == "resultCookStart")
        return errorOf(game::readCraftStart(p));
    if (name != "resultsV1") return {};
    const auto entries = game::readResultsV1(p);
    if (!entries) return entries.error();
    for (const game::ResultsV1Entry& entry : *entries) {
        std::string error;
        if (entry.action == "resultMarketAction") error = errorOf(game::readMarketAction(entry.message));
        if (entry.action == "resultEquipmentAction") error = errorOf(game::readEquipmentAction(entry.message));
        if (!error.empty()) return entry.action + ": " + error;
    }
    return {};
}

class ProtocolConformanceTest : public WorldSceneTest {
protected:
    // Sends a request and runs frames until `answer` has come back once more.
    void play(const std::string& step, const std::function<bool()>& request, const std::string& answer) {
        const std::size_t before = countOf(answer);
        ASSERT_TRUE(request()) << step << ": not sent";
        ASSERT_TRUE(stepUntil([&] { return countOf(answer) > before; })) << step << ": no " << answer;
    }
    std::size_t countOf(const std::string& name) const {
        std::size_t n = 0;
        for (const Result& r : results) n += r.name == name ? 1 : 0;
        return n;
    }

    // Every recorded result through its readers, in the order it came: the model results into a
    // world model of their own, which so passes through the states the client's did.
    std::vector<std::string> faults(const std::string& ownName) {
        std::vector<std::string> found;
        std::set<std::string> reported;
        game::World model(&clock);
        const auto readers = sceneReaders(ownName);
        const auto note = [&](const std::string& text) {
            if (reported.insert(text).second) found.push_back(text);
        };
        for (const Result& r : results) {
            const auto parsed = game::readPayloadJson(r.payload);
            if (!parsed) {
                note(r.name + ": " + parsed.error());
                continue;
            }
            AbsentMembers absent;
            std::string error;
            const auto applied = model.dispatch(r.name, *parsed);
            if (!applied) {
                error = applied.error();
            } else if (*applied == game::ApplyCode::Unknown) {
                const auto reader = readers.find(r.name);
                if (reader == readers.end()) {
                    note(r.name + ": no reader known");
                    continue;
                }
                error = reader->second(*parsed);
            }
            if (error.empty()) error = sceneReadOfModelResult(r.name, *parsed);
            if (!error.empty()) note(r.name + ": " + error);
            for (const std::string& member : absent.names) note(r.name + " lacks '" + member + "'");
        }
        return found;
    }

    std::vector<Result> results;
};

TEST_F(ProtocolConformanceTest, EveryResultOfAPlayThroughCarriesWhatItsReaderReads) {
    auto connecting = connectingSession(false);
    connecting->listeners.push_back([this](std::string_view name, const json& payload) {
        results.push_back({std::string(name), payload});
    });
    connecting->connect();
    openLoading(std::move(connecting));
    ASSERT_TRUE(stepUntil([&] { return top<WorldScene>() != nullptr; }));
    WorldScene& scene = *top<WorldScene>();
    GameSession& game = scene.gameSession();
    game::World& world = game.world;
    ASSERT_TRUE(stepUntil([&] { return scene.isControllable() && world.inventory.items().size() >= 8; }));
    const std::string own = world.myCharacterId;
    const auto bagEntry = [&](const std::string& itemId) {
        for (const auto& item : world.inventory.items())
            if (item.item_id == itemId) return item.id;
        return std::string();
    };

    // Walking, and the wolf fought to its death and looted.
    play("walk", [&] { return game.requestCharacterWalkTo({{470, 320}, 7, "click_movement"}); }, "resultMoveCharacter");
    for (int strike = 0; strike < 3; ++strike)
        play("strike", [&] { return game.requestUseAbility("strike", {560, 320}, "npc-wolf-1"); },
             "resultUpdateCharacterVitalsById");
    play("loot", [&] { return game.requestLootCorpse("npc-wolf-1"); }, "resultLootCorpse");
    play("take", [&] { return game.requestLootCorpseItem("npc-wolf-1", "loot-w1"); }, "resultLootCorpseItemTaken");
    play("old corpse", [&] { return game.requestLootCorpse("npc-wolf-2"); }, "resultLootCorpse");

    // The quest, offered, accepted and turned in.
    play("offer", [&] { return game.requestInteractQuestNPC("npc-sage-1"); }, "resultQuestDialogue");
    play("accept", [&] { return game.requestAcceptQuest("q-wolves", "npc-sage-1"); }, "resultAcceptQuest");
    play("complete", [&] { return game.requestInteractQuestNPC("npc-sage-1"); }, "resultQuestDialogue");
    play("turn in", [&] { return game.requestTurnInQuest("q-wolves", "npc-sage-1"); }, "resultTurnInQuest");

    // The merchant, the bag and the equipment.
    play("buy", [&] { return game.requestCharacterBuyMerchantInventoryItem("npc-merchant-1", "stock-1", 1); },
         "setCharacterInventoryItems");
    play("sell", [&] { return game.requestCharacterSellMerchantInventoryItem("npc-merchant-1", bagEntry("wolf_pelt"), 1); },
         "setCharacterInventoryItems");
    play("occupied", [&] { return game.requestEquipItem(bagEntry("iron_sword"), false); }, "resultsV1");
    play("equip", [&] { return game.requestEquipItem(bagEntry("iron_sword"), true); }, "resultCharacterEquipmentUpdate");
    play("equip cap", [&] { return game.requestEquipItem(bagEntry("leather_cap"), false); },
         "resultCharacterEquipmentUpdate");
    play("unequip", [&] { return game.requestUnequipItem("head"); }, "resultCharacterEquipmentUpdate");
    play("move", [&] { return game.requestMoveInventoryItem(bagEntry("bread"), 20); }, "resultMoveInventoryItem");
    play("drink", [&] { return game.requestUseConsumable(bagEntry("health_potion")); }, "resultUseConsumable");
    play("study", [&] { return game.requestStudyItem(bagEntry("scroll_of_strike")); }, "resultStudyItem");
    play("ability bar", [&] { return game.requestSaveAbilityBar({"strike", "mend", "", "", ""}); },
         "resultSaveAbilityBar");

    // Chat, a party, a guild and the journals.
    play("say", [&] { return game.requestSendMessage("Fair winds"); }, "resultSendMessage");
    play("world chat", [&] { return game.requestWorldChat("Hello all"); }, "resultWorldChat");
    play("whisper", [&] { return game.requestWhisper("Bryn", "hi"); }, "resultWhisper");
    play("party", [&] { return game.requestPartyInvite("Bryn"); }, "resultPartyUpdate");
    play("party chat", [&] { return game.requestPartyChat("ready"); }, "resultPartyChat");
    play("party leave", [&] { return game.requestPartyLeave(); }, "resultPartyDisbanded");
    play("guild", [&] { return game.requestCreateGuild("Wardens of Mist", "WOM"); }, "resultGuildInfo");
    play("roster", [&] { return game.requestGuildRoster(); }, "resultGuildRoster");
    play("guild chat", [&] { return game.requestGuildChat("hail"); }, "resultGuildChat");
    play("quest log", [&] { return game.requestQuestLog(); }, "resultQuestLog");
    play("journal", [&] { return game.requestCollectionJournal(); }, "resultCollectionJournal");

    // Riding: the ridden horse is no longer one of the zone's characters, until its rider gets off.
    const std::string horse = "horse-" + own;
    ASSERT_NE(world.findCharacter(horse), nullptr);
    play("mount", [&] { return game.requestMount(horse); }, "resultMountChanged");
    ASSERT_TRUE(stepUntil([&] { return world.findCharacter(horse) == nullptr; })) << "the ridden horse still stands";
    play("sprint", [&] { return game.requestSprint(true); }, "resultSprintChanged");
    play("dismount", [&] { return game.requestDismount(); }, "resultMountChanged");
    ASSERT_TRUE(stepUntil([&] { return world.findCharacter(horse) != nullptr; })) << "the horse is back";

    // Stations, gathering and the market.
    play("smith", [&] { return game.requestStartCraft(game::StationKind::Smithing, "st-anvil-1", "copper_nails", 1); },
         "resultSmithComplete");
    play("brew", [&] { return game.requestStartBrew("st-alchemy-1", "healing_draught"); }, "resultAlchemyStationUpdated");
    play("harvest", [&] { return game.requestHarvestCrop("st-plot-1"); }, "resultFarmPlotUpdated");
    play("plant", [&] { return game.requestPlantSeed("st-plot-1", "carrot_seed"); }, "resultFarmPlotUpdated");
    play("mine", [&] { return game.requestHarvestMiningNode("zi-node-1"); }, "resultMineStart");
    play("listings", [&] { return game.requestGetMarketListings("", 1); }, "resultMarketListings");
    play("market buy", [&] { return game.requestBuyMarketItem("ml-100", 1); }, "resultsV1");
    play("list", [&] { return game.requestListMarketItem("copper_ore", 1, 10); }, "resultsV1");
    play("my listings", [&] { return game.requestGetMyMarketListings(); }, "resultMyMarketListings");

    // Through the portal and back through the door.
    play("portal", [&] { return game.requestCharacterWalkTo({{720, 360}, 7, "click_movement"}); }, "resultZoneChange");
    ASSERT_TRUE(stepUntil([&] { return countOf("resultWorldState_Characters") >= 2 || scene.isControllable(); }));
    play("door", [&] { return game.requestCharacterWalkTo({{260, 240}, 7, "click_movement"}); }, "resultZoneChange");
    frames(10);

    // Death and the way back.
    const std::size_t vitals = countOf("resultUpdateCharacterVitalsById");
    control("POST", "kill");
    ASSERT_TRUE(stepUntil([&] { return countOf("resultUpdateCharacterVitalsById") > vitals; }));
    play("respawn", [&] { return game.requestRespawn(); }, "resultRespawn");
    frames(5);

    std::set<std::string> names;
    for (const Result& r : results) names.insert(r.name);
    for (const char* wanted :
         {"resultWorldState_Characters", "resultWorldState_MyCharacter", "resultWorldState_Zones",
          "resultCharacterWalkTo", "resultUseAbility", "resultLootCorpseItemTaken", "resultTurnInQuest",
          "setCharacterInventoryItems", "resultCharacterEquipmentUpdate", "resultsV1", "resultWhisper",
          "resultPartyUpdate", "resultGuildInfo", "resultMountChanged", "resultSprintMeter", "resultSmithStart",
          "resultMarketListings", "resultZoneChange", "resultRespawn"})
        EXPECT_TRUE(names.contains(wanted)) << wanted << " never came";

    const std::vector<std::string> found = faults(world.myCharacter() ? world.myCharacter()->name : "");
    std::string list;
    for (const std::string& fault : found) list += "\n  " + fault;
    EXPECT_TRUE(found.empty()) << found.size() << " faults in " << results.size() << " results of "
                               << names.size() << " names:" << list;
}

}  // namespace
}  // namespace talmire::app
