/*
 * Tests the readers that turn server message payloads into typed records, each returning either a
 * record or an error text. A table pairs each reader with a payload and the exact error expected,
 * or "ok". Every payload is read twice: once as a JSON value and once as JSON text inside a string
 * passed through readPayloadJson, and both reads must agree. A second test checks read values,
 * showing which fields get defaults, coerce from strings, or are dropped rather than failing.
 */
#include "game/world/MessageRecords.h"

#include <functional>

#include <gtest/gtest.h>

#include "game/crafting/CraftRecords.h"
#include "game/world/EquipmentUpdate.h"

namespace talmire::game {
namespace {

// Collapses a result to "ok" on success or to its error text, so success and failure can sit in
// one table column.
template <class T>
std::string errorOf(const ReadResult<T>& result) {
    return result ? std::string("ok") : result.error();
}

// Every reader over one table: the payload as a JSON value and as JSON text must read the same.
TEST(MessageRecords, ErrorTexts) {
    using Reader = std::function<std::string(const json&)>;
// Wraps each reader so all the differently typed results fit one std::function signature.
#define READER(f) Reader([](const json& v) { return errorOf(f(v)); })
    // An empty string counts as a missing key, so "character_id": "" fails just like an absent
    // key. Nested readers put the field name in front of their errors, such as
    // "layered_appearance: missing 'body'". FarmPlotsUpdated puts the element index in front. For
    // SprintMeter the wrong type of 'rate' is reported before the max_ms check, and a null
    // 'enraged' counts as missing.
    struct Case { Reader read; const char* json; const char* error; } cases[] = {
        {READER(readRemoveCharacter), R"({"character_id": "c"})", "ok"},
        {READER(readRemoveCharacter), R"([])", "RemoveCharacter is not an object"},
        {READER(readRemoveCharacter), R"({"character_id": ""})", "missing 'character_id'"},
        {READER(readMoveCharacter), R"([{"character_id": "a"}, 5])", "ok"},
        {READER(readMoveCharacter), R"({"character_id": "a"})", "MoveCharacter is not a non-empty array"},
        {READER(readMoveCharacter), R"([])", "MoveCharacter is not a non-empty array"},
        {READER(readMoveCharacter), R"([{"x": 1}])", "missing 'character_id'"},
        {READER(readCharacterWalkTo), R"({"uuid": "u"})", "missing 'options'"},
        {READER(readCharacterWalkTo), R"("walk")", "missing 'options'"},
        {READER(readCharacterWalkTo), R"({"uuid": [], "options": {}})", "field 'uuid' has the wrong type"},
        {READER(readCharacterWalkTo), R"({"options": {"x": 1}})", "missing 'character_id'"},
        {READER(readCharacterWalkTo), R"({"options": 3})", "options is not an object"},
        {READER(readSkillGain), R"({"skill_name": "skill_mining", "skill_value": "x"})", "field 'skill_value' has the wrong type"},
        {READER(readSprintMeter), R"({"max_ms": 0})", "SprintMeter: max_ms must be above 0"},
        {READER(readSprintMeter), R"({})", "SprintMeter: max_ms must be above 0"},
        {READER(readSprintMeter), R"({"max_ms": "1500"})", "ok"},
        {READER(readSprintMeter), R"({"max_ms": 0, "rate": "fast"})", "field 'rate' has the wrong type"},
        {READER(readSprintChanged), R"({"character_id": "c", "sprinting": "maybe"})", "field 'sprinting' has the wrong type"},
        {READER(readCraftStart), R"({"station_id": "s"})", "missing 'character_id'"},
        {READER(readCraftStart), R"(7)", "craft start is not an object"},
        {READER(readCraftComplete), R"({})", "ok"},
        {READER(readCraftComplete), R"(null)", "craft complete is not an object"},
        {READER(readCraftCancelled), R"({"character_id": "c", "action": {}})", "field 'action' has the wrong type"},
        {READER(readCookingFireState), R"({"id": "f"})", "missing 'state'"},
        {READER(readCookingFireState), R"([])", "cooking fire state is not an object"},
        {READER(readFarmPlotsUpdated), R"([{"id": "p"}, {"growth_stage": 2}])", "FarmPlotsUpdated[1]: missing 'id'"},
        {READER(readFarmPlotsUpdated), R"({})", "FarmPlotsUpdated is not an array"},
        {READER(readFarmPlotsUpdated), R"([3])", "FarmPlotsUpdated[0]: plot update is not an object"},
        {READER(readMineStart), R"({"character_id": "c", "harvest_sound": {"loop_delay_min": "soon"}})", "ok"},
        {READER(readMineStart), R"({"duration": 5})", "missing 'character_id'"},
        {READER(readDestroyObject), R"([{"id": "x1"}])", "ok"},
        {READER(readDestroyObject), R"({"id": "x1"})", "DestroyObject is not a non-empty array"},
        {READER(readDestroyObject), R"([])", "DestroyObject is not a non-empty array"},
        {READER(readDestroyObject), R"([5])", "DestroyObject is not an object"},
        {READER(readMountChanged), R"({"mounted": true})", "missing 'character_id'"},
        {READER(readMountFailed), R"({})", "ok"},
        {READER(readMountFailed), R"({"message": false})", "field 'message' has the wrong type"},
        {READER(readNpcEnrage), R"({"character_id": "n", "enraged": false})", "ok"},
        {READER(readNpcEnrage), R"({"character_id": "n"})", "missing 'enraged'"},
        {READER(readNpcEnrage), R"({"character_id": "n", "enraged": null})", "missing 'enraged'"},
        {READER(readNpcEnrage), R"({"enraged": true})", "missing 'character_id'"},
        {READER(readNpcAggroSound), R"({"character_id": "n"})", "missing 'sound_playlist_id'"},
        {READER(readCharacterHideHelm), R"({"character_id": "c", "layered_appearance": {"hair": "x"}})",
         "layered_appearance: missing 'body'"},
        {READER(readCharacterEquipmentUpdate), R"({"character_id": "c", "vitals": {"hp": "?"}})",
         "vitals: field 'hp' has the wrong type"},
        {READER(readCharacterEquipmentUpdate), R"({"character_id": "c", "effective_stats": []})",
         "effective_stats: effective_stats is not an object"},
        {READER(readCharacterEquipmentUpdate), R"({"character_id": "c", "equipment_bonuses": {"armor": []}})",
         "equipment_bonuses: field 'armor' has the wrong type"},
        {READER(readCharacterEquipmentUpdate), R"({"character_id": "c", "layered_appearance": "x"})",
         "layered_appearance: layered_appearance is not an object"},
        {READER(readCharacterInventoryItemDrop), R"("drop")", "missing 'object_data'"},
        {READER(readCharacterInventoryItemDrop), R"({"object_data": null})", "missing 'object_data'"},
        {READER(readCharacterInventoryItemDrop), R"({"object_data": {"x": 1}})", "missing 'id'"},
        {READER(readCharacterInventoryItemDrop), R"({"object_data": 4})", "zone item is not an object"},
        {READER(readUpdateCharacterAnimation), R"({"character_id": "c"})", "missing 'animation'"},
        {READER(readUpdateCharacterAnimation), R"({"character_id": "c", "animation": "a", "duration_ms": true})",
         "field 'duration_ms' has the wrong type"},
    };
#undef READER
    // Each case is checked both ways, so any reader that worked on JSON values but not on
    // text-wrapped payloads would fail here.
    for (const auto& c : cases) {
        const json value = json::parse(c.json);
        EXPECT_EQ(c.read(value), c.error) << c.json;
        // dump() turns the value back into text, and wrapping it in json() makes a JSON string,
        // the text form readPayloadJson has to unwrap.
        const auto fromText = readPayloadJson(json(value.dump()));
        ASSERT_TRUE(fromText.has_value());
        EXPECT_EQ(c.read(*fromText), c.error) << "as text: " << c.json;
    }
}

TEST(MessageRecords, Values) {
    // Only the first element of the array is read; the second character is ignored.
    const auto move = readMoveCharacter(json::parse(R"([{"character_id": "a", "x": 1}, {"character_id": "b", "x": 2}])"));
    EXPECT_EQ(move->character_id, "a");
    EXPECT_EQ(move->x, 1);

    // speed is absent from options and defaults to 7.0, x is read from the string "3", and uuid
    // comes from the outer object.
    const auto walk = readCharacterWalkTo(json::parse(R"({"uuid": "u", "options": {"character_id": "c", "x": "3", "notes": "click"}})"));
    ASSERT_TRUE(walk.has_value());
    EXPECT_EQ(walk->speed, 7.0);
    EXPECT_EQ(walk->x, 3);
    EXPECT_EQ(walk->uuid, "u");
    EXPECT_EQ(walk->notes, "click");

    EXPECT_EQ(readSprintMeter(json::parse(R"({"max_ms": "1500", "level_ms": 20, "rate": 0.5})"))->max_ms, 1500);

    // A harvest_sound with a badly typed field does not fail the read, as the error table shows;
    // it is simply dropped.
    const auto mine = readMineStart(json::parse(R"({"character_id": "c", "harvest_sound": {"loop_delay_min": "soon"}})"));
    EXPECT_FALSE(mine->harvest_sound.has_value());
    const auto mineWithSound = readMineStart(json::parse(R"({"character_id": "c", "duration": 900,
        "harvest_sound": {"id": "pick", "file_path": "pick.ogg", "loop_delay_max": 300}})"));
    ASSERT_TRUE(mineWithSound->harvest_sound.has_value());
    EXPECT_EQ(mineWithSound->harvest_sound->loop_delay_max, 300);

    const auto complete = readCraftComplete(json::parse("{}"));
    EXPECT_EQ(complete->quantity, 0);
    EXPECT_EQ(complete->station_id, "");

    EXPECT_EQ(*readDestroyObject(json::parse(R"([{"id": "x1"}])")), "x1");
    EXPECT_FALSE(readNpcEnrage(json::parse(R"({"character_id": "n", "enraged": false})"))->enraged);
    // The string "1" reads as true for a boolean field.
    EXPECT_TRUE(readNpcEnrage(json::parse(R"({"character_id": "n", "enraged": "1"})"))->enraged);

    // A numeric sound_playlist_id reads as an empty string here instead of failing the whole
    // message.
    const auto mount = readMountChanged(json::parse(R"({"character_id": "c", "mounted": 1, "sound_playlist_id": 5,
        "trot_sound_playlist_id": "trot", "mount_ride_layers": {"meta": "m", "saddle": "s", "bridle": "b",
        "reins": "r", "front": "f", "gallop": "g"}})"));
    ASSERT_TRUE(mount.has_value());
    EXPECT_EQ(mount->sound_playlist_id, "");
    EXPECT_EQ(mount->trot_sound_playlist_id, "trot");
    EXPECT_EQ(mount->mount_ride_layers.gallop, "g");

    const auto helm = readCharacterHideHelm(json::parse(R"({"character_id": "c", "hide_helm": true,
                                                      "layered_appearance": {"body": "b"}})"));
    ASSERT_TRUE(helm->layered_appearance.has_value());
    EXPECT_EQ(helm->layered_appearance->body, "b");

    // Although the payload sends total_armor 5, it reads as 0 without equipment_bonuses; the full
    // payload below reads 7 when bonuses are present.
    const auto noBonuses = readCharacterEquipmentUpdate(json::parse(R"({"character_id": "c", "total_armor": 5})"));
    ASSERT_TRUE(noBonuses.has_value());
    EXPECT_EQ(noBonuses->total_armor, 0);
    EXPECT_FALSE(noBonuses->spritesheet_id.has_value());
    EXPECT_FALSE(noBonuses->vitals.has_value());
    // An empty spritesheet_id stays a present, empty optional, unlike the absent one above.
    // hit_sound_playlist_id is read from inside slot_data.
    const auto full = readCharacterEquipmentUpdate(json::parse(R"({"character_id": "c", "action": "set",
        "slot_name": "main_hand", "vitals": {"hp": 5}, "effective_stats": {"stat_int": 4},
        "equipment_bonuses": {"armor": 2}, "total_armor": 7, "spritesheet_id": "",
        "slot_data": {"hit_sound_playlist_id": "axe"}})"));
    ASSERT_TRUE(full.has_value()) << full.error();
    EXPECT_EQ(full->vitals->hp, 5);
    EXPECT_EQ(full->effective_stats->stat_int, 4);
    EXPECT_EQ(full->equipment_bonuses->armor, 2);
    EXPECT_EQ(full->total_armor, 7);
    EXPECT_EQ(full->spritesheet_id, std::optional<std::string>(""));
    EXPECT_EQ(full->hit_sound_playlist_id, "axe");

    // The dropped item's fields, x among them, come from the nested object_data.
    const auto drop = readCharacterInventoryItemDrop(json::parse(R"({"object_data": {"id": "z", "x": 4}})"));
    EXPECT_EQ(drop->x, 4);
    // A numeric string growth_stage is turned into the integer 2.
    const auto plots = readFarmPlotsUpdated(json::parse(R"([{"id": "p", "growth_stage": "2"}])"));
    EXPECT_EQ((*plots)[0].growth_stage, 2);
}

}  // namespace
}  // namespace talmire::game
