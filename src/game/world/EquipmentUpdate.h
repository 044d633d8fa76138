#pragma once

#include <optional>
#include <string>

#include "game/records/ObjectReader.h"
#include "game/world/Character.h"

namespace talmire::game {

// What a character's equipment change tells of its look, vitals, stats and weapon sound.
struct EquipmentVitals {
    double hp = 0;
    double mp = 0;
    double sp = 0;
};

struct CharacterEquipmentUpdate {
    std::string character_id;
    std::string action;
    std::string slot_name;
    std::optional<LayeredAppearance> layered_appearance;
    std::optional<EquipmentVitals> vitals;
    std::optional<Stats> effective_stats;
    std::optional<EquipmentBonuses> equipment_bonuses;
    double total_armor = 0;  // read only with equipment bonuses
    double total_weapon_power = 0;
    std::optional<std::string> spritesheet_id;
    std::string hit_sound_playlist_id;  // of "slot_data"
};

ReadResult<CharacterEquipmentUpdate> readCharacterEquipmentUpdate(const json& payload);

}  // namespace talmire::game
