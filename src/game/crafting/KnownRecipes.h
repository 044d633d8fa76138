#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/records/ObjectReader.h"
#include "game/crafting/Station.h"

namespace talmire::game {

struct RecipeIngredient {
    std::string item_id;
    std::int64_t qty = 1;
    std::string name;
    std::string image;
};

struct Recipe {
    std::string recipe_id;
    std::string name;
    std::vector<RecipeIngredient> ingredients;  // up to three
    std::string output_item_id;
    std::int64_t output_quantity = 1;
    std::string output_name;
    std::string output_item_image_filepath;
    std::int64_t required_level = 0;
    std::int64_t duration_ms = 0;  // alchemy's brew minutes arrive converted
};

// resultLearnRecipe.
struct LearnRecipe {
    StationKind kind = StationKind::Smithing;
    Recipe recipe;
};

// The recipes the player knows at each kind of crafting station; farm plots have none.
// `version` moves on every change.
class KnownRecipes {
public:
    // Replaces the kind's list, also by an equal one; other kinds drop the list.
    void set(StationKind kind, std::vector<Recipe> list);
    // False when the kind has no recipes or already knows the recipe's id.
    bool add(StationKind kind, Recipe recipe);
    // A kind without recipes gives one shared empty list.
    const std::vector<Recipe>& listFor(StationKind kind) const;

    std::int32_t version = 0;

private:
    std::array<std::vector<Recipe>, 4> m_lists;
};

ReadResult<Recipe> readRecipe(const json& value, StationKind kind);
// The readable recipes under "recipes" (smelting) or "knownRecipes" (the other kinds); never fails.
std::vector<Recipe> readRecipeList(const json& payload, StationKind kind);
ReadResult<LearnRecipe> readLearnRecipe(const json& payload);

}  // namespace talmire::game
