#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/items/InventoryItem.h"
#include "game/items/ItemDef.h"
#include "game/crafting/KnownRecipes.h"

namespace talmire::game {

// An ingredient of a recipe with how many the player has.
struct IngredientRow {
    std::string itemId;
    std::int64_t quantityNeeded = 0;
    std::string name;
    std::string imagePath;
    std::int64_t have = 0;
};

// A known recipe as the station panel lists it. Skill values are hundredths of a level.
struct RecipeRow {
    Recipe recipe;
    std::vector<IngredientRow> ingredients;
    // Never negative.
    std::int64_t makeable = 0;
    // The player's skill is below the required level.
    bool locked = false;
    // Set only when locked.
    std::string requirementText;
};

// A seed stack of the inventory as a farm plot lists it. Skill values are hundredths of a level.
struct SeedRow {
    std::string inventoryId;
    std::string itemId;
    std::int64_t quantity = 0;
    std::optional<std::int64_t> usesRemaining;
    ItemDef item;
    std::optional<std::int32_t> slotIndex;
    // The item's crop_name, else its name.
    std::string displayName;
    std::int64_t growthMinutes = 0;
    std::int64_t requiredLevel = 0;
    std::int64_t horticulture = 0;
    std::string season;
    std::string currentSeason;
    bool skillOk = false;
    bool seasonOk = false;
    bool plantable = false;
};

// The recipe and quantity of the last start at a station of one kind.
struct StationSelection {
    std::string recipeId;
    std::int64_t quantity = 1;
};

// A recipe of `kind` against the inventory: what each ingredient has (the first entry of its
// item), how many batches can be made, and whether `skill` (hundredths) is below its level.
RecipeRow makeRecipeRow(const Recipe& recipe, StationKind kind, const std::vector<InventoryItem>& items,
                        std::int64_t skill);

}  // namespace talmire::game
