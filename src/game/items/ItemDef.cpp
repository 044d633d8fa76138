/*
 * Holds the item bonus table and the rules on item definitions, and reads a definition from JSON.
 * readItemMember reads the nested "item" member of an entry, records any failure in the entry's
 * reader and carries on with a default definition.
 */
#include "game/items/ItemDef.h"

namespace talmire::game {

// The table's order is the order of the lines in bonus_lines.
const std::array<ItemBonus, 12> itemBonusTable = {{
    {"bonus_str", "Strength"},
    {"bonus_dex", "Dexterity"},
    {"bonus_sta", "Stamina"},
    {"bonus_int", "Intelligence"},
    {"bonus_wis", "Wisdom"},
    {"bonus_cha", "Charisma"},
    {"bonus_skill_brawling", "Brawling"},
    {"bonus_skill_wizardry", "Wizardry"},
    {"bonus_skill_divinity", "Divinity"},
    {"bonus_skill_archery", "Archery"},
    {"armor", "Armor"},
    {"weapon_power", "Weapon power"},
}};

bool ItemDef::isEquippable() const { return !equipment_slot.empty() && !is_stackable; }

bool ItemDef::isConsumable() const { return type == "consumable"; }

bool ItemDef::fitsSlot(std::string_view slotName) const {
    if (!isEquippable()) return false;
    // Accessory is the only slot kind that maps to more than one slot name.
    if (equipment_slot == "accessory") return slotName == "accessory_1" || slotName == "accessory_2";
    return equipment_slot == slotName;
}

ReadResult<ItemDef> readItemDef(const json& value) {
    ObjectReader reader(value, "item");
    ItemDef item;
    item.id = reader.optionalString("id");
    item.name = reader.optionalString("name");
    item.type = reader.optionalString("type");
    item.description = reader.optionalString("description");
    item.image_filepath = reader.optionalString("image_filepath");
    item.equipment_slot = reader.optionalString("equipment_slot");
    item.value = reader.presentInt("value");
    item.is_stackable = reader.optionalBool("is_stackable");
    item.max_uses = reader.presentInt("max_uses");
    item.tool_type = reader.optionalString("tool_type");
    item.auto_attack_ability_id = reader.optionalString("auto_attack_ability_id");
    item.growth_time_minutes = reader.optionalInt("growth_time_minutes", 0);
    item.required_horticulture_level = reader.optionalInt("required_horticulture_level", 0);
    item.season = reader.optionalString("season");
    item.crop_name = reader.optionalString("crop_name");
    item.consumable_type = reader.optionalString("consumable_type");
    item.restore_hp = reader.optionalInt("restore_hp", 0);
    item.restore_mp = reader.optionalInt("restore_mp", 0);
    item.restore_sp = reader.optionalInt("restore_sp", 0);
    for (const ItemBonus& bonus : itemBonusTable) {
        const std::int64_t amount = reader.optionalInt(bonus.key, 0);
        // A zero bonus makes no line.
        if (amount == 0) continue;
        // Only positive amounts get a "+", since to_string already writes the minus. Example:
        // bonus_str 2 gives "Strength +2" and armor -1 gives "Armor -1".
        item.bonus_lines.push_back(std::string(bonus.label) + (amount > 0 ? " +" : " ") + std::to_string(amount));
    }
    return reader.finish(std::move(item));
}

ItemDef readItemMember(ObjectReader& reader) {
    const json* member = reader.find("item");
    // A missing member gives a default definition and records nothing.
    if (member == nullptr) return {};
    auto item = readItemDef(*member);
    reader.noteError(item, "item");
    // On failure the error is noted and a default definition is returned, so the enclosing entry
    // is still read.
    return item ? std::move(*item) : ItemDef{};
}

}  // namespace talmire::game
