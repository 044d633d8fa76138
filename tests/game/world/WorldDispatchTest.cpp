/*
 * Checks how World::apply routes each named server result to one of nine handlers and how it
 * treats payloads it cannot use. kCases lists every result name with a payload the
 * BootstrappedWorld fixture can apply, the handler expected to own it and the code it should
 * return. The tests replay the table in both payload forms and call each handler directly to see
 * which one claims a name. They compare a fingerprint of world state before and after dropped
 * results. A malformed result must raise malformedCount and write one stderr line per name;
 * repeats are summed into one line a second, driven by the fixture clock and World::tick.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/WorldTestSupport.h"

namespace talmire::game {
namespace {

using testing::BootstrappedWorld;

// One row of the dispatch table: a result name, a payload the bootstrapped world accepts, the
// index of the handler that must own the name and the code applying it must return.
struct ResultCase {
    int handler;  // the place of the handler that takes the name, in dispatch order
    const char* name;
    const char* payload;
    // Compared with fixture.apply in both the value form and the text form, so one code must hold
    // for both forms of the same payload.
    ApplyCode code;
};

using testing::k0;
using testing::k1;

// Every model result the session registers, with a payload the bootstrapped world can apply.
const ResultCase kCases[] = {
    {0, "resultWorldState_MyCharacter", R"({"character_id":"me","zone_id":"z1"})", k0},
    {0, "resultSoundPlaylists", R"({"version":"3","playlists":[]})", k0},
    {0, "resultWorldState_Music", R"({"zone_id":"z1"})", k0},
    {0, "resultWorldState_Zones", R"([{"id":"z1"}])", k0},
    {0, "resultWorldState_WorldTime", R"({"hour":5,"year":1,"month":2,"day":3})", k0},
    {0, "resultsUpdateWorldStateArray", R"([{"Zone":{"id":"z2","name":"New"}}])", k0},
    {0, "resultSpritesheetRegistry", R"([{"id":"extra"}])", k0},
    {0, "resultWorldState_ZoneObjects", R"([])", k0},
    {0, "resultZoneObjectsUpdated", R"([{"id":"zo1","spritesheet_id":"s","spritesheet":{"id":"s"},"y":5}])", k0},
    {0, "resultWorldState_ZoneItems", R"([])", k0},
    {1, "resultWorldState_Characters", R"([{"id":"x"}])", k0},
    {1, "resultAddCharacter", R"({"id":"new","type":"npc_monster","vital_hp":5})", k0},
    {1, "resultRemoveCharacter", R"({"character_id":"orc"})", k0},
    {1, "resultCharacterWalkTo", R"({"uuid":"u","options":{"character_id":"orc","x":10,"y":10}})", k0},
    {1, "resultMoveCharacter", R"([{"character_id":"orc","x":1,"y":2}])", k0},
    {1, "resultUpdateCharacterPositionById", R"({"character_id":"orc","x":1,"y":2})", k0},
    {1, "resultUpdateCharacterVitalsById", R"([{"character_id":"orc","vital_hp":10}])", k0},
    {1, "resultCharacterEquipmentUpdate", R"({"character_id":"orc","action":"set","slot_name":"head"})", k0},
    {1, "resultSkillGain", R"({"skill_name":"skill_mining","skill_value":15})", k0},
    {1, "resultCharacterHideHelm", R"({"character_id":"me","hide_helm":true})", k0},
    {1, "resultMountChanged", R"({"character_id":"me","mounted":true})", k0},
    {1, "resultSprintChanged", R"({"character_id":"me","sprinting":true})", k0},
    {1, "resultSprintMeter", R"({"sprinting":true,"level_ms":100,"max_ms":1000,"rate":1})", k0},
    {1, "resultUpdateCharacterAnimation", R"({"character_id":"orc","animation":"wave","duration_ms":500})", k0},
    {2, "setCharacterInventoryItems", R"({"character_id":"me","inventory_items":[]})", k0},
    {2, "resultsV1", R"([{"action":"setCharacterInventoryItems","message":{"character_id":"shop"}}])", k0},
    {2, "resultCreateCharacterInventoryItem", R"([{"inventory_item":{"id":"i9","item_id":"gem","quantity":1}}])", k0},
    {2, "resultMoveInventoryItem", R"({"success":true,"moves":[{"inventory_item_id":"i1","slot_index":3}]})", k0},
    {2, "resultDestroyInventoryItem", R"([{"character_id":"me","inventory_item_id":"i1","quantity":2}])", k0},
    {2, "resultToolUses", R"({"slot":"main_hand","uses_remaining":3})", k0},
    {2, "resultCharacterInventoryItemDrop", R"({"object_data":{"id":"zi2","x":1,"y":1}})", k0},
    {2, "resultDestroyObject", R"([{"id":"zi1"}])", k0},
    {3, "resultWorldState_Abilities", R"([])", k0},
    {3, "resultWorldState_Knowledge", R"([{"ability_id":"a1","is_ability":true}])", k0},
    {3, "resultUseAbility", R"({"character_id":"me","ability_id":"a1","target_x":0,"target_y":0})", k0},
    {3, "resultAbilityCancelled", R"({"character_id":"me"})", k0},
    {3, "resultRespawn", R"([{"character_id":"me","x":1,"y":1,"vital_hp":50}])", k0},
    {3, "resultApplyEffect", R"({"target_id":"me","type":"fear","duration":1000})", k0},
    {3, "resultRemoveEffect", R"({"target_id":"me","type":"fear"})", k0},
    {3, "resultSaveAbilityBar", R"({"success":false,"error":"no"})", k0},
    {3, "resultYouAreDead", R"({})", k1},
    {4, "resultZoneChange", R"({"zone_id":"z2","x":5,"y":6})", k0},
    {4, "resultWarZoneState", R"({"owner":"red"})", k0},
    {4, "resultGuildInfo", R"({"guild_id":"g2","name":"Elm","tag":"ELM"})", k0},
    {4, "resultGuildUpdate", R"({"type":"motd_updated","data":{"motd":"hi"}})", k0},
    {4, "resultGuildDisbanded", R"({})", k0},
    {4, "resultGuildInvite", R"({"invite_id":"i","guild_name":"X"})", k0},
    {4, "resultGuildError", R"({"message":"bad"})", k0},
    {4, "resultMarketEarningsNotification", R"({"uncollected_earnings":50})", k0},
    {5, "resultWorldState_Quests", R"({})", k0},
    {5, "resultQuestProgress", R"({"quest_id":"q1","objective_id":"o1","current_count":2})", k0},
    {5, "resultQuestMarkerUpdate", R"({"type":"markers","markers":{}})", k0},
    {5, "resultAcceptQuest", R"({"quest_state":{"quest_id":"q2"},"quest_def":{"id":"q2"}})", k0},
    {5, "resultTurnInQuest", R"({"quest_id":"q1","inventory_items":[]})", k0},
    {5, "resultQuestLog", R"([{"quest_id":"q1","status":"done"}])", k0},
    {5, "resultWorldState_Collection", R"([])", k0},
    {5, "resultCollectionJournal", R"([{"entry_id":"e","entry_type":"item"}])", k0},
    {5, "resultCollectionNewEntry", R"({"entry_id":"e","entry_type":"item","obtained_count":1})", k0},
    {6, "resultWorldState_SmithingStations", R"({"stations":[]})", k0},
    {6, "resultAnvilAdded", R"({"id":"anvil2","zone_id":"z1"})", k0},
    {6, "resultAnvilRemoved", R"({"id":"anvil1"})", k0},
    {6, "resultWorldState_SmeltingStations", R"([])", k0},
    {6, "resultFurnaceAdded", R"({"id":"furnace1","zone_id":"z1"})", k0},
    {6, "resultFurnaceRemoved", R"({"id":"none"})", k1},
    {6, "resultWorldState_CookingStations", R"([])", k0},
    {6, "resultCookingFireAdded", R"({"id":"fire1","zone_id":"z1"})", k0},
    {6, "resultCookingFireRemoved", R"({"id":"none"})", k1},
    {6, "resultWorldState_AlchemyStations", R"([])", k0},
    {6, "resultAlchemyStationAdded", R"({"id":"still1","zone_id":"z1"})", k0},
    {6, "resultAlchemyStationRemoved", R"({"id":"none"})", k1},
    {6, "resultWorldState_FarmPlots", R"([])", k0},
    {6, "resultFarmPlotAdded", R"({"id":"plot1","zone_id":"z1"})", k0},
    {6, "resultFarmPlotRemoved", R"({"id":"none"})", k1},
    {6, "resultSmithStart", R"({"character_id":"me","station_id":"anvil1","duration":1000})", k0},
    {6, "resultSmithComplete", R"({"station_id":"anvil1","batch_remaining":2})", k1},
    {6, "resultSmeltStart", R"({"character_id":"me","station_id":"none","duration":1})", k0},
    {6, "resultSmeltComplete", R"({"station_id":"none","batch_remaining":2})", k1},
    {6, "resultCookStart", R"({"character_id":"nobody","station_id":"anvil1","duration":1})", k0},
    {6, "resultCookComplete", R"({"station_id":"anvil1","batch_remaining":0})", k0},
    {6, "resultHarvestStart", R"({"character_id":"me","station_id":"","duration":100})", k0},
    {6, "resultMineStart", R"({"character_id":"me","zone_item_id":"zi1","duration":100})", k0},
    {6, "resultCraftCancelled", R"({"character_id":"me"})", k0},
    {6, "resultCookingFireState", R"({"id":"nofire","state":"cooking"})", k1},
    {6, "resultLearnRecipe", R"({"recipe_type":"smithing","recipe_id":"r2"})", k0},
    {6, "resultAlchemyStationUpdated", R"({"id":"none"})", k1},
    {6, "resultFarmPlotUpdated", R"({"id":"none"})", k1},
    {6, "resultFarmPlotsUpdated", R"([{"id":"none","growth_stage":1}])", k1},
    {7, "resultFactionStanding", R"({"scale":{},"factions":[]})", k0},
    {7, "resultFactionStandingUpdate", R"({"factions":[{"id":"f1","standing":10}]})", k0},
    {8, "resultPartyUpdate", R"({"party_id":"p","leader_id":"me","members":[]})", k0},
    {8, "resultPartyInvite", R"({"inviter_name":"Bo"})", k0},
    {8, "resultPartyDisbanded", R"({})", k0},
    {8, "resultPartyError", R"({"message":"x"})", k0},
};

TEST(WorldDispatch, EveryResultNameAppliesAsValueAndAsText) {
    std::set<std::string> names;
    for (const ResultCase& c : kCases) names.insert(c.name);
    // A duplicate name would make the set smaller than the array, so together with the ASSERT
    // below this shows every row names a different result and pins how many names the table holds.
    EXPECT_EQ(names.size(), 93u);
    // ASSERT stops the test before the loops if the row count no longer matches, so a grown or
    // shrunk table fails here instead of in every case after it.
    ASSERT_EQ(std::size(kCases), 93u);

    for (const ResultCase& c : kCases) {
        for (const bool asText : {false, true}) {
            // A new fixture for every row and every form keeps the applies independent; a row such
            // as resultRemoveCharacter removes orc, which later rows would otherwise miss.
            BootstrappedWorld fixture;
            // Taken before the apply so the check after it shows that a well-formed payload never
            // counts as malformed, whichever code it returns.
            const std::int32_t malformed = fixture.world.malformedCount;
            EXPECT_EQ(fixture.apply(c.name, c.payload, asText), c.code) << c.name << (asText ? " as text" : "");
            EXPECT_EQ(fixture.world.malformedCount, malformed) << c.name;
        }
    }
}

TEST(WorldDispatch, EachNameBelongsToOneHandlerInDispatchOrder) {
    using Handler = ApplyResult (World::*)(std::string_view, const json&);
    // The place of each pointer in this array is the handler index stored in ResultCase::handler;
    // reordering the array without renumbering the table would fail every row.
    const Handler handlers[] = {&World::applyWorldState,    &World::applyCharacterResult, &World::applyInventoryResult,
                                &World::applyAbilityResult, &World::applyZoneResult,      &World::applyQuestResult,
                                &World::applyStationResult, &World::applyFactionResult,   &World::applyPartyResult};
    for (const ResultCase& c : kCases) {
        BootstrappedWorld fixture;
        // Parsed once per row and handed to all nine handlers, so only the handler being asked
        // varies.
        const json payload = json::parse(c.payload);
        for (int i = 0; i < 9; ++i) {
            // Calls the member through its pointer and skips World::apply, so this sees what each
            // handler claims on its own: an empty result for a name it does not own, a value for
            // its own name even where that value is not an applied code.
            const ApplyResult result = (fixture.world.*handlers[i])(c.name, payload);
            // Exactly the handler at c.handler may return a value; a second one returning a value
            // would mean two handlers take the same name.
            EXPECT_EQ(result.has_value(), i == c.handler) << c.name << " asked of handler " << i;
        }
    }
}

TEST(WorldDispatch, UnknownNamesAndUnreadableText) {
    BootstrappedWorld fixture;
    ::testing::internal::CaptureStderr();
    // json("{not json") is a JSON string holding broken text, not a parsed object. Under a name no
    // handler owns, apply returns Unknown and reports nothing: no stderr line and no count.
    EXPECT_EQ(fixture.world.apply("resultNobodyKnows", json("{not json")), ApplyCode::Unknown);
    EXPECT_EQ(fixture.world.malformedCount, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    ::testing::internal::CaptureStderr();
    // The same text under a known name is read as JSON and fails, so the result is dropped as
    // Malformed, one line names the result and the reason, and malformedCount becomes 1.
    EXPECT_EQ(fixture.world.apply("resultAddCharacter", json("{not json")), ApplyCode::Malformed);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("dropped malformed resultAddCharacter: invalid JSON"), std::string::npos) << log;
    EXPECT_EQ(fixture.world.malformedCount, 1);
}

// A fingerprint of what the handlers change, to show that a dropped result changed nothing.
std::string fingerprint(const World& w) {
    // Joins the own id, the current zone, each character's id, sprite, x and hp, then the sizes
    // and version counters of the other stores. Equal strings before and after show none of these
    // fields moved; state outside them is not covered.
    std::string text = w.myCharacterId + "|" + w.currentZoneId + "|";
    for (const auto& [id, c] : w.characters)
        text += id + ":" + c.spritesheet_selected + ":" + std::to_string(c.x) + ":" + std::to_string(c.vital_hp) + ",";
    text += std::to_string(w.zones.size()) + "|" + std::to_string(w.zoneObjects.size()) + "|" +
            std::to_string(w.zoneItems.size()) + "|" + std::to_string(w.inventory.changeCount()) + "|" +
            std::to_string(w.inventory.items().size()) + "|" + std::to_string(w.spritesheets.sheets().size()) + "|" +
            std::to_string(w.abilities.size()) + "|" + std::to_string(w.abilitiesVersion) + "|" +
            std::to_string(w.abilityBarVersion) + "|" + std::to_string(w.questsVersion) + "|" +
            std::to_string(w.quests.player_quests.size()) + "|" + std::to_string(w.collectionVersion) + "|" +
            std::to_string(w.stations.stations().size()) + "|" + std::to_string(w.stations.timers().size()) + "|" +
            std::to_string(w.knownRecipes.version) + "|" + std::to_string(w.zoneChangeCount) + "|" +
            std::to_string(w.guildVersion) + "|" + std::to_string(w.guildChatLines.size()) + "|" +
            std::to_string(w.factionsVersion) + "|" + std::to_string(w.partyVersion) + "|" +
            std::to_string(w.effectNotices.size()) + "|" + std::to_string(w.warZoneVersion) + "|" +
            std::to_string(w.marketEarnings.size()) + "|" + std::to_string(w.soundPlaylists.changeCounter);
    return text;
}

TEST(WorldDispatch, MalformedPayloadOfEachFamilyLogsOnceAndChangesNothing) {
    // One malformed payload per handler family, each failing in its own way: a wrong JSON type
    // where another is expected, missing required fields, an empty list, an empty message, or a
    // null where a list belongs.
    const std::pair<const char*, const char*> cases[] = {
        {"resultWorldState_Zones", R"({"id":"z1"})"},
        {"resultCharacterWalkTo", R"({"uuid":"u"})"},
        {"resultMoveCharacter", R"([])"},
        {"resultsV1", R"([{"action":"setCharacterInventoryItems","message":{"character_id":"me"}},
                         {"action":"setCharacterInventoryItems","message":{}}])"},
        {"resultWorldState_Characters", R"([{"id":"me","equipment":[]},{"id":"new"}])"},
        {"resultCharacterEquipmentUpdate", R"({"character_id":"me","action":"set","slot_name":"head","slot_data":5})"},
        {"resultUseAbility", R"({"character_id":"me"})"},
        {"resultZoneChange", R"({"x":1})"},
        {"resultWarZoneState", R"({"contested":"yes"})"},
        {"resultGuildError", R"({"message":""})"},
        {"resultQuestProgress", R"({"quest_id":"q1"})"},
        {"resultSmithStart", R"({"station_id":"anvil1"})"},
        {"resultLearnRecipe", R"({"recipe_type":"smelting","recipe_id":"r"})"},
        {"resultFactionStandingUpdate", R"({"factions":{}})"},
        {"resultPartyUpdate", R"({"party_id":"p","members":null})"},
    };
    for (const auto& [name, payload] : cases) {
        for (const bool asText : {false, true}) {
            BootstrappedWorld fixture;
            // Taken before the capture and the apply so that any change the dropped result made
            // shows up in the compare below.
            const std::string before = fingerprint(fixture.world);
            ::testing::internal::CaptureStderr();
            EXPECT_EQ(fixture.apply(name, payload, asText), ApplyCode::Malformed) << name;
            const std::string log = ::testing::internal::GetCapturedStderr();
            const std::string line = std::string("dropped malformed ") + name + ": ";
            // The first hit must exist and a search from one past it must find no second, so a
            // drop is logged exactly once even if both a handler and apply see the failure.
            const auto first = log.find(line);
            EXPECT_NE(first, std::string::npos) << name << ": " << log;
            EXPECT_EQ(log.find(line, first + 1), std::string::npos) << name;
            // Exactly one count per dropped result, including resultsV1 where the failing entry
            // sits inside a list.
            EXPECT_EQ(fixture.world.malformedCount, 1) << name;
            // resultsV1 is left out of the state compare because its first entry is valid and is
            // applied before the second fails; entries before a failing one stay applied, as
            // InventoryHandlers shows.
            if (std::string_view(name) != "resultsV1") {
                EXPECT_EQ(fingerprint(fixture.world), before) << name;
            }
        }
    }
}

// Payloads a hostile server sends: each is dropped as malformed with its reason, and the world
// (the own character's place above all) stays as it was.
TEST(WorldDispatch, HostilePayloadsAreDroppedWithTheirReason) {
    // 70000 openers followed by 70000 closers is syntactically complete JSON, so the only reason
    // to drop it is the nesting depth the table expects.
    const std::string deep = std::string(70000, '[') + std::string(70000, ']');
    const struct {
        const char* name;
        std::string payload;
        bool asText;
        const char* reason;
    } cases[] = {
        {"resultCreateCharacterInventoryItem", deep, true, "JSON nested too deeply"},
        {"resultDestroyObject", deep, true, "JSON nested too deeply"},
        {"resultUpdateCharacterPositionById", R"({"character_id":"me","x":"nan","y":1})", false, "field 'x' is out of range"},
        {"resultUpdateCharacterPositionById", R"({"character_id":"me","x":1,"y":"-inf"})", false, "field 'y' is out of range"},
        {"resultMoveCharacter", R"([{"character_id":"me","x":1e308,"y":1}])", false, "field 'x' is out of range"},
        {"resultCharacterWalkTo", R"({"uuid":"u","options":{"character_id":"me","x":2e7,"y":0}})", true, "out of range"},
        {"resultZoneChange", R"({"zone_id":"z2","x":"inf","y":0})", false, "field 'x' is out of range"},
        {"resultRespawn", R"([{"character_id":"me","x":-1e308,"y":1,"vital_hp":50}])", false, "field 'x' is out of range"},
        {"resultAddCharacter", R"({"id":"far","type":"npc_monster","x":1e300})", false, "field 'x' is out of range"},
        {"resultCharacterInventoryItemDrop", R"({"object_data":{"id":"zi9","x":"nan"}})", false, "out of range"},
        {"resultWarZoneState", "{broken", true, "invalid JSON"},
    };
    for (const auto& c : cases) {
        BootstrappedWorld fixture;
        // A known war zone with owner "wardens" is set before every case; a non-object
        // resultWarZoneState clears the war zone (see ZoneHandlers), so a broken one that got
        // through would fail the checks below.
        fixture.world.warZone = WarZoneState{"wardens", 40, "", false, 0};
        // A non-zero own x makes any position result that slipped through visible, since the
        // fingerprint includes every character's x.
        fixture.me().x = 7;
        const std::string before = fingerprint(fixture.world);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(fixture.apply(c.name, c.payload, c.asText), ApplyCode::Malformed) << c.name << " " << c.reason;
        const std::string log = ::testing::internal::GetCapturedStderr();
        // Both the standard prefix with the result name and the table's reason must appear; for
        // some rows the reason is only the shared "out of range" phrase.
        EXPECT_NE(log.find(std::string("dropped malformed ") + c.name + ": "), std::string::npos) << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        EXPECT_EQ(fixture.world.malformedCount, 1) << c.name;
        EXPECT_EQ(fingerprint(fixture.world), before) << c.name;
        // ASSERT before the dereference on the next line, so a cleared war zone fails here instead
        // of reading an empty optional.
        ASSERT_TRUE(fixture.world.warZone.has_value()) << c.name;
        EXPECT_EQ(fixture.world.warZone->owner, "wardens") << c.name;
    }
    // A far but reachable place is still taken.
    BootstrappedWorld fixture;
    // -1e7 and 9999999.5 are taken while 2e7 above was dropped, so the range bound lies between
    // those magnitudes; the y sent as a string holding a number is read as that number.
    EXPECT_EQ(fixture.apply("resultUpdateCharacterPositionById", R"({"character_id":"me","x":-1e7,"y":"9999999.5"})"),
              ApplyCode::Applied);
    // Exact double compares hold because -1e7 and 9999999.5 are both exactly representable.
    EXPECT_EQ(fixture.me().x, -1e7);
    EXPECT_EQ(fixture.me().y, 9999999.5);
}

// Unreadable text under a name no handler takes stays unknown; under any known name it is
// malformed, even where the handler would take a null payload.
TEST(WorldDispatch, UnreadableTextIsMalformedForEveryKnownName) {
    // Every known name is tried with the same broken text; the table's payloads are not used here.
    for (const ResultCase& c : kCases) {
        BootstrappedWorld fixture;
        const std::string before = fingerprint(fixture.world);
        ::testing::internal::CaptureStderr();
        // Goes through World::apply with the JSON string holding broken text; each known name must
        // parse that text first and drop the result on failure rather than treat the string as a
        // value.
        EXPECT_EQ(fixture.world.apply(c.name, json("{not json")), ApplyCode::Malformed) << c.name;
        ::testing::internal::GetCapturedStderr();
        // The capture above is ended only to keep stderr quiet; what matters here is that no state
        // moved.
        EXPECT_EQ(fingerprint(fixture.world), before) << c.name;
    }
}

// A flood of malformed results writes the first line of each name, then one count a second.
TEST(WorldDispatch, MalformedFloodIsSummedIntoOneLineASecond) {
    BootstrappedWorld fixture;
    // Counts occurrences by restarting one past each hit; the phrases searched for cannot overlap
    // themselves, so this equals the number of lines carrying them.
    const auto count = [](const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };
    ::testing::internal::CaptureStderr();
    // 500 empty objects lack what resultAddCharacter needs, so each is malformed. Trace: the 1st
    // writes its own line, the 2nd is reported at once as "dropped 1 more", and the 3rd to the
    // 500th, 498 in all, are held.
    for (int i = 0; i < 500; ++i) fixture.apply("resultAddCharacter", "{}");
    // A second name gets its own first line even in the middle of the flood.
    fixture.apply("resultUseAbility", "{}");
    // 999 ms is one short of a full second, so this tick writes no summary yet.
    fixture.clock.advance(999);
    fixture.world.tick();
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(log, "dropped malformed resultAddCharacter: "), 1u) << log;
    EXPECT_EQ(count(log, "dropped malformed resultUseAbility: "), 1u) << log;
    // The first repeat is counted at once; the rest wait for the second to pass.
    EXPECT_EQ(count(log, "more malformed results"), 1u) << log;
    EXPECT_NE(log.find("dropped 1 more malformed results"), std::string::npos) << log;

    ::testing::internal::CaptureStderr();
    // The 1000th ms is reached, so the first tick writes the 498 held repeats as one line; the
    // second tick at the same time has nothing held and writes nothing.
    fixture.clock.advance(1);
    fixture.world.tick();
    fixture.world.tick();
    // A repeat right after the summary is held rather than written, since a second has not passed
    // since that summary.
    fixture.apply("resultAddCharacter", "{}");
    log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(log, "more malformed results"), 1u) << log;
    EXPECT_NE(log.find("dropped 498 more malformed results"), std::string::npos) << log;

    ::testing::internal::CaptureStderr();
    // A full second later the tick writes the one held repeat as "dropped 1 more".
    fixture.clock.advance(1000);
    fixture.world.tick();
    log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("dropped 1 more malformed results"), std::string::npos) << log;
    // 500 resultAddCharacter plus 1 resultUseAbility plus the 1 later repeat gives 502: every drop
    // counts, whether its line was written, summed or held.
    EXPECT_EQ(fixture.world.malformedCount, 502);
}

// Particle texts a result leaves out are warned of once for the result, not once for each
// ability; a server that repeats them has the repeats summed, as malformed results are.
TEST(WorldDispatch, ParticleTextsLeftOutWarnOnceAResultAndRepeatsAreSummed) {
    BootstrappedWorld fixture;
    const auto count = [](const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };
    // The repeats the summary lines count together.
    const auto summed = [](const std::string& text) {
        const std::string part = "left out the ability particle configurations of ";
        std::int64_t n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            n += std::stoll(text.substr(at + part.size()));
        return n;
    };
    const std::string oversized(70'000, ' ');  // past the bound of one result
    // The same oversized spell_particle_config goes into each of the five list entries and into
    // the resultUseAbility payload, which carries its own ability definition.
    const core::json ability = {{"name", "Bolt"}, {"is_spell", true}, {"spell_particle_config", oversized}};
    core::json list = core::json::array();
    for (int i = 0; i < 5; ++i) {
        core::json entry = ability;
        entry["id"] = "bolt-" + std::to_string(i);
        list.push_back(std::move(entry));
    }
    core::json use = ability;
    // update merges the new keys into the copy, so the use still holds the name, is_spell and the
    // oversized config.
    use.update({{"id", "bolt"}, {"character_id", "me"}, {"ability_id", "bolt"}, {"target_x", 5}, {"target_y", 5}});

    ::testing::internal::CaptureStderr();
    // The list is still applied; only the particle configurations are left out of it.
    EXPECT_EQ(fixture.world.apply("resultWorldState_Abilities", list), ApplyCode::Applied);
    // 20 uses under one name: the first writes its own warning and the other 19 are held as
    // repeats.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(fixture.world.apply("resultUseAbility", use), ApplyCode::Applied);
    // A full second then a tick writes the held repeats as a summary line.
    fixture.clock.advance(1000);
    fixture.world.tick();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(log, "bytes left out"), 2u) << log;
    // One line for the whole list: 5 configs of 70000 bytes give 5 * 70000 = 350000 bytes in a
    // single warning, not five warnings.
    EXPECT_EQ(count(log, "resultWorldState_Abilities: 5 ability particle configuration(s) of " +
                             std::to_string(5 * oversized.size()) + " bytes left out"),
              1u)
        << log;
    EXPECT_EQ(count(log, "resultUseAbility: 1 ability particle configuration(s) of " +
                             std::to_string(oversized.size()) + " bytes left out"),
              1u)
        << log;
    // 19 is the 20 uses minus the first, which wrote its own line rather than being summed.
    EXPECT_EQ(summed(log), 19) << log;
    // At most four lines in all: the two warnings plus the summary lines.
    EXPECT_LE(count(log, "\n"), 4u) << log;
    ASSERT_NE(fixture.world.findAbility("bolt-4"), nullptr);
    // The stored ability keeps no particle config at all rather than a cut one.
    EXPECT_FALSE(fixture.world.findAbility("bolt-4")->spell_particle_config.has_value());
}

}  // namespace
}  // namespace talmire::game
