// The World's character handler: the character list, arrivals and departures, movement, vitals,
// equipment and appearance, skills, mounts and sprinting, and animations.

#include "game/world/EquipmentUpdate.h"
#include "game/items/ItemMessages.h"
#include "game/records/SaturatingMath.h"
#include "game/world/World.h"
#include "game/world/WorldResultCodes.h"

#include <string>

namespace talmire::game {
namespace {

// The id member of a character element as text; an integer id as its decimal text.
std::string elementId(const json& element) {
    // A non-object element, a missing id, or an id of any other type gives an empty string. That
    // can never match here, because the caller only compares when myCharacterId is non-empty.
    if (!element.is_object()) return {};
    const auto it = element.find("id");
    if (it == element.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    // dump turns an integer id into its decimal text, so an id of 42 matches "42".
    if (it->is_number_integer()) return it->dump();
    return {};
}

}  // namespace

// Reads copies of the records from a const payload. takeWorldStateCharacters moves them out of a
// mutable one. Both share replaceCharacters.
ReadResult<ApplyCode> World::onWorldStateCharacters(const json& payload) {
    return replaceCharacters(payload, readCharacter);
}

ReadResult<ApplyCode> World::takeWorldStateCharacters(json& payload) { return replaceCharacters(payload, takeCharacter); }

template <class Payload>
ReadResult<ApplyCode> World::replaceCharacters(Payload& payload, ReadResult<Character> (*readOne)(Payload&)) {
    // Each record goes straight into the new map as it is read; a failing one drops the map.
    std::map<std::string, Character, std::less<>> rebuilt;
    auto read = readArrayInto(payload, "characters", readOne, [&](Character&& character) {
        // Once rebuilt holds kMaxCharacters entries, new ids are refused. The own id and ids
        // already in the map still pass, because replacing an entry does not grow the map.
        if (rebuilt.size() >= kMaxCharacters && character.id != myCharacterId && !rebuilt.contains(character.id)) {
            refuseCharacter();
            return;
        }
        prepareCharacter(character);
        std::string id = character.id;
        rebuilt.insert_or_assign(std::move(id), std::move(character));
    });
    // A failed read returns before characters, inventory or effects are touched, so the old world
    // state remains.
    if (!read) return std::unexpected(read.error());
    const json* own = nullptr;
    // The raw element of the own character is found again so its inventory and ability slots can
    // be read from it.
    if (!myCharacterId.empty() && payload.is_array()) {
        for (const json& element : payload) {
            if (elementId(element) == myCharacterId) {
                own = &element;
                break;
            }
        }
    }
    if (own != nullptr) {
        // The inventory and the slots are both read before either is stored. A bad slot list
        // therefore returns an error with the inventory still unchanged.
        auto ownInventory = readCharacterInventory(*own);
        if (!ownInventory) return std::unexpected(ownInventory.error());
        std::optional<AbilityBarSlots> slots;
        const auto slotsMember = own->find("ability_slots");
        // A missing or null ability_slots member leaves the current bar as it is.
        if (slotsMember != own->end() && !slotsMember->is_null()) {
            auto read = readAbilitySlots(*slotsMember);
            if (!read) return std::unexpected(read.error());
            slots = std::move(*read);
        }
        Inventory read = std::move(*ownInventory);
        auto equipment = std::move(read).equipment();
        inventory.replace(std::move(read).items(), std::move(equipment));
        // A bar loaded from the character list bumps the bar version and counts as a load, not a
        // save.
        if (slots) {
            abilityBar = std::move(*slots);
            ++abilityBarVersion;
            ++abilityBarLoadCount;
        }
    }
    // Every full replacement drops all effects, including those of characters that appear again in
    // the new list.
    effects.clear();
    // When the list lacks the own character, its old entry is carried over, so the own character
    // survives a list that omits it.
    if (!rebuilt.contains(myCharacterId)) {
        const auto old = characters.find(myCharacterId);
        if (old != characters.end()) rebuilt.insert(std::move(*old));
    }
    characters = std::move(rebuilt);
    const Character* me = myCharacter();
    // The sprint meter is kept only while the own character exists and is mounted.
    if (me == nullptr || !me->mounted) sprintMeter.reset();
    return kApplied;
}

ReadResult<ApplyCode> World::onAddCharacter(const json& payload) { return addCharacter(readCharacter(payload)); }

ReadResult<ApplyCode> World::takeAddCharacter(json& payload) { return addCharacter(takeCharacter(payload)); }

// Handles three cases: the own character is refreshed in place, an unknown character is inserted
// if there is room, and a known character only takes a new guild tag.
ReadResult<ApplyCode> World::addCharacter(ReadResult<Character> record) {
    if (!record) return std::unexpected(record.error());
    Character* found = findCharacter(record->id);
    if (record->id == myCharacterId) {
        // The own character is never created here. Only the full character list can insert it.
        if (found == nullptr) return kNothing;
        const bool wasAlive = found->isAlive();
        found->vital_hp = record->vital_hp;
        found->vital_hp_max = record->vital_hp_max;
        found->vital_mp = record->vital_mp;
        found->vital_mp_max = record->vital_mp_max;
        found->vital_sp = record->vital_sp;
        found->vital_sp_max = record->vital_sp_max;
        found->is_dead = record->is_dead;
        found->stats = record->stats;
        found->effective_stats = record->effective_stats;
        found->skills = record->skills;
        found->equipment_bonuses = record->equipment_bonuses;
        found->total_armor = record->total_armor;
        found->total_weapon_power = record->total_weapon_power;
        found->mounted = record->mounted;
        found->mount_spritesheet_id = std::move(record->mount_spritesheet_id);
        found->mount_ride_layers = std::move(record->mount_ride_layers);
        found->trot_sound_playlist_id = std::move(record->trot_sound_playlist_id);
        found->gallop_sound_playlist_id = std::move(record->gallop_sound_playlist_id);
        found->guild_tag = std::move(record->guild_tag);
        // Sprinting holds only while mounted. An unmounted record clears both the flag and the
        // meter.
        found->sprinting = record->mounted && record->sprinting;
        if (!record->mounted) sprintMeter.reset();
        // When a character comes back to life, its animation is reset to idle facing down.
        if (!wasAlive && found->isAlive()) {
            found->oneShot.reset();
            found->spritesheet_selected = "idle_down";
            found->animation_step = 1;
        }
        return kApplied;
    }
    if (found == nullptr) {
        if (characters.size() >= kMaxCharacters) {
            refuseCharacter();
            return kNothing;
        }
        prepareCharacter(*record);
        std::string id = record->id;
        characters.insert_or_assign(std::move(id), std::move(*record));
        return kApplied;
    }
    // For other known characters, only the guild tag is taken. An unchanged tag reports kNothing.
    if (found->guild_tag == record->guild_tag) return kNothing;
    found->guild_tag = std::move(record->guild_tag);
    return kApplied;
}

ReadResult<ApplyCode> World::onRemoveCharacter(const json& payload) {
    auto id = readRemoveCharacter(payload);
    if (!id) return std::unexpected(id.error());
    // The own character is never removed. A removed character also loses all of its effects.
    if (*id == myCharacterId) return kNothing;
    const auto it = characters.find(*id);
    if (it == characters.end()) return kNothing;
    characters.erase(it);
    effects.removeTarget(*id);
    return kApplied;
}

ReadResult<ApplyCode> World::onCharacterWalkTo(const json& payload) {
    auto record = readCharacterWalkTo(payload);
    if (!record) return std::unexpected(record.error());
    Character* found = findCharacter(record->character_id);
    if (found == nullptr) return kNothing;
    // A new walk replaces any earlier walk. Position is left as it is until a move or position
    // update arrives.
    found->walk = CharacterWalk{std::move(record->uuid), {record->x, record->y}, record->speed,
                                std::move(record->notes)};
    return kApplied;
}

ReadResult<ApplyCode> World::onMoveCharacter(const json& payload) {
    auto record = readMoveCharacter(payload);
    if (!record) return std::unexpected(record.error());
    Character* found = findCharacter(record->character_id);
    if (found == nullptr) return kNothing;
    found->x = record->x;
    found->y = record->y;
    // Places the character at once, sets it idle and cancels any walk.
    found->setIdle();
    found->walk.reset();
    return kApplied;
}

ReadResult<ApplyCode> World::onUpdateCharacterPositionById(const json& payload) {
    auto record = readCharacterPosition(payload);
    if (!record) return std::unexpected(record.error());
    Character* found = findCharacter(record->character_id);
    if (found == nullptr) return kNothing;
    found->x = record->x;
    found->y = record->y;
    // Idle is set only when a walk was under way, so a standing character's current animation is
    // kept.
    if (found->walk) found->setIdle();
    found->walk.reset();
    return kApplied;
}

ReadResult<ApplyCode> World::onUpdateCharacterVitalsById(const json& payload) {
    auto list = readCharacterVitals(payload);
    if (!list) return std::unexpected(list.error());
    // Unknown ids are skipped. Death starts only on the change from alive to hp at or below zero,
    // so repeated zero-hp updates do not restart it. hp rising again does not revive here.
    for (const VitalsUpdate& entry : *list) {
        Character* found = findCharacter(entry.character_id);
        if (found == nullptr) continue;
        const bool wasAlive = found->isAlive();
        found->vital_hp = entry.vital_hp;
        found->vital_mp = entry.vital_mp;
        found->vital_sp = entry.vital_sp;
        if (wasAlive && found->vital_hp <= 0) startDeath(*found);
    }
    return kApplied;
}

ReadResult<ApplyCode> World::onCharacterEquipmentUpdate(const json& payload) {
    auto record = readCharacterEquipmentUpdate(payload);
    if (!record) return std::unexpected(record.error());
    // The own inventory slot is read from the raw payload. A slot that is present is set, an
    // absent slot with action "clear" is cleared, and anything else leaves the slot alone. This
    // happens before the character lookup.
    if (record->character_id == myCharacterId) {
        auto slot = readEquipmentSlotUpdate(payload);
        if (!slot) return std::unexpected(slot.error());
        if (*slot) {
            inventory.setEquipmentSlot(record->slot_name, std::move(**slot));
        } else if (record->action == "clear") {
            inventory.clearEquipmentSlot(record->slot_name);
        }
    }
    Character* found = findCharacter(record->character_id);
    if (found == nullptr) return kNothing;
    if (record->slot_name == "main_hand")
        found->main_hand_hit_sound_playlist_id = record->action == "set" ? record->hit_sound_playlist_id : "";
    // The appearance spritesheet only changes to a sheet that is loaded, and then the character is
    // reset to idle facing down.
    if (record->slot_name == "appearance" && record->spritesheet_id &&
        spritesheets.find(*record->spritesheet_id) != nullptr) {
        found->spritesheet_id = *record->spritesheet_id;
        found->spritesheet_selected = "idle_down";
        found->animation_step = 1;
    }
    if (record->vitals) {
        found->vital_hp = record->vitals->hp;
        found->vital_mp = record->vitals->mp;
        found->vital_sp = record->vitals->sp;
    }
    if (record->effective_stats) found->effective_stats = *record->effective_stats;
    // Armor and weapon power are only taken together with equipment bonuses.
    if (record->equipment_bonuses) {
        found->equipment_bonuses = *record->equipment_bonuses;
        found->total_armor = record->total_armor;
        found->total_weapon_power = record->total_weapon_power;
    }
    // The layered appearance is replaced on every update. appearanceSerial rises so a change can
    // be detected.
    found->layered_appearance = std::move(record->layered_appearance);
    ++found->appearanceSerial;
    return kApplied;
}

ReadResult<ApplyCode> World::onSkillGain(const json& payload) {
    auto record = readSkillGain(payload);
    if (!record) return std::unexpected(record.error());
    // A negative index means the skill name is unknown, and then nothing changes. Only the own
    // character's skills are updated.
    const std::int32_t index = skillIndex(record->skill_name);
    Character* me = myCharacter();
    if (index < 0 || me == nullptr) return kNothing;
    me->skills[static_cast<std::size_t>(index)] = record->skill_value;
    return kApplied;
}

ReadResult<ApplyCode> World::onCharacterHideHelm(const json& payload) {
    auto record = readCharacterHideHelm(payload);
    if (!record) return std::unexpected(record.error());
    Character* found = findCharacter(record->character_id);
    if (found == nullptr) return kNothing;
    found->hide_helm = record->hide_helm;
    found->layered_appearance = std::move(record->layered_appearance);
    // As with equipment updates, the serial is bumped so the new layered appearance can be
    // noticed.
    ++found->appearanceSerial;
    return kApplied;
}

ReadResult<ApplyCode> World::onMountChanged(const json& payload) {
    auto record = readMountChanged(payload);
    if (!record) return std::unexpected(record.error());
    Character* found = findCharacter(record->character_id);
    if (found == nullptr) return kNothing;
    found->mounted = record->mounted;
    found->mount_spritesheet_id = std::move(record->mount_spritesheet_id);
    found->mount_ride_layers = std::move(record->mount_ride_layers);
    found->trot_sound_playlist_id = std::move(record->trot_sound_playlist_id);
    found->gallop_sound_playlist_id = std::move(record->gallop_sound_playlist_id);
    // The flag can only be true while mounted. A dismount of the own character also drops the
    // sprint meter.
    found->sprinting = record->mounted && record->sprinting;
    if (found->isMe && !found->mounted) sprintMeter.reset();
    return kApplied;
}

ReadResult<ApplyCode> World::onSprintChanged(const json& payload) {
    auto record = readSprintChanged(payload);
    if (!record) return std::unexpected(record.error());
    Character* found = findCharacter(record->character_id);
    if (found == nullptr) return kNothing;
    // A sprint request for an unmounted character leaves sprinting false. For the own character,
    // the meter mirrors the resulting flag.
    found->sprinting = found->mounted && record->sprinting;
    if (record->character_id == myCharacterId && sprintMeter) sprintMeter->sprinting = found->sprinting;
    return kApplied;
}

ReadResult<ApplyCode> World::onSprintMeter(const json& payload) {
    auto record = readSprintMeter(payload);
    if (!record) return std::unexpected(record.error());
    // The meter is stamped with the local clock on arrival, so its timing counts from receipt.
    record->receivedAt = clock->now();
    sprintMeter = *record;
    Character* me = myCharacter();
    // The own sprint flag follows the meter only while mounted.
    if (me != nullptr && me->mounted) me->sprinting = record->sprinting;
    return kApplied;
}

ReadResult<ApplyCode> World::onUpdateCharacterAnimation(const json& payload) {
    auto record = readUpdateCharacterAnimation(payload);
    if (!record) return std::unexpected(record.error());
    Character* found = findCharacter(record->character_id);
    if (found == nullptr) return kNothing;
    const Spritesheet* sheet = spritesheets.find(found->spritesheet_id);
    // Unknown characters, unloaded sheets and animations missing from the sheet are all ignored.
    if (sheet == nullptr || findAnimation(*sheet, record->animation) == nullptr) return kNothing;
    // The previous animation name is moved out before it is overwritten, so the one-shot can
    // record what to return to.
    std::string old = std::move(found->spritesheet_selected);
    found->spritesheet_selected = record->animation;
    found->animation_step = 1;
    found->oneShot.reset();
    // A positive duration makes the change temporary. For example, with now at 10000 and a
    // duration of 600, the one-shot ends at 10600. A zero or negative duration switches
    // permanently.
    if (record->duration_ms > 0)
        found->oneShot = TimedAnimation{record->animation, std::move(old),
                                        addSaturated(clock->now(), record->duration_ms)};
    return kApplied;
}

ApplyResult World::applyCharacterResult(std::string_view name, const json& payload) {
    // Lists each character result name with its handler for applyByRow.
    static constexpr WorldResultRow kRows[] = {
        {"resultWorldState_Characters", &World::onWorldStateCharacters},
        {"resultAddCharacter", &World::onAddCharacter},
        {"resultRemoveCharacter", &World::onRemoveCharacter},
        {"resultCharacterWalkTo", &World::onCharacterWalkTo},
        {"resultMoveCharacter", &World::onMoveCharacter},
        {"resultUpdateCharacterPositionById", &World::onUpdateCharacterPositionById},
        {"resultUpdateCharacterVitalsById", &World::onUpdateCharacterVitalsById},
        {"resultCharacterEquipmentUpdate", &World::onCharacterEquipmentUpdate},
        {"resultSkillGain", &World::onSkillGain},
        {"resultCharacterHideHelm", &World::onCharacterHideHelm},
        {"resultMountChanged", &World::onMountChanged},
        {"resultSprintChanged", &World::onSprintChanged},
        {"resultSprintMeter", &World::onSprintMeter},
        {"resultUpdateCharacterAnimation", &World::onUpdateCharacterAnimation},
    };
    return applyByRow(*this, kRows, name, payload);
}

}  // namespace talmire::game
