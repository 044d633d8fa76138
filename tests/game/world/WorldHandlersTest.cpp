/*
 * Exercises the result handlers one family at a time and checks which results change state, which
 * return another code, and what each one leaves alone. Most tests use a BootstrappedWorld, whose
 * clock reads 1000 ms before any advance, as the sprint meter's receivedAt shows. Each test
 * applies results in sequence on one fixture, so later expectations rely on what earlier applies
 * in the same test did. Tests that need a world with no own character build World directly on a
 * FakeClock. Timed behaviour is driven by advancing the clock and calling World::tick.
 */
#include <gtest/gtest.h>

#include "game/WorldTestSupport.h"

namespace talmire::game {
namespace {

using testing::BootstrappedWorld;
using testing::k0;
using testing::k1;
using testing::k2;

// A bare World on its own clock, so these results arrive before resultWorldState_MyCharacter has
// named the own character.
TEST(WorldStateHandlers, BootstrapBeforeTheOwnCharacterIsKnown) {
    testsupport::FakeClock clock;
    World world(&clock);
    EXPECT_EQ(world.apply("resultWorldState_Characters", json::parse(R"([{"id":"me","vital_hp":5}])")), k0);
    // With no own id known yet, the "me" entry is stored as an ordinary character.
    EXPECT_FALSE(world.findCharacter("me")->isMe);
    EXPECT_EQ(world.apply("resultWorldState_Music", json::parse(R"({"zone_id":"z1","music":{"playlist_id":"p"}})")), k0);
    // Music arriving before the own character is known is held in pendingMusic instead of being
    // set as zoneMusic.
    EXPECT_FALSE(world.zoneMusic);
    EXPECT_TRUE(world.pendingMusic);
    EXPECT_EQ(world.apply("resultWorldState_MyCharacter", json::parse(R"({"character_id":"me","zone_id":"z1"})")), k0);
    // resultWorldState_MyCharacter both marks the stored character as the own one and applies the
    // held music, which raises zoneMusicVersion to 1.
    EXPECT_TRUE(world.findCharacter("me")->isMe);
    EXPECT_FALSE(world.pendingMusic);
    ASSERT_TRUE(world.zoneMusic);
    EXPECT_EQ(world.zoneMusic->playlist_id, "p");
    EXPECT_EQ(world.zoneMusicVersion, 1);

    // Music for another zone while the zone is known is not taken; no zone id changes nothing.
    EXPECT_EQ(world.apply("resultWorldState_Music", json::parse(R"({"zone_id":"z9"})")), k1);
    EXPECT_EQ(world.apply("resultWorldState_Music", json::parse(R"({})")), k1);
    EXPECT_TRUE(world.zoneMusic);
    EXPECT_EQ(world.zoneMusicVersion, 1);
}

TEST(WorldStateHandlers, WorldStateArrayAndZoneObjectUpdatesMergeKnownIds) {
    BootstrappedWorld f;
    // z9 is not one of the two bootstrapped zones, so the update adds nothing and returns k1.
    EXPECT_EQ(f.apply("resultsUpdateWorldStateArray", R"([{"Zone":{"id":"z9","name":"Nowhere"}}])"), k1);
    EXPECT_EQ(f.world.zones.size(), 2u);
    // Each entry is applied by its key: WorldTime sets the hour, and a Zone with a known id takes
    // the new name.
    EXPECT_EQ(f.apply("resultsUpdateWorldStateArray", R"([{"WorldTime":{"hour":7}},{"Zone":{"id":"z2","name":"New"}}])"), k0);
    EXPECT_EQ(f.world.worldTime->hour, 7);
    EXPECT_EQ(f.world.findZone("z2")->name, "New");

    // An update for an unknown zone object id returns k1.
    EXPECT_EQ(f.apply("resultZoneObjectsUpdated", R"([{"id":"zz","spritesheet":{"id":"s"}}])"), k1);
    // Known zo1 takes only the fields present (y, y_sort_offset, spritesheet) and keeps the name
    // the bootstrap gave it.
    EXPECT_EQ(f.apply("resultZoneObjectsUpdated", R"([{"id":"zo1","spritesheet_id":"s","spritesheet":{"id":"s"},"y":9,"y_sort_offset":3}])"), k0);
    const ZoneObject& board = f.world.zoneObjects.front();
    EXPECT_EQ(board.name, "Market Board");
    EXPECT_EQ(board.y, 9);
    EXPECT_EQ(board.y_sort_offset, 3);
    ASSERT_TRUE(board.spritesheet);
    EXPECT_EQ(board.spritesheet->id, "s");
}

// Many updates over a long list go through an index of the list's ids: the same entries change as
// in a short list, the first of two entries with one id takes every update for it, and an id
// that names no entry changes nothing.
TEST(WorldStateHandlers, ManyZoneObjectUpdatesOverALongListMatchTheFirstEntryOfEachId) {
    testsupport::FakeClock clock;
    World world(&clock);
    json objects = json::array();
    // 300 objects, o0 to o299, each with y equal to its index; a second o7 goes at index 300.
    for (int i = 0; i < 300; ++i) objects.push_back({{"id", "o" + std::to_string(i)}, {"y", i}});
    objects.push_back({{"id", "o7"}, {"y", -1}});  // a second entry with a known id
    ASSERT_EQ(world.apply("resultWorldState_ZoneObjects", objects), k0);
    ASSERT_EQ(world.zoneObjects.size(), 301u);

    const json sheet = {{"id", "s"}};
    json updates = json::array();
    // Every third index, from 0 to 297, gets y 1000 + i.
    for (int i = 0; i < 300; i += 3)
        updates.push_back({{"id", "o" + std::to_string(i)}, {"y", 1000 + i}, {"spritesheet", sheet}});
    updates.push_back({{"id", "o7"}, {"y", 70}, {"spritesheet", sheet}});
    // The two o7 updates are applied in list order, so the later one's 71 is what remains.
    updates.push_back({{"id", "o7"}, {"y", 71}, {"spritesheet", sheet}});  // the later update of one id wins
    updates.push_back({{"id", "nowhere"}, {"y", 5}, {"spritesheet", sheet}});
    EXPECT_EQ(world.apply("resultZoneObjectsUpdated", updates), k0);

    for (int i = 0; i < 300; ++i) {
        // Trace: o7 ends at 71 (7 is not a multiple of 3), o6 at 1006, and o8 keeps its own index
        // 8.
        const int expected = i == 7 ? 71 : i % 3 == 0 ? 1000 + i : i;
        EXPECT_EQ(world.zoneObjects[static_cast<std::size_t>(i)].y, expected) << "o" << i;
    }
    // The duplicate o7 at the back keeps -1, so updates for an id reach only its first entry.
    EXPECT_EQ(world.zoneObjects.back().y, -1);

    json none = json::array();
    for (int i = 0; i < 100; ++i) none.push_back({{"id", "gone" + std::to_string(i)}, {"y", 1}, {"spritesheet", sheet}});
    // 100 updates and none of them matches an entry, so the result is k1.
    EXPECT_EQ(world.apply("resultZoneObjectsUpdated", none), k1);
}

TEST(CharacterHandlers, CharacterListKeepsTheOwnCharacterAndTakesTheOwnInventory) {
    BootstrappedWorld f;
    // The bootstrap leaves one inventory item, "a1" in the first bar slot and one bar load.
    EXPECT_EQ(f.world.inventory.items().size(), 1u);
    EXPECT_EQ(f.world.abilityBar[0], "a1");
    EXPECT_EQ(f.world.abilityBarLoadCount, 1);
    // A set own x, to show the list below leaves the own position alone.
    f.me().x = 33;
    // An effect on orc, so that removing orc can be seen to drop its effects too.
    f.apply("resultApplyEffect", R"({"target_id":"orc","type":"slow","duration":100})");
    // The list holds neither me nor orc: afterwards the map holds me, orc2 and dead (3 entries),
    // orc and its effects are gone, and own x stays 33.
    EXPECT_EQ(f.apply("resultWorldState_Characters", R"([{"id":"orc2","vital_hp":4},{"id":"dead","vital_hp":0}])"), k0);
    EXPECT_EQ(f.me().x, 33);
    EXPECT_EQ(f.world.characters.size(), 3u);
    // vital_hp 0 selects the "dead" sprite for a listed character.
    EXPECT_EQ(f.character("dead").spritesheet_selected, "dead");
    EXPECT_TRUE(f.world.effects.effectsOf("orc").empty());

    // ability_slots null: the inventory is replaced, the bar is left alone.
    const std::int32_t barVersion = f.world.abilityBarVersion;
    // The own entry's empty inventory_items replaces the inventory; ability_slots null leaves the
    // bar and its version untouched.
    EXPECT_EQ(f.apply("resultWorldState_Characters",
                      R"([{"id":"me","vital_hp":9,"inventory_items":[],"ability_slots":null}])"), k0);
    EXPECT_TRUE(f.world.inventory.items().empty());
    EXPECT_EQ(f.world.abilityBarVersion, barVersion);
    EXPECT_TRUE(f.me().isMe);
    EXPECT_EQ(f.me().vital_hp, 9);

    // An integer id matches the own id's decimal text; a bad own inventory changes nothing.
    f.apply("resultWorldState_MyCharacter", R"({"character_id":"42","zone_id":"z1"})");
    // The integer 42 is matched against the own id "42", so its inventory_items replace the own
    // inventory with i7.
    EXPECT_EQ(f.apply("resultWorldState_Characters", R"([{"id":42,"inventory_items":[{"id":"i7"}]}])"), k0);
    ASSERT_EQ(f.world.inventory.items().size(), 1u);
    EXPECT_EQ(f.world.inventory.items()[0].id, "i7");
    // equipment as an object holding a number is rejected: k2, and nothing from the list is
    // applied, so the inventory keeps i7 and "x" is never added.
    EXPECT_EQ(f.apply("resultWorldState_Characters", R"([{"id":42,"equipment":{"head":5}},{"id":"x"}])"), k2);
    EXPECT_EQ(f.world.inventory.items().size(), 1u);
    EXPECT_EQ(f.world.findCharacter("x"), nullptr);
}

TEST(CharacterHandlers, AddCharacter) {
    BootstrappedWorld f;
    // orc comes from the bootstrap at x 100; an add for a known id keeps its position, and this
    // one with an empty guild tag returns k1.
    EXPECT_EQ(f.apply("resultAddCharacter", R"({"id":"orc","x":500,"vital_hp":1,"guild_tag":""})"), k1);
    EXPECT_EQ(f.character("orc").x, 100);
    // The new guild tag is taken and returns k0; x still stays 100.
    EXPECT_EQ(f.apply("resultAddCharacter", R"({"id":"orc","x":500,"guild_tag":"ORC"})"), k0);
    EXPECT_EQ(f.character("orc").guild_tag, "ORC");
    EXPECT_EQ(f.character("orc").x, 100);

    // The own character back alive after death.
    f.me().vital_hp = 0;
    f.me().is_dead = true;
    f.me().spritesheet_selected = "dead";
    f.me().oneShot = TimedAnimation{"dead", "x", 5};
    f.world.sprintMeter = SprintMeter{};
    // An add for the own id revives it: idle_down sprite, no one-shot, hp 30, x kept at 0;
    // sprinting stays off because mounted is false, and the sprint meter is cleared.
    EXPECT_EQ(f.apply("resultAddCharacter", R"({"id":"me","x":700,"vital_hp":30,"mounted":false,"sprinting":true})"), k0);
    EXPECT_EQ(f.me().spritesheet_selected, "idle_down");
    EXPECT_FALSE(f.me().oneShot);
    EXPECT_EQ(f.me().vital_hp, 30);
    EXPECT_EQ(f.me().x, 0);  // the position stays
    EXPECT_FALSE(f.me().sprinting);
    EXPECT_FALSE(f.world.sprintMeter);

    // A new character with hp 0 starts on the dead sprite.
    EXPECT_EQ(f.apply("resultAddCharacter", R"({"id":"bat","vital_hp":0})"), k0);
    EXPECT_EQ(f.character("bat").spritesheet_selected, "dead");
}

TEST(CharacterHandlers, RemoveMoveAndPosition) {
    BootstrappedWorld f;
    // Removing the own character is refused with k1, and myCharacter still finds it.
    EXPECT_EQ(f.apply("resultRemoveCharacter", R"({"character_id":"me"})"), k1);
    EXPECT_NE(f.world.myCharacter(), nullptr);
    EXPECT_EQ(f.apply("resultRemoveCharacter", R"({"character_id":"nobody"})"), k1);
    // An empty move list returns k2.
    EXPECT_EQ(f.apply("resultMoveCharacter", R"([])"), k2);

    Character& orc = f.character("orc");
    orc.spritesheet_selected = "dead";
    // A position update does not replace the dead sprite.
    EXPECT_EQ(f.apply("resultUpdateCharacterPositionById", R"({"character_id":"orc","x":3,"y":4})"), k0);
    EXPECT_EQ(orc.spritesheet_selected, "dead");
    // A walking character with a walk_up sprite comes to rest facing the same way (idle_up), and
    // its walk is cleared.
    orc.spritesheet_selected = "walk_up";
    orc.walk = CharacterWalk{};
    EXPECT_EQ(f.apply("resultUpdateCharacterPositionById", R"({"character_id":"orc","x":5,"y":6})"), k0);
    EXPECT_EQ(orc.spritesheet_selected, "idle_up");
    EXPECT_FALSE(orc.walk);
    EXPECT_EQ(orc.x, 5);
    EXPECT_EQ(f.apply("resultMoveCharacter", R"([{"character_id":"orc","x":8,"y":9}])"), k0);
    EXPECT_EQ(orc.x, 8);
}

TEST(CharacterHandlers, EquipmentHelmMountSprintAndAnimation) {
    BootstrappedWorld f;
    // Setting the appearance slot takes the new spritesheet_id, resets the sprite to idle_down,
    // raises appearanceSerial to 1 and records the item as equipped.
    EXPECT_EQ(f.apply("resultCharacterEquipmentUpdate",
                      R"({"character_id":"me","action":"set","slot_name":"appearance","spritesheet_id":"plain",
                          "vitals":{"hp":11,"mp":12,"sp":13},"slot_data":{"id":"e2","item_id":"cape"}})"),
              k0);
    EXPECT_EQ(f.me().spritesheet_id, "plain");
    EXPECT_EQ(f.me().spritesheet_selected, "idle_down");
    EXPECT_EQ(f.me().appearanceSerial, 1);
    EXPECT_NE(f.world.inventory.findEquipped("appearance"), nullptr);
    EXPECT_EQ(f.apply("resultCharacterEquipmentUpdate", R"({"character_id":"me","action":"clear","slot_name":"appearance"})"), k0);
    EXPECT_EQ(f.world.inventory.findEquipped("appearance"), nullptr);
    // An update for an unknown character returns k1.
    EXPECT_EQ(f.apply("resultCharacterEquipmentUpdate", R"({"character_id":"ghost","action":"set","slot_name":"head"})"), k1);

