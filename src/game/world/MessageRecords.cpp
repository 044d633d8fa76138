/*
 * Turns the payloads of single result messages into the records declared alongside. Most readers
 * build an ObjectReader over the payload, or over the first element of an array payload. They pull
 * required and optional members into the record and hand it back through finish, which gives the
 * record or the first error met. Walk orders are read from a nested "options" object with a second
 * reader. SprintMeter also carries the one computed value here: its level is projected from the
 * time it arrived, so levelAt only means something once receivedAt has been stamped.
 */
#include "game/world/MessageRecords.h"

#include <cmath>

#include "game/records/SaturatingMath.h"

namespace talmire::game {
ReadResult<std::string> readRemoveCharacter(const json& payload) {
    ObjectReader reader(payload, "RemoveCharacter");
    std::string id = reader.requireString("character_id");
    return reader.finish(std::move(id));
}

ReadResult<CharacterPosition> readMoveCharacter(const json& payload) {
    auto first = singlePayloadObject(payload, "MoveCharacter");
    // When singlePayloadObject gives no element, its error is passed on as it stands; the position
    // itself comes from the shared position reader.
    if (!first) return std::unexpected(std::move(first.error()));
    return readCharacterPosition(**first);
}

ReadResult<CharacterWalkTo> readCharacterWalkTo(const json& payload) {
    ObjectReader reader(payload, "CharacterWalkTo");
    CharacterWalkTo walk;
    // The uuid sits on the outer object, while every walk member is read from the inner "options"
    // object.
    walk.uuid = reader.optionalString("uuid");
    const json* options = reader.find("options");
    // A missing "options" fails at once, before any walk member is read.
    if (options == nullptr) return std::unexpected(std::string("missing 'options'"));
    ObjectReader inner(*options, "options");
    walk.character_id = inner.requireString("character_id");
    // Absent coordinates fall to 0 and an absent speed to 7.0, matching the struct's own defaults
    // and kWalkSpeed.
    walk.x = inner.optionalPosition("x", 0.0);
    walk.y = inner.optionalPosition("y", 0.0);
    walk.speed = inner.optionalNumber("speed", 7.0);
    walk.notes = inner.optionalString("notes");
    // Only the inner reader is finished, so any error the outer reader met is checked here, and it
    // wins over an inner one.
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
    // Checked only when the members read cleanly, so an earlier error stays the one reported;
    // levelAt would give 0 for such a max anyway.
    if (!reader.hasError() && meter.max_ms <= 0) reader.fail("SprintMeter: max_ms must be above 0");
    return reader.finish(meter);
}

std::int64_t SprintMeter::levelAt(std::int64_t now) const {
    // Traced: level_ms 1000, rate 0.5, receivedAt 10000 and now 12000 give 2000 ms elapsed and a
    // value of 2000, returned as it is when max_ms is 2500 and capped to 1500 when max_ms is 1500.
    const std::int64_t sinceArrival = subtractSaturated(now, receivedAt);
    // A clock read earlier than the arrival counts as no time passed.
    const double elapsed = sinceArrival > 0 ? static_cast<double>(sinceArrival) : 0.0;
    double value = std::trunc(elapsed * rate + static_cast<double>(level_ms));
    // Clamped before the conversion: a hostile rate may give NaN or a value beyond int64.
    if (std::isnan(value) || value < 0) value = 0;
    // A max_ms of 0 or less makes the ceiling 0, so every value returns 0; the comparison is made
    // on the double, so only values below max_ms reach the integer cast.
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

ReadResult<std::string> readDestroyObject(const json& payload) {
    auto first = singlePayloadObject(payload, "DestroyObject");
    if (!first) return std::unexpected(std::move(first.error()));
    // The id is read from the array's first object, and any further elements are ignored.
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
    // Ride layers and the three sound playlists are read straight from the payload by helpers,
    // outside the reader.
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
    // An absent "enraged" must fail rather than read as not enraged, so its presence is checked
    // before the optional read.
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
    helm.layered_appearance = readAppearanceMember(reader);
    return reader.finish(std::move(helm));
}

ReadResult<ZoneItem> readCharacterInventoryItemDrop(const json& payload) {
    const json* data = core::findField(payload, "object_data");
    // A null "object_data" counts as missing; otherwise the whole item record is read by
    // readZoneItem.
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
