#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/SlotGrid.h"

namespace talmire::game {
struct InventoryItem;
struct ItemDef;
}  // namespace talmire::game

namespace talmire::app {

class ZoneArt;

// The item cells and item texts that the item panels and the scene's item tooltip share.

// A cell with the whole image at `imagePath` as its icon; untextured while the image loads, so a
// later rebuild picks it up.
ui::SlotGrid::Slot makeSlot(std::string id, const std::string& imagePath, ZoneArt& art);
ui::SlotGrid::Slot makeItemSlot(std::string id, const game::ItemDef& def, ZoneArt& art);

// Name, kind and slot, bonuses, restores and uses; `usesRemaining` defaults to the maximum.
std::vector<std::string> itemTooltipLines(const game::ItemDef& def, std::optional<std::int64_t> usesRemaining);

// "main_hand" reads "Main hand", "legs_feet" "Legs and feet".
std::string equipmentSlotLabel(std::string_view key);

bool isMountDeed(const game::InventoryItem& item);

}  // namespace talmire::app