    EXPECT_EQ(f.apply("resultCharacterHideHelm", R"({"character_id":"orc","hide_helm":true})"), k0);
    EXPECT_TRUE(f.character("orc").hide_helm);

    EXPECT_EQ(f.apply("resultSprintMeter", R"({"sprinting":true,"level_ms":10,"max_ms":100})"), k0);
    // receivedAt is the fixture clock's 1000 ms at the time of the apply.
    EXPECT_EQ(f.world.sprintMeter->receivedAt, 1000);
    // The meter says sprinting, but the own character does not sprint while it is not mounted.
    EXPECT_FALSE(f.me().sprinting);  // not mounted
    // Mounting with sprinting true sets it; a later sprint change updates the meter, and
    // dismounting clears the meter.
    EXPECT_EQ(f.apply("resultMountChanged", R"({"character_id":"me","mounted":true,"sprinting":true})"), k0);
    EXPECT_TRUE(f.me().sprinting);
    EXPECT_EQ(f.apply("resultSprintChanged", R"({"character_id":"me","sprinting":false})"), k0);
    EXPECT_FALSE(f.world.sprintMeter->sprinting);
    EXPECT_EQ(f.apply("resultMountChanged", R"({"character_id":"me","mounted":false})"), k0);
    EXPECT_FALSE(f.world.sprintMeter);

