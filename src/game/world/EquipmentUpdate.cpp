/*
 * Reads a character equipment update from a JSON payload through ObjectReader. Problems are
 * recorded on the reader instead of stopping the read, and finish turns the reader's state into
 * the result. Nested objects get their own reader, whose error is passed up to the outer reader
 * with the member name as a prefix.
 */
#include "game/world/EquipmentUpdate.h"

namespace talmire::game {

ReadResult<CharacterEquipmentUpdate> readCharacterEquipmentUpdate(const json& payload) {
    ObjectReader reader(payload, "CharacterEquipmentUpdate");
    CharacterEquipmentUpdate update;
    update.character_id = reader.requireString("character_id");
    update.action = reader.optionalString("action");
    update.slot_name = reader.optionalString("slot_name");
    update.layered_appearance = readAppearanceMember(reader);
    if (const json* vitals = reader.findOrDefault("vitals")) {
        ObjectReader nested(*vitals, "vitals");
        EquipmentVitals read;
        read.hp = nested.optionalNumber("hp", 0.0);
        read.mp = nested.optionalNumber("mp", 0.0);
        read.sp = nested.optionalNumber("sp", 0.0);
        // On a nested error the member stays unset and the outer read is marked failed, e.g.
        // "vitals: " followed by the nested message.
        if (nested.hasError()) {
            reader.fail("vitals: " + nested.error());
        } else {
            update.vitals = read;
        }
    }
    if (const json* stats = reader.findOrDefault("effective_stats")) {
        ObjectReader nested(*stats, "effective_stats");
        Stats read = readStats(nested);
        if (nested.hasError()) {
            reader.fail("effective_stats: " + nested.error());
        } else {
            update.effective_stats = read;
        }
    }
    update.equipment_bonuses = readEquipmentBonuses(reader);
    // The totals are read only alongside bonuses; without bonuses they stay 0, even when the
    // payload carries them.
    if (update.equipment_bonuses) {
        update.total_armor = reader.optionalNumber("total_armor", 0.0);
        update.total_weapon_power = reader.optionalNumber("total_weapon_power", 0.0);
    }
    // Checking for the key first leaves the optional empty when the key is absent, which keeps
    // "not sent" apart from any value that was sent.
    if (reader.find("spritesheet_id") != nullptr) update.spritesheet_id = reader.optionalString("spritesheet_id");
    if (const json* slot = reader.findOrDefault("slot_data")) update.hit_sound_playlist_id = stringMember(*slot, "hit_sound_playlist_id");
    return reader.finish(std::move(update));
}

}  // namespace talmire::game
