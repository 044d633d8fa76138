/*
 * Builds the station panel's row for one recipe: each ingredient paired with how many the
 * inventory holds, the batches that can be made and the lock state.
 */
#include "game/crafting/StationRows.h"

#include <algorithm>
#include <limits>

#include "game/crafting/StationTexts.h"

namespace talmire::game {

RecipeRow makeRecipeRow(const Recipe& recipe, StationKind kind, const std::vector<InventoryItem>& items,
                        std::int64_t skill) {
    RecipeRow row;
    row.recipe = recipe;
    row.ingredients.reserve(recipe.ingredients.size());
    // With no ingredients nothing is makeable; otherwise the count starts at the maximum and each
    // ingredient lowers it.
    std::int64_t makeable = recipe.ingredients.empty() ? 0 : std::numeric_limits<std::int64_t>::max();
    for (const RecipeIngredient& ingredient : recipe.ingredients) {
        IngredientRow line{ingredient.item_id, ingredient.qty, ingredient.name, ingredient.image, 0};
        // Only the first inventory entry with the item id counts; further stacks of the same item
        // are not added.
        const auto held = std::ranges::find(items, ingredient.item_id, &InventoryItem::item_id);
        if (held != items.end()) line.have = held->quantity;
        // have / qty rounds down and the lowest ingredient wins, e.g. 10 held of 3 needed gives 3,
        // then 1 held of 2 needed gives 0. A quantity below 1 makes the recipe unmakeable.
        makeable = std::min(makeable, ingredient.qty < 1 ? 0 : line.have / ingredient.qty);
        row.ingredients.push_back(std::move(line));
    }
    // Clamps the result so a negative held quantity never yields a negative batch count.
    row.makeable = std::max<std::int64_t>(makeable, 0);
    row.locked = skill < recipe.required_level;
    if (row.locked) row.requirementText = requirementText(kind, recipe.required_level);
    return row;
}

}  // namespace talmire::game