    EXPECT_EQ(f.apply("resultSkillGain", R"({"skill_name":"skill_cooking","skill_value":42})"), k0);
    // The skill name picks a slot in skills; skill_fishing is not a name the handler takes, so it
    // returns k1.
    EXPECT_EQ(f.me().skills[9], 42);
    EXPECT_EQ(f.apply("resultSkillGain", R"({"skill_name":"skill_fishing","skill_value":42})"), k1);

    // An animation name the handler does not take returns k1 and plays nothing.
    EXPECT_EQ(f.apply("resultUpdateCharacterAnimation", R"({"character_id":"orc","animation":"nope"})"), k1);
    EXPECT_EQ(f.apply("resultUpdateCharacterAnimation", R"({"character_id":"orc","animation":"wave","duration_ms":200})"), k0);
    EXPECT_EQ(f.character("orc").spritesheet_selected, "wave");
    // After the 200 ms duration the tick puts orc back on idle_down.
    f.clock.advance(200);
    f.world.tick();
    EXPECT_EQ(f.character("orc").spritesheet_selected, "idle_down");
}

TEST(InventoryHandlers, ItemsMerchantsDropsAndToolUses) {
    BootstrappedWorld f;
    // Stock for "shop" goes into its merchant_items and raises merchantStockVersion to 1.
    EXPECT_EQ(f.apply("setCharacterInventoryItems", R"({"character_id":"shop","inventory_items":[{"id":"s1"}]})"), k0);
    EXPECT_EQ(f.character("shop").merchant_items.size(), 1u);
    EXPECT_EQ(f.world.merchantStockVersion, 1);
    // With orc retyped to "npc_merchant_x", the same result for orc returns k1.
    f.character("orc").type = "npc_merchant_x";
    EXPECT_EQ(f.apply("setCharacterInventoryItems", R"({"character_id":"orc","inventory_items":[]})"), k1);

    // resultsV1: entries before a failing one stay applied.
    EXPECT_EQ(f.apply("resultsV1", R"([{"action":"other","message":5},
        {"action":"setCharacterInventoryItems","message":{"character_id":"me","inventory_items":[]}},
        {"action":"setCharacterInventoryItems","message":{}}])"), k2);
    EXPECT_TRUE(f.world.inventory.items().empty());
    // A list with no setCharacterInventoryItems entry returns k1.
    EXPECT_EQ(f.apply("resultsV1", R"([{"action":"other","message":5}])"), k1);

    // Destroying an item of another character returns k1.
    EXPECT_EQ(f.apply("resultDestroyInventoryItem", R"([{"character_id":"orc","inventory_item_id":"i1","quantity":1}])"), k1);
    // Tool uses for the head slot return k1; main_hand returns k0.
    EXPECT_EQ(f.apply("resultToolUses", R"({"slot":"head","uses_remaining":1})"), k1);
    EXPECT_EQ(f.apply("resultToolUses", R"({"slot":"main_hand","uses_remaining":10})"), k0);

    const char* drop = R"({"object_data":{"id":"zi2","x":1,"y":1}})";
    EXPECT_EQ(f.apply("resultCharacterInventoryItemDrop", drop), k0);
    // A second drop with the same id returns k1, leaving two zone items: the bootstrap's zi1 plus
    // zi2.
    EXPECT_EQ(f.apply("resultCharacterInventoryItemDrop", drop), k1);
    EXPECT_EQ(f.world.zoneItems.size(), 2u);
    EXPECT_EQ(f.apply("resultDestroyObject", R"([{"id":"zi2"}])"), k0);
    // zi2 is already gone, so a second destroy returns k1.
    EXPECT_EQ(f.apply("resultDestroyObject", R"([{"id":"zi2"}])"), k1);
}

TEST(AbilityHandlers, UsesRefusalsAndCancels) {
    BootstrappedWorld f;
    // The name lookup finds the same entry as the id lookup, and an unknown name finds none.
    EXPECT_EQ(f.world.findAbilityByName("Slash"), f.world.findAbility("m1"));
    EXPECT_EQ(f.world.findAbilityByName("Nothing"), nullptr);

    // A refusal keeps a melee swing that has already landed, and ends any other cast.
    f.apply("resultUseAbility", R"({"character_id":"me","ability_id":"m1","recipient_character_id":"me"})");
    f.clock.advance(300);
    EXPECT_EQ(f.apply("resultUseAbility", R"({"failed":"Too far","stop_auto_attack":true})"), k0);
    EXPECT_TRUE(f.me().cast);
    EXPECT_EQ(f.world.lastAbilityFailure.message, "Too far");
    EXPECT_TRUE(f.world.lastAbilityFailure.stopAutoAttack);
    // An own use of a1 followed by a refusal: this time the cast is ended.
    f.apply("resultUseAbility", R"({"character_id":"me","ability_id":"a1","recipient_character_id":"me"})");
    EXPECT_EQ(f.apply("resultUseAbility", R"({"failed":"No mana"})"), k0);
    EXPECT_FALSE(f.me().cast);
    // 4 counts two uses and two refusals; 2 counts only the refusals.
    EXPECT_EQ(f.world.abilityUseCount, 4);
    EXPECT_EQ(f.world.abilityFailureCount, 2);

    // Another character's use with its own definition; an unknown ability still counts the own use.
    EXPECT_EQ(f.apply("resultUseAbility", R"({"character_id":"orc","ability_id":"zz","id":"zz","name":"Bite"})"), k0);
    EXPECT_TRUE(f.character("orc").cast);
    EXPECT_EQ(f.world.cooldownEnds.count("zz"), 0u);
    // An unknown own ability returns k1, yet the use still counts, taking abilityUseCount to 5.
    EXPECT_EQ(f.apply("resultUseAbility", R"({"character_id":"me","ability_id":"unknown"})"), k1);
    EXPECT_EQ(f.world.abilityUseCount, 5);

    // Cancelling orc's cast leaves it idle, facing the way it had turned.
    EXPECT_EQ(f.apply("resultAbilityCancelled", R"({"character_id":"orc"})"), k0);
    EXPECT_FALSE(f.character("orc").cast);
    EXPECT_EQ(f.character("orc").spritesheet_selected, "idle_left");  // it had turned to the target (0, 0)
    // An unknown character returns k1 even with a refunded ability id.
    EXPECT_EQ(f.apply("resultAbilityCancelled", R"({"character_id":"ghost","refunded_ability_id":"a1"})"), k1);
}

TEST(AbilityHandlers, RespawnEffectsAndTheAbilityBar) {
    BootstrappedWorld f;
    // startDeath puts the own character into its dead state before the respawn arrives.
    f.world.startDeath(f.me());
    f.me().vital_mp = 0;
    EXPECT_EQ(f.apply("resultRespawn", R"([{"character_id":"me","x":7,"y":8,"vital_hp":20}])"), k0);
    EXPECT_EQ(f.me().spritesheet_selected, "idle_down");
    EXPECT_FALSE(f.me().oneShot);
    // mp and sp come back at 60 and 70 though the payload sent only hp.
    EXPECT_EQ(f.me().vital_mp, 60);
    EXPECT_EQ(f.me().vital_sp, 70);
    // A respawn for an unknown character returns k1.
    EXPECT_EQ(f.apply("resultRespawn", R"([{"character_id":"ghost"}])"), k1);

    // Removing an effect the own character does not have returns k0 but adds no notice.
    EXPECT_EQ(f.apply("resultRemoveEffect", R"({"target_id":"me","type":"fear"})"), k0);
    EXPECT_TRUE(f.world.effectNotices.empty());
    EXPECT_EQ(f.apply("resultApplyEffect", R"({"target_id":"ghost","type":"fear"})"), k1);
    // Applying then removing dot_fire adds two notices; the second has kind 1 and carries the
    // effect.
    f.apply("resultApplyEffect", R"({"target_id":"me","type":"dot_fire","duration":900})");
    EXPECT_EQ(f.apply("resultRemoveEffect", R"({"target_id":"me","type":"dot_fire"})"), k0);
    ASSERT_EQ(f.world.effectNotices.size(), 2u);
    EXPECT_EQ(f.world.effectNotices[1].kind, 1);
    EXPECT_EQ(f.world.effectNotices[1].effect.type, "dot_fire");

    // A failed save records the error text and counts the error.
    EXPECT_EQ(f.apply("resultSaveAbilityBar", R"({"success":false,"error":"Locked"})"), k0);
    EXPECT_EQ(f.world.abilityBarError, "Locked");
    EXPECT_EQ(f.world.abilityBarErrorCount, 1);
    // Slot 2 fills abilityBar[1], so slots count from 1; success clears the error, and
    // abilityBarSaveCount 2 counts both the failed and the successful save.
    EXPECT_EQ(f.apply("resultSaveAbilityBar", R"({"success":true,"ability_slots":[{"slot":2,"ability_id":"m1"}]})"), k0);
    EXPECT_EQ(f.world.abilityBar[1], "m1");
    EXPECT_EQ(f.world.abilityBarError, "");
    EXPECT_EQ(f.world.abilityBarSaveCount, 2);
}

TEST(ZoneHandlers, ZoneChangeKeepsTheOwnCharacterAndClearsTheZone) {
    BootstrappedWorld f;
    // Sets up state the zone change must keep (hp, cast) and state it must clear (walk, war zone,
    // effects).
    f.me().vital_hp = 77;
    f.me().cast = CastState{};
    f.me().walk = CharacterWalk{};
    f.world.warZone = WarZoneState{};
    f.apply("resultApplyEffect", R"({"target_id":"me","type":"slow"})");
    const std::int32_t questsVersion = f.world.questsVersion;
    EXPECT_EQ(f.apply("resultZoneChange", R"({"zone_id":"z2","zone_channel":3,"x":5,"y":6,"transition_type":"door",
        "Characters":[{"id":"me","vital_hp":1,"x":99},{"id":"wolf","vital_hp":3}],
        "ZoneItems":[{"id":"n1"}],"newSpritesheets":[{"id":"wolfsheet"}]})"), k0);
    // The own hp and cast are kept, the x comes from the top-level 5 rather than the listed 99,
    // and the walk is cleared.
    EXPECT_EQ(f.me().vital_hp, 77);
    EXPECT_TRUE(f.me().cast);
    EXPECT_FALSE(f.me().walk);
    EXPECT_EQ(f.me().x, 5);
    EXPECT_EQ(f.me().zone_id, "z2");
    EXPECT_EQ(f.me().zone_channel, 3);
    // Characters now holds me and wolf; orc from the old zone is gone.
    EXPECT_EQ(f.world.characters.size(), 2u);
    EXPECT_EQ(f.world.findCharacter("orc"), nullptr);
    EXPECT_EQ(f.world.currentZoneId, "z2");
    EXPECT_EQ(f.world.zoneChangeCount, 1);
    EXPECT_EQ(f.world.zoneItems.size(), 1u);
    // Zone objects, stations, the war zone and the own effects are all cleared, and the new
    // spritesheets are added.
    EXPECT_TRUE(f.world.zoneObjects.empty());
    EXPECT_TRUE(f.world.stations.stations().empty());
    EXPECT_FALSE(f.world.warZone);
    EXPECT_TRUE(f.world.effects.effectsOf("me").empty());
    EXPECT_NE(f.world.spritesheets.find("wolfsheet"), nullptr);
    // Quest markers are cleared and questsVersion rises by one, while known recipes are kept.
    EXPECT_TRUE(f.world.quests.quest_markers.empty());
    EXPECT_EQ(f.world.questsVersion, questsVersion + 1);
    EXPECT_EQ(f.world.knownRecipes.listFor(StationKind::Smithing).size(), 1u);
    EXPECT_EQ(f.world.zoneMusicVersion, 0);  // no "music" key

    // A music key sets zoneMusic, null clears it, and each of the two raises zoneMusicVersion,
    // giving 2.
    EXPECT_EQ(f.apply("resultZoneChange", R"({"zone_id":"z1","music":{"playlist_id":"p"}})"), k0);
    EXPECT_EQ(f.world.zoneMusic->playlist_id, "p");
    EXPECT_EQ(f.apply("resultZoneChange", R"({"zone_id":"z1","music":null})"), k0);
    EXPECT_FALSE(f.world.zoneMusic);
    EXPECT_EQ(f.world.zoneMusicVersion, 2);

    testsupport::FakeClock clock;
    World fresh(&clock);
    // A world with no own id still takes the zone's characters, and myCharacter stays null.
    EXPECT_EQ(fresh.apply("resultZoneChange", json::parse(R"({"zone_id":"z1","Characters":[{"id":"a"}]})")), k0);
    EXPECT_EQ(fresh.myCharacter(), nullptr);
    EXPECT_EQ(fresh.characters.size(), 1u);
}

TEST(ZoneHandlers, WarZoneState) {
    BootstrappedWorld f;
    EXPECT_EQ(f.apply("resultWarZoneState", R"({"owner":"red","meter":0.5,"lock_remaining_ms":5000})"), k0);
    // lock_until is the clock's 1000 ms plus lock_remaining_ms 5000, giving 6000.
    EXPECT_EQ(f.world.warZone->lock_until, 6000);
    EXPECT_EQ(f.world.warZone->owner, "red");
    // lock_remaining_ms 0 gives lock_until 0 rather than the current time.
    EXPECT_EQ(f.apply("resultWarZoneState", R"({"lock_remaining_ms":0})"), k0);
    EXPECT_EQ(f.world.warZone->lock_until, 0);
    // A non-object payload clears the war zone; warZoneVersion 3 counts all three applies.
    EXPECT_EQ(f.apply("resultWarZoneState", R"([1,2])"), k0);
    EXPECT_FALSE(f.world.warZone);
    EXPECT_EQ(f.world.warZoneVersion, 3);
}

TEST(ZoneHandlers, GuildAndMarket) {
    BootstrappedWorld f;
    EXPECT_EQ(f.world.guild->rank_id, 0);
    // A leader change to another id moves rank_id from 0 to 1; the same change again leaves it at
    // 1.
    EXPECT_EQ(f.apply("resultGuildUpdate", R"({"type":"leader_changed","data":{"new_leader_id":"other"}})"), k0);
    EXPECT_EQ(f.world.guild->rank_id, 1);
    EXPECT_EQ(f.apply("resultGuildUpdate", R"({"type":"leader_changed","data":{"new_leader_id":"other"}})"), k0);
    EXPECT_EQ(f.world.guild->rank_id, 1);
    const std::int32_t version = f.world.guildVersion;
    // An unknown update type returns k1 but still raises guildVersion.
    EXPECT_EQ(f.apply("resultGuildUpdate", R"({"type":"something_new"})"), k1);
    EXPECT_EQ(f.world.guildVersion, version + 1);

    f.world.guildInviteId = "inv";
    f.apply("resultGuildInvite", R"({"invite_id":"inv","guild_name":"Elm","guild_tag":"ELM","inviter_name":"Ann"})");
    EXPECT_TRUE(f.world.guildInvite);
    // This error text clears the pending invite and its id, and is kept in guildErrors.
    EXPECT_EQ(f.apply("resultGuildError", R"({"message":"Invite has expired or does not exist."})"), k0);
    EXPECT_FALSE(f.world.guildInvite);
    EXPECT_EQ(f.world.guildInviteId, "");
    EXPECT_EQ(f.world.guildErrors.back(), "Invite has expired or does not exist.");

    // The first disband adds a chat line; the second returns k1.
    EXPECT_EQ(f.apply("resultGuildDisbanded", "{}"), k0);
    EXPECT_EQ(f.world.guildChatLines.back().text, "You are no longer in a guild.");
    EXPECT_EQ(f.apply("resultGuildDisbanded", "{}"), k1);
    // An invite after the disband adds a system chat line.
    f.apply("resultGuildInvite", R"({"invite_id":"i2","guild_name":"Elm","guild_tag":"ELM","inviter_name":"Ann"})");
    EXPECT_TRUE(f.world.guildChatLines.back().system);
    // Guild info clears the pending invite and posts the motd as a chat line.
    EXPECT_EQ(f.apply("resultGuildInfo", R"({"guild_id":"g","motd":"Welcome"})"), k0);
    EXPECT_FALSE(f.world.guildInvite);
    EXPECT_EQ(f.world.guildChatLines.back().text, "Welcome");

    // Zero earnings return k1 and are not recorded; 12 is recorded.
    EXPECT_EQ(f.apply("resultMarketEarningsNotification", R"({"uncollected_earnings":0})"), k1);
    EXPECT_EQ(f.apply("resultMarketEarningsNotification", R"({"uncollected_earnings":12})"), k0);
    EXPECT_EQ(f.world.marketEarnings, std::vector<std::int64_t>{12});
}

TEST(QuestHandlers, ProgressMarkersAcceptTurnInAndLog) {
    BootstrappedWorld f;
    // q9 is not a held quest, so its progress returns k1.
    EXPECT_EQ(f.apply("resultQuestProgress", R"({"quest_id":"q9","objective_id":"o"})"), k1);
    // The same objective twice keeps one progress entry with the latest count, 2.
    f.apply("resultQuestProgress", R"({"quest_id":"q1","objective_id":"o1","current_count":1})");
    f.apply("resultQuestProgress", R"({"quest_id":"q1","objective_id":"o1","current_count":2})");
    ASSERT_EQ(f.world.quests.player_quests[0].progress.size(), 1u);
    EXPECT_EQ(f.world.quests.player_quests[0].progress[0].current_count, 2);

    // quest_complete sets the held quest's status; for an unknown quest it returns k1.
    EXPECT_EQ(f.apply("resultQuestMarkerUpdate", R"({"type":"quest_complete","quest_id":"q1"})"), k0);
    EXPECT_EQ(f.world.quests.player_quests[0].status, "complete");
    EXPECT_EQ(f.apply("resultQuestMarkerUpdate", R"({"type":"quest_complete","quest_id":"q9"})"), k1);

    // Accepting the held q1 again adds no second entry but replaces the definition's title.
    f.apply("resultAcceptQuest", R"({"quest_state":{"quest_id":"q1","status":"active"},"quest_def":{"id":"q1","title":"Again"}})");
    EXPECT_EQ(f.world.quests.player_quests.size(), 1u);
    EXPECT_EQ(f.world.quests.quest_definitions[0].title, "Again");

    const std::int32_t version = f.world.questsVersion;
    // A log entry for an unknown quest returns k1 and leaves questsVersion as it was.
    EXPECT_EQ(f.apply("resultQuestLog", R"([{"quest_id":"q9","status":"x"}])"), k1);
    EXPECT_EQ(f.world.questsVersion, version);

    // Turning in the repeatable q1 removes it, and the own inventory ends with one item.
    EXPECT_EQ(f.apply("resultTurnInQuest", R"({"quest_id":"q1","is_repeatable":true,"inventory_items":[{"id":"gold"}]})"), k0);
    EXPECT_TRUE(f.world.quests.player_quests.empty());
    EXPECT_EQ(f.world.inventory.items().size(), 1u);

    // The same entry type and id merge: the count becomes 4 and the empty name keeps "Ore"; the
    // "quest" type is a separate entry, and the three applies give collectionVersion 3.
    f.apply("resultCollectionJournal", R"([{"entry_type":"item","entry_id":"ore","entry_name":"Ore","obtained_count":1}])");
    f.apply("resultCollectionNewEntry", R"({"entry_type":"item","entry_id":"ore","entry_name":"","obtained_count":4})");
    f.apply("resultCollectionNewEntry", R"({"entry_type":"quest","entry_id":"ore","obtained_count":1})");
    ASSERT_EQ(f.world.collection.size(), 2u);
    EXPECT_EQ(f.world.collection[0].obtained_count, 4);
    EXPECT_EQ(f.world.collection[0].entry_name, "Ore");
    EXPECT_EQ(f.world.collectionVersion, 3);
}

TEST(StationHandlers, CraftingTimersAndWork) {
    BootstrappedWorld f;
    // busyUntil 2100 is 1100 ms past the clock's 1000 for a 1000 ms duration; the one-shot ends at
    // the same time, and the cast carries an empty abilityId.
    EXPECT_EQ(f.apply("resultSmithStart", R"({"character_id":"me","station_id":"anvil1","duration":1000})"), k0);
    ASSERT_NE(f.world.stations.findTimer("anvil1"), nullptr);
    EXPECT_EQ(f.world.stations.findTimer("anvil1")->busyUntil, 2100);
    EXPECT_EQ(f.me().spritesheet_selected, "melee_downright");  // turned towards the anvil at (20, 20)
    EXPECT_EQ(f.me().oneShot->until, 2100);
    ASSERT_TRUE(f.me().cast);
    EXPECT_EQ(f.me().cast->abilityId, "");
    EXPECT_EQ(f.me().cast->durationMs, 1000);

    // batch_remaining 2 returns k1 and keeps the timer; 0 returns k0 and removes it.
    EXPECT_EQ(f.apply("resultSmithComplete", R"({"station_id":"anvil1","batch_remaining":2})"), k1);
    EXPECT_NE(f.world.stations.findTimer("anvil1"), nullptr);
    EXPECT_EQ(f.apply("resultSmithComplete", R"({"station_id":"anvil1","batch_remaining":0})"), k0);
    EXPECT_EQ(f.world.stations.findTimer("anvil1"), nullptr);

    // The cook timer stays after its completion, with completeUntil 2500.
    f.apply("resultCookingFireAdded", R"({"id":"fire","zone_id":"z1"})");
    f.apply("resultCookStart", R"({"character_id":"me","station_id":"fire","duration":500})");
    EXPECT_EQ(f.apply("resultCookComplete", R"({"station_id":"fire","batch_remaining":0})"), k0);
    EXPECT_EQ(f.world.stations.findTimer("fire")->completeUntil, 2500);

    // A harvest by an unknown character returns k1 and starts no timer.
    EXPECT_EQ(f.apply("resultHarvestStart", R"({"character_id":"ghost","station_id":"anvil1","duration":5})"), k1);
    EXPECT_EQ(f.world.stations.findTimer("anvil1"), nullptr);
    f.me().spritesheet_selected = "idle_left";
    // An own harvest returns k0 but neither turns the character nor sets a timer on anvil1.
    EXPECT_EQ(f.apply("resultHarvestStart", R"({"character_id":"me","station_id":"anvil1","duration":5})"), k0);
    EXPECT_EQ(f.me().spritesheet_selected, "idle_left");  // no turn for a harvest
    EXPECT_EQ(f.world.stations.findTimer("anvil1"), nullptr);

    // Mining turns the own character the same way the smith start did; for an unknown character it
    // returns k1.
    EXPECT_EQ(f.apply("resultMineStart", R"({"character_id":"me","zone_item_id":"zi1","duration":300})"), k0);
    EXPECT_EQ(f.me().spritesheet_selected, "melee_downright");
    EXPECT_EQ(f.apply("resultMineStart", R"({"character_id":"ghost","zone_item_id":"zi1","duration":300})"), k1);

    // An unknown character's cancel returns k1; the own cancel ends the cast and leaves it idle,
    // still facing down-right.
    EXPECT_EQ(f.apply("resultCraftCancelled", R"({"character_id":"ghost","target_id":""})"), k1);
    EXPECT_EQ(f.apply("resultCraftCancelled", R"({"character_id":"me"})"), k0);
    EXPECT_FALSE(f.me().cast);
    EXPECT_EQ(f.me().spritesheet_selected, "idle_downright");

    // 5000 ms on, past completeUntil, the tick removes the cook timer.
    f.clock.advance(5000);
    f.world.tick();
    EXPECT_EQ(f.world.stations.findTimer("fire"), nullptr);
}

TEST(StationHandlers, RecipesAndPlots) {
    BootstrappedWorld f;
    // r1 is already known, so learning it again returns k1.
    EXPECT_EQ(f.world.knownRecipes.listFor(StationKind::Smithing).size(), 1u);
    EXPECT_EQ(f.apply("resultLearnRecipe", R"({"recipe_type":"smithing","recipe_id":"r1"})"), k1);
    // brew_time_minutes 2 becomes 2 * 60 * 1000 = 120000 ms.
    EXPECT_EQ(f.apply("resultLearnRecipe", R"({"recipe_type":"alchemy","id":"p1","brew_time_minutes":2})"), k0);
    EXPECT_EQ(f.world.knownRecipes.listFor(StationKind::Alchemy)[0].duration_ms, 120000);

    f.apply("resultFarmPlotAdded", R"({"id":"plot","zone_id":"z1"})");
    // An unknown id in the list does not stop the known plot from updating, and the result is k0.
    EXPECT_EQ(f.apply("resultFarmPlotsUpdated", R"([{"id":"none","growth_stage":1},{"id":"plot","growth_stage":2}])"), k0);
    EXPECT_EQ(f.world.stations.findStation("plot")->growth_stage, 2);
    EXPECT_EQ(f.apply("resultFarmPlotUpdated", R"({"id":"plot","zone_id":"z1","growth_stage":3})"), k0);
    EXPECT_EQ(f.world.stations.findStation("plot")->growth_stage, 3);
    // Loading the farm plots leaves knownRecipes.version unchanged.
    const std::int32_t recipes = f.world.knownRecipes.version;
    f.apply("resultWorldState_FarmPlots", R"([])");
    EXPECT_EQ(f.world.knownRecipes.version, recipes);
}

TEST(FactionHandlers, StandingUpdates) {
    testsupport::FakeClock clock;
    // A bare world holds no standings to update, so the update returns k1.
    World world(&clock);
    EXPECT_EQ(world.apply("resultFactionStandingUpdate", json::parse(R"({"factions":[{"id":"f1"}]})")), k1);

    BootstrappedWorld f;
    // f1 drops to -60 and turns from Neutral to Hostile, which records one change marked worse; f2
    // at 10 records no change.
    EXPECT_EQ(f.apply("resultFactionStandingUpdate", R"({"factions":[{"id":"f1","name":"Guards","standing":-60},
        {"id":"f2","name":"Thieves","standing":10}]})"), k0);
    ASSERT_EQ(f.world.factionChanges.size(), 1u);
    EXPECT_EQ(f.world.factionChanges[0].name, "Guards");
    EXPECT_EQ(f.world.factionChanges[0].oldAttitude, Attitude::Neutral);
    EXPECT_EQ(f.world.factionChanges[0].newAttitude, Attitude::Hostile);
    EXPECT_TRUE(f.world.factionChanges[0].worse);
    // Both factions are in the list, with f1's new standing.
    EXPECT_EQ(f.world.factions->list.size(), 2u);
    EXPECT_EQ(f.world.factions->list[0].standing, -60);
    const std::int32_t version = f.world.factionsVersion;
    // An empty faction list returns k0 but leaves factionsVersion alone.
    EXPECT_EQ(f.apply("resultFactionStandingUpdate", R"({"factions":[]})"), k0);
    EXPECT_EQ(f.world.factionsVersion, version);
}

