/*
 * Turns item definitions into grid cells and tooltip text for the item panels. makeSlot asks
 * ZoneArt for the image region at a path and copies that icon's texture and UV rectangle into a
 * SlotGrid cell, and makeItemSlot feeds it an ItemDef's image path. itemTooltipLines builds the
 * tooltip lines from an item definition, using equipmentSlotLabel to turn snake_case keys into
 * readable words. isMountDeed is a plain type check.
 */
#include "app/panels/ItemSlots.h"

#include <utility>

#include "app/WholeImageIcon.h"
#include "app/session/ZoneArt.h"
#include "game/items/InventoryItem.h"
#include "game/items/ItemDef.h"
#include "game/records/TextRules.h"

namespace talmire::app {

// The id is moved into the cell; the texture and the u0/v0/u1/v1 corners come straight from
// wholeImageIcon, so the cell shows whatever region ZoneArt returns at the moment of the call.
ui::SlotGrid::Slot makeSlot(std::string id, const std::string& imagePath, ZoneArt& art) {
    ui::SlotGrid::Slot slot;
    slot.id = std::move(id);
    const WholeImageIcon icon = wholeImageIcon(art.imageRegion(imagePath));
    slot.texture = icon.texture;
    slot.u0 = icon.u0;
    slot.v0 = icon.v0;
    slot.u1 = icon.u1;
    slot.v1 = icon.v1;
    return slot;
}

ui::SlotGrid::Slot makeItemSlot(std::string id, const game::ItemDef& def, ZoneArt& art) {
    return makeSlot(std::move(id), def.image_filepath, art);
}

// Lines come in a fixed order: the name (or "Unknown item"), an optional kind line, the bonus
// lines, the restores, then uses. For example, type "potion" with no equipment slot gives the kind
// line capitalizeFirst("potion").
std::vector<std::string> itemTooltipLines(const game::ItemDef& def, std::optional<std::int64_t> usesRemaining) {
    std::vector<std::string> lines;
    lines.push_back(def.name.empty() ? "Unknown item" : def.name);
    std::string kind;
    if (!def.type.empty()) kind = equipmentSlotLabel(def.type);
    if (!def.equipment_slot.empty()) {
        if (!kind.empty()) kind += ", ";
        kind += equipmentSlotLabel(def.equipment_slot);
    }
    if (!kind.empty()) lines.push_back(std::move(kind));
    for (const std::string& bonus : def.bonus_lines) lines.push_back(bonus);
    // Only positive amounts produce a line, so restore_hp 50 with MP and SP at 0 adds just
    // "Restores 50 HP".
    const std::pair<std::int64_t, const char*> restores[] = {
        {def.restore_hp, " HP"}, {def.restore_mp, " MP"}, {def.restore_sp, " SP"}};
    for (const auto& [amount, unit] : restores) {
        if (amount > 0) lines.push_back("Restores " + std::to_string(amount) + unit);
    }
    if (def.max_uses) {
        // With no remaining count the maximum is used, so max_uses 5 reads "Uses 5/5".
        const std::int64_t left = usesRemaining.value_or(*def.max_uses);
        lines.push_back("Uses " + std::to_string(left) + "/" + std::to_string(*def.max_uses));
    }
    return lines;
}

std::string equipmentSlotLabel(std::string_view key) {
    std::string label(key);
    for (char& c : label) {
        if (c == '_') c = ' ';
    }
    // This runs after the underscore replacement, so the key "legs_feet" matches here as "legs
    // feet".
    if (label == "legs feet") label = "legs and feet";
    return game::capitalizeFirst(label);
}

bool isMountDeed(const game::InventoryItem& item) { return item.item.type == "mount_deed"; }

}  // namespace talmire::app
