/*
 * Holds the known recipes of each crafting station kind in a four-slot array indexed by the kind's
 * enum value, and reads recipes from payloads. Only Smithing, Smelting, Cooking and Alchemy
 * (values 0 to 3) have a slot; FarmPlot and any value outside that range are turned away by every
 * method. kKindKeys gives, per kind, the JSON names of the level and duration fields and the
 * factor that brings the duration to ms. readRecipeList and readLearnRecipe both build on
 * readRecipe, so the per-kind field names apply the same way to a full list and to a single
 * learned recipe.
 */
#include "game/crafting/KnownRecipes.h"

#include "game/records/SaturatingMath.h"

namespace talmire::game {
namespace {

bool hasRecipes(StationKind kind) {
    const auto index = static_cast<std::int32_t>(kind);
    // The bound 4 matches the size of m_lists and kKindKeys; FarmPlot (4) falls outside it, as
    // does any other cast value.
    return index >= 0 && index < 4;
}

struct KindKeys {
    const char* level;
    const char* duration;
    std::int64_t unitMs;
};

// Rows are indexed by the kind's value, so their order must follow the enum: Smithing 0, Smelting
// 1, Cooking 2, Alchemy 3. Alchemy's factor turns minutes to ms, e.g. brew_time_minutes 5 gives
// 300000.
constexpr std::array<KindKeys, 4> kKindKeys = {{
    {"required_smithing_level", "craft_duration_ms", 1},
    {"required_smelting_level", "smelt_duration_ms", 1},
    {"required_cooking_level", "cook_duration_ms", 1},
    {"required_alchemy_level", "brew_time_minutes", 60000},
}};

}  // namespace

void KnownRecipes::set(StationKind kind, std::vector<Recipe> list) {
    if (!hasRecipes(kind)) return;
    m_lists[static_cast<std::size_t>(kind)] = std::move(list);
    // version moves even when the new list equals the old one.
    ++version;
}

bool KnownRecipes::add(StationKind kind, Recipe recipe) {
    if (!hasRecipes(kind)) return false;
    auto& list = m_lists[static_cast<std::size_t>(kind)];
    // A duplicate id is found by a linear scan and leaves both the list and version untouched.
    for (const Recipe& known : list) {
        if (known.recipe_id == recipe.recipe_id) return false;
    }
    list.push_back(std::move(recipe));
    ++version;
    return true;
}

const std::vector<Recipe>& KnownRecipes::listFor(StationKind kind) const {
    // A function-local static, so the returned reference stays valid for any caller.
    static const std::vector<Recipe> kNone;
    if (!hasRecipes(kind)) return kNone;
    return m_lists[static_cast<std::size_t>(kind)];
}

ReadResult<Recipe> readRecipe(const json& value, StationKind kind) {
    ObjectReader reader(value, "recipe");
    Recipe recipe;
    // When "recipe_id" is present it alone is read and "id" is ignored; otherwise "id" supplies
    // the identifier.
    recipe.recipe_id = reader.find("recipe_id") != nullptr ? reader.optionalString("recipe_id")
                                                           : reader.optionalString("id");
    recipe.name = reader.optionalString("name");
    // Ingredient slots 1 to 3 use keys such as "ingredient_2_qty"; a slot whose item id is missing
    // or empty is skipped, so slots 1 and 3 filled give two ingredients in that order.
    for (char n = '1'; n <= '3'; ++n) {
        const std::string prefix = std::string("ingredient_") + n;
        RecipeIngredient ingredient;
        ingredient.item_id = reader.optionalString((prefix + "_item_id").c_str());
        if (ingredient.item_id.empty()) continue;
        // A present ingredient without a quantity counts as needing one.
        ingredient.qty = reader.optionalInt((prefix + "_qty").c_str(), 1);
        ingredient.name = reader.optionalString((prefix + "_name").c_str());
        ingredient.image = reader.optionalString((prefix + "_image").c_str());
        recipe.ingredients.push_back(std::move(ingredient));
    }
    recipe.output_item_id = reader.optionalString("output_item_id");
    recipe.output_quantity = reader.optionalInt("output_quantity", 1);
    recipe.output_name = reader.optionalString("output_name");
    recipe.output_item_image_filepath = reader.optionalString("output_item_image_filepath");
    // Without a row in kKindKeys (FarmPlot) the level and duration stay at 0.
    if (hasRecipes(kind)) {
        const KindKeys& keys = kKindKeys[static_cast<std::size_t>(kind)];
        recipe.required_level = reader.optionalInt(keys.level, 0);
        // The kind's duration is scaled by unitMs through multiplySaturated; the ms-based kinds
        // use a factor of 1 and pass through unchanged.
        recipe.duration_ms = multiplySaturated(reader.optionalInt(keys.duration, 0), keys.unitMs);
    }
    // Checked last so an empty id from either key fails the recipe after every other field has
    // been read.
    if (recipe.recipe_id.empty()) reader.fail("missing 'id'");
    return reader.finish(std::move(recipe));
}

std::vector<Recipe> readRecipeList(const json& payload, StationKind kind) {
    std::vector<Recipe> recipes;
    if (!payload.is_object()) return recipes;
    // Smelting lists arrive under "recipes"; all other kinds under "knownRecipes". A missing key
    // or a non-array value gives an empty list.
    const auto list = payload.find(kind == StationKind::Smelting ? "recipes" : "knownRecipes");
    if (list == payload.end() || !list->is_array()) return recipes;
    for (const json& element : *list) {
        ReadResult<Recipe> recipe = readRecipe(element, kind);
        // Unreadable elements are dropped silently, so one bad recipe does not lose the rest.
        if (recipe) recipes.push_back(std::move(*recipe));
    }
    return recipes;
}

ReadResult<LearnRecipe> readLearnRecipe(const json& payload) {
    ObjectReader reader(payload, "LearnRecipe");
    const std::string type = reader.requireString("recipe_type");
    // A missing or non-string recipe_type returns the reader's error before any kind is chosen.
    if (reader.hasError()) return std::unexpected(reader.error());
    LearnRecipe learned;
    if (type == "smithing") {
        learned.kind = StationKind::Smithing;
    } else if (type == "cooking") {
        learned.kind = StationKind::Cooking;
    } else if (type == "alchemy") {
        learned.kind = StationKind::Alchemy;
    } else {
        return std::unexpected("unknown recipe_type '" + type + "'");
    }
    // The recipe is read from the same payload, with the learned kind deciding which level and
    // duration keys apply.
    ReadResult<Recipe> recipe = readRecipe(payload, learned.kind);
    if (!recipe) return std::unexpected(recipe.error());
    learned.recipe = std::move(*recipe);
    return learned;
}

}  // namespace talmire::game