TEST(PartyHandlers, UpdatesInvitesErrorsAndDisbands) {
    BootstrappedWorld f;
    // A disband raises both partyVersion and partyDisbandCount to 1.
    EXPECT_EQ(f.apply("resultPartyDisbanded", "{}"), k0);
    EXPECT_EQ(f.world.partyVersion, 1);
    EXPECT_EQ(f.world.partyDisbandCount, 1);

    // The first invite gets serial 1.
    f.apply("resultPartyInvite", R"({"inviter_name":"Bo"})");
    ASSERT_TRUE(f.world.partyInvite);
    EXPECT_EQ(f.world.partyInvite->serial, 1u);
    // An unrelated error keeps the invite; "That party is full." clears it, and both errors are
    // kept.
    f.apply("resultPartyError", R"({"message":"Something else."})");
    EXPECT_TRUE(f.world.partyInvite);
    f.apply("resultPartyError", R"({"message":"That party is full."})");
    EXPECT_FALSE(f.world.partyInvite);
    EXPECT_EQ(f.world.partyErrors.size(), 2u);

    // The next invite gets serial 2.
    f.apply("resultPartyInvite", R"({"inviter_name":"Cy"})");
    EXPECT_EQ(f.world.partyInvite->serial, 2u);
    // The payload is a JSON string holding the party as text; it is read as an object, and the
    // update clears the pending invite.
    EXPECT_EQ(f.apply("resultPartyUpdate", R"("{\"party_id\":\"p\",\"leader_id\":\"me\",\"members\":[{\"id\":\"me\",\"name\":\"Me\"}]}")"), k0);
    EXPECT_FALSE(f.world.partyInvite);
    ASSERT_TRUE(f.world.party);
    EXPECT_EQ(f.world.party->members[0].name, "Me");
}

}  // namespace
}  // namespace talmire::game
