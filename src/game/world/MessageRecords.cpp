#include "game/world/MessageRecords.h"

#include <cmath>

#include "game/records/SaturatingMath.h"

namespace talmire::game {
namespace {

// A record without a look clears the character's: the look is a default when absent.
std::optional<LayeredAppearance> appearanceMember(ObjectReader& reader) {
    const json* member = reader.findOrDefault("layered_appearance");
    if (member == nullptr) return std::nullopt;
    auto look = readLayeredAppearance(*member);
    reader.noteError(look, "layered_appearance");
    if (!look) return std::nullopt;
    return std::move(*look);
}

}  // namespace

ReadResult<std::string> readRemoveCharacter(const json& payload) {
    ObjectReader reader(payload, "RemoveCharacter");
    std::string id = reader.requireString("character_id");
    return reader.finish(std::move(id));
}

ReadResult<CharacterPosition> readMoveCharacter(const json& payload) {
    auto first = singlePayloadObject(payload, "MoveCharacter");
    if (!first) return std::unexpected(std::move(first.error()));
    return readCharacterPosition(**first);
}

ReadResult<CharacterWalkTo> readCharacterWalkTo(const json& payload) {
    ObjectReader reader(payload, "CharacterWalkTo");
    CharacterWalkTo walk;
    walk.uuid = reader.optionalString("uuid");
    const json* options = reader.find("options");
    if (options == nullptr) return std::unexpected(std::string("missing 'options'"));
    ObjectReader inner(*options, "options");
    walk.character_id = inner.requireString("character_id");
    walk.x = inner.optionalPosition("x", 0.0);
    walk.y = inner.optionalPosition("y", 0.0);
    walk.speed = inner.optionalNumber("speed", 7.0);
    walk.notes = inner.optionalString("notes");
    if (reader.hasError()) return std::unexpected(reader.error());
    return inner.finish(std::move(walk));
}

ReadResult<SkillGain> readSkillGain(const json& payload) {
    ObjectReader reader(payload, "SkillGain");
    SkillGain gain;
    gain.skill_name = reader.requireString("skill_name");
    gain.skill_value = reader.optionalInt("skill_value", 0);
    return reader.finish(std::move(gain));
}

ReadResult<SprintMeter> readSprintMeter(const json& payload) {
    ObjectReader reader(payload, "SprintMeter");
    SprintMeter meter;
    meter.sprinting = reader.optionalBool("sprinting");
    meter.level_ms = reader.optionalInt("level_ms", 0);
    meter.max_ms = reader.optionalInt("max_ms", 0);
    meter.start_ms = reader.optionalInt("start_ms", 0);
    meter.rate = reader.optionalNumber("rate", 0.0);
    if (!reader.hasError() && meter.max_ms <= 0) reader.fail("SprintMeter: max_ms must be above 0");
    return reader.finish(meter);
}

std::int64_t SprintMeter::levelAt(std::int64_t now) const {
    const std::int64_t sinceArrival = subtractSaturated(now, receivedAt);
    const double elapsed = sinceArrival > 0 ? static_cast<double>(sinceArrival) : 0.0;
    double value = std::trunc(elapsed * rate + static_cast<double>(level_ms));
    // Clamped before the conversion: a hostile rate may give NaN or a value beyond int64.
    if (std::isnan(value) || value < 0) value = 0;
    const double top = static_cast<double>(max_ms > 0 ? max_ms : 0);
    if (value >= top) return max_ms > 0 ? max_ms : 0;
    return static_cast<std::int64_t>(value);
}

ReadResult<SprintChanged> readSprintChanged(const json& payload) {
    ObjectReader reader(payload, "SprintChanged");
    SprintChanged changed;
    changed.character_id = reader.requireString("character_id");
    changed.sprinting = reader.optionalBool("sprinting");
    changed.cause = reader.optionalString("cause");
    return reader.finish(std::move(changed));
}

ReadResult<CraftStart> readCraftStart(const json& payload) {
    ObjectReader reader(payload, "craft start");
    CraftStart start;
    start.character_id = reader.requireString("character_id");
    start.station_id = reader.optionalString("station_id");
    start.duration = reader.optionalInt("duration", 0);
    start.recipe_name = reader.optionalString("recipe_name");
    start.batch_current = reader.optionalInt("batch_current", 0);
    start.batch_total = reader.optionalInt("batch_total", 0);
    return reader.finish(std::move(start));
}

ReadResult<CraftComplete> readCraftComplete(const json& payload) {
    ObjectReader reader(payload, "craft complete");
    CraftComplete complete;
    complete.station_id = reader.optionalString("station_id");
    complete.recipe_name = reader.optionalString("recipe_name");
    complete.output_name = reader.optionalString("output_name");
    complete.quantity = reader.optionalInt("quantity", 0);
    complete.batch_remaining = reader.optionalInt("batch_remaining", 0);
    complete.batch_total = reader.optionalInt("batch_total", 0);
    return reader.finish(std::move(complete));
}

ReadResult<CraftCancelled> readCraftCancelled(const json& payload) {
    ObjectReader reader(payload, "craft cancelled");
    CraftCancelled cancelled;
    cancelled.character_id = reader.requireString("character_id");
    cancelled.action = reader.optionalString("action");
    cancelled.target_id = reader.optionalString("target_id");
    return reader.finish(std::move(cancelled));
}

ReadResult<CookingFireState> readCookingFireState(const json& payload) {
    ObjectReader reader(payload, "cooking fire state");
    CookingFireState fire;
    fire.id = reader.requireString("id");
    fire.state = reader.requireString("state");
    fire.cooks = reader.optionalInt("cooks", 0);
    return reader.finish(std::move(fire));
}

ReadResult<PlotUpdate> readPlotUpdate(const json& payload) {
    ObjectReader reader(payload, "plot update");
    PlotUpdate plot;
    plot.id = reader.requireString("id");
    plot.growth_stage = reader.optionalInt("growth_stage", 0);
    return reader.finish(std::move(plot));
}

ReadResult<std::vector<PlotUpdate>> readFarmPlotsUpdated(const json& payload) {
    return readArray(payload, "FarmPlotsUpdated", readPlotUpdate);
}

ReadResult<MineStart> readMineStart(const json& payload) {
    ObjectReader reader(payload, "mine start");
    MineStart start;
    start.character_id = reader.requireString("character_id");
    start.zone_item_id = reader.optionalString("zone_item_id");
    start.duration = reader.optionalInt("duration", 0);
    // A bad harvest sound only loses the sound, never the message.
    ObjectReader soundReader(payload, "mine start");
    start.harvest_sound = readLoopingSound(soundReader, "harvest_sound");
    if (soundReader.hasError()) start.harvest_sound.reset();
    return reader.finish(std::move(start));
}

ReadResult<std::string> readDestroyObject(const json& payload) {
    auto first = singlePayloadObject(payload, "DestroyObject");
    if (!first) return std::unexpected(std::move(first.error()));
    ObjectReader reader(**first, "DestroyObject");
    std::string id = reader.requireString("id");
    return reader.finish(std::move(id));
}

ReadResult<MountChanged> readMountChanged(const json& payload) {
    ObjectReader reader(payload, "MountChanged");
    MountChanged changed;
    changed.character_id = reader.requireString("character_id");
    changed.mounted = reader.optionalBool("mounted");
    changed.mount_spritesheet_id = reader.optionalString("mount_spritesheet_id");
    changed.mount_ride_layers = readMountRideLayers(payload);
    changed.cause = reader.optionalString("cause");
    changed.sound_playlist_id = stringMember(payload, "sound_playlist_id");
    changed.trot_sound_playlist_id = stringMember(payload, "trot_sound_playlist_id");
    changed.gallop_sound_playlist_id = stringMember(payload, "gallop_sound_playlist_id");
    changed.sprinting = reader.optionalBool("sprinting");
    return reader.finish(std::move(changed));
}

ReadResult<MountFailed> readMountFailed(const json& payload) {
    ObjectReader reader(payload, "MountFailed");
    MountFailed failed;
    failed.action = reader.optionalString("action");
    failed.reason = reader.optionalString("reason");
    failed.message = reader.optionalString("message");
    return reader.finish(std::move(failed));
}

ReadResult<NpcEnrage> readNpcEnrage(const json& payload) {
    ObjectReader reader(payload, "NpcEnrage");
    NpcEnrage enrage;
    enrage.character_id = reader.requireString("character_id");
    if (reader.find("enraged") == nullptr) {
        reader.fail("missing 'enraged'");
    } else {
        enrage.enraged = reader.optionalBool("enraged");
    }
    return reader.finish(std::move(enrage));
}

ReadResult<NpcAggroSound> readNpcAggroSound(const json& payload) {
    ObjectReader reader(payload, "NpcAggroSound");
    NpcAggroSound aggro;
    aggro.character_id = reader.requireString("character_id");
    aggro.sound_playlist_id = reader.requireString("sound_playlist_id");
    return reader.finish(std::move(aggro));
}

ReadResult<CharacterHideHelm> readCharacterHideHelm(const json& payload) {
    ObjectReader reader(payload, "CharacterHideHelm");
    CharacterHideHelm helm;
    helm.character_id = reader.requireString("character_id");
    helm.hide_helm = reader.optionalBool("hide_helm");
    helm.layered_appearance = appearanceMember(reader);
    return reader.finish(std::move(helm));
}

ReadResult<CharacterEquipmentUpdate> readCharacterEquipmentUpdate(const json& payload) {
    ObjectReader reader(payload, "CharacterEquipmentUpdate");
    CharacterEquipmentUpdate update;
    update.character_id = reader.requireString("character_id");
    update.action = reader.optionalString("action");
    update.slot_name = reader.optionalString("slot_name");
    update.layered_appearance = appearanceMember(reader);
    if (const json* vitals = reader.findOrDefault("vitals")) {
        ObjectReader nested(*vitals, "vitals");
        EquipmentVitals read;
        read.hp = nested.optionalNumber("hp", 0.0);
        read.mp = nested.optionalNumber("mp", 0.0);
        read.sp = nested.optionalNumber("sp", 0.0);
        if (nested.hasError()) {
            reader.fail("vitals: " + nested.error());
        } else {
            update.vitals = read;
        }
    }
    if (const json* stats = reader.findOrDefault("effective_stats")) {
        ObjectReader nested(*stats, "effective_stats");
        Stats read = readStats(nested, "");
        if (nested.hasError()) {
            reader.fail("effective_stats: " + nested.error());
        } else {
            update.effective_stats = read;
        }
    }
    update.equipment_bonuses = readEquipmentBonuses(reader);
    if (update.equipment_bonuses) {
        update.total_armor = reader.optionalNumber("total_armor", 0.0);
        update.total_weapon_power = reader.optionalNumber("total_weapon_power", 0.0);
    }
    if (reader.find("spritesheet_id") != nullptr) update.spritesheet_id = reader.optionalString("spritesheet_id");
    if (const json* slot = reader.findOrDefault("slot_data")) update.hit_sound_playlist_id = stringMember(*slot, "hit_sound_playlist_id");
    return reader.finish(std::move(update));
}

ReadResult<ZoneItem> readCharacterInventoryItemDrop(const json& payload) {
    const json* data = core::findField(payload, "object_data");
    if (data == nullptr || data->is_null()) return std::unexpected(std::string("missing 'object_data'"));
    return readZoneItem(*data);
}

ReadResult<UpdateCharacterAnimation> readUpdateCharacterAnimation(const json& payload) {
    ObjectReader reader(payload, "UpdateCharacterAnimation");
    UpdateCharacterAnimation update;
    update.character_id = reader.requireString("character_id");
    update.animation = reader.requireString("animation");
    update.duration_ms = reader.optionalInt("duration_ms", 0);
    return reader.finish(std::move(update));
}

}  // namespace talmire::game
