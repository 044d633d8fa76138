#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/records/ObjectReader.h"

namespace talmire::game {

// What an item is: shared by every inventory entry, equipped item and listing of it.
struct ItemDef {
    std::string id;
    std::string name;
    std::string type;  // "consumable" marks a consumable
    std::string description;
    std::string image_filepath;
    std::string equipment_slot;
    std::optional<std::int64_t> value;
    bool is_stackable = false;
    std::optional<std::int64_t> max_uses;
    std::string tool_type;
    std::string auto_attack_ability_id;
    std::int64_t growth_time_minutes = 0;
    std::int64_t required_horticulture_level = 0;
    std::string season;
    std::string crop_name;
    std::string consumable_type;
    std::int64_t restore_hp = 0;
    std::int64_t restore_mp = 0;
    std::int64_t restore_sp = 0;
    std::vector<std::string> bonus_lines;  // "Strength +2", "Armor -1": built from the bonus members

    // Worn items name a slot kind and never stack.
    bool isEquippable() const;
    bool isConsumable() const;
    // Whether the item may go into the named equipment slot; an "accessory" goes into
    // "accessory_1" or "accessory_2", anything else only into the slot of its own name.
    bool fitsSlot(std::string_view slotName) const;
};

struct ItemBonus {
    const char* key;
    const char* label;
};

extern const std::array<ItemBonus, 12> itemBonusTable;

ReadResult<ItemDef> readItemDef(const json& value);
// The enclosing object's "item" member; a failure is recorded there as "item: <error>".
ItemDef readItemMember(ObjectReader& reader);

}  // namespace talmire::game
