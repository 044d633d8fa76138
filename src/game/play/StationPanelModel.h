#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/crafting/Station.h"
#include "game/crafting/StationRows.h"

namespace talmire::core {
class Clock;
}

namespace talmire::game {

class World;

// What the scene sends when the player presses Start: a recipe id (or a seed's item id) and the
// batch quantity (1 for a brew or a seed).
struct StartRequest {
    std::string id;
    std::int64_t quantity = 1;
};

// What the station panel shows of the open crafting station or farm plot, rebuilt from the World
// on every scene update. Busy timers run on the game clock; brew and planting timestamps are
// compared with the wall clock (milliseconds since 1970). It never sends anything: the scene
// reads the start request and the collect and pick-up answers.
class StationPanelModel {
public:
    StationPanelModel(const core::Clock& gameClock, const core::Clock& wallClock)
        : m_gameClock(gameClock), m_wallClock(wallClock) {}

    // False when the store has no such station. An own anvil, furnace or cooking fire opens with
    // the recipe and quantity last started at its kind, when the recipe is still known.
    bool open(const World& world, std::string_view stationId);
    void close();
    // Everything shown, from the World; the selection and the change count stay.
    void refresh(const World& world);
    // The refresh after the World's stations, recipes or inventory changed: a selection that is
    // no longer listed is dropped. Always counts as a change.
    void reload(const World& world);
    // The refresh of an ordinary update: counts a change only when the stage, the timer, the title,
    // the foreign status or busy moved.
    void refreshIfChanged(const World& world);
    // The station or the own character is gone, or the character stands more than 150 units
    // from the station's interact point.
    bool outOfRange(const World& world) const;

    // A listed recipe id or seed item id; the quantity goes back to 1.
    void select(std::string_view id);
    // Clamped to 1..min(makeable, 100) of the selected recipe; smithing to cooking only.
    void setQuantity(std::int64_t quantity);
    std::int64_t maxQuantity() const;
    const RecipeRow* selectedRecipe() const { return findRecipe(m_selectedId); }
    const SeedRow* selectedSeed() const { return findSeed(m_selectedId); }
    const RecipeRow* findRecipe(std::string_view id) const;
    const SeedRow* findSeed(std::string_view id) const;

    // Answers for the panel's buttons and lines.
    bool canMakeAny() const;
    bool canMakeFive() const;
    bool listActive() const;
    bool showHammerWarning() const;
    bool canCollect() const;
    bool canPickUp() const;
    bool canStart() const;
    // Empty unless the start is allowed; a batch start is remembered for the kind.
    std::optional<StartRequest> startRequest();
    std::string emptyListMessage() const;
    std::string validationMessage() const;
    // "Mara's garden", "Mara's Anvil".
    std::string ownerTitle() const;

    bool isOpen() const { return m_open; }
    const std::string& stationId() const { return m_stationId; }
    StationKind kind() const { return m_kind; }
    bool foreign() const { return m_foreign; }
    bool fixed() const { return m_fixed; }
    const std::string& ownerName() const { return m_ownerName; }
    const std::string& statusLine() const { return m_statusLine; }
    const std::vector<RecipeRow>& recipes() const { return m_recipes; }
    const std::vector<SeedRow>& seeds() const { return m_seeds; }
    // 0 idle or empty, 1 brewing, 2 seedling, 3 growing, 4 ready.
    std::int32_t stage() const { return m_stage; }
    const std::string& title() const { return m_title; }
    const std::string& stateText() const { return m_stateText; }
    std::int64_t minutesLeft() const { return m_minutesLeft; }
    bool hasTimer() const { return m_hasTimer; }
    bool hasHammer() const { return m_hasHammer; }
    bool busy() const { return m_busy; }
    const std::string& selectedId() const { return m_selectedId; }
    std::int64_t quantity() const { return m_quantity; }
    const std::optional<StationSelection>& rememberedSelection(StationKind kind) const;
    std::int32_t changeCount() const { return m_changeCount; }

private:
    // What the recipe and seed rows were built from; equal inputs give equal rows, so an
    // ordinary update keeps them.
    struct RowInputs {
        const World* world = nullptr;
        StationKind kind = StationKind::Smithing;
        bool seeds = false;
        std::int32_t recipesVersion = 0;
        std::int32_t inventoryCount = 0;
        std::int64_t skill = 0;
        std::string season;
        friend bool operator==(const RowInputs&, const RowInputs&) = default;
    };

    void refreshRows(const World& world, const Station& station);
    void dropRows();
    bool isBatchKind() const;

    const core::Clock& m_gameClock;
    const core::Clock& m_wallClock;
    bool m_open = false;
    std::string m_stationId;
    StationKind m_kind = StationKind::Smithing;
    bool m_foreign = false;
    bool m_fixed = false;
    std::string m_ownerName;
    std::string m_statusLine;
    std::vector<RecipeRow> m_recipes;
    std::vector<SeedRow> m_seeds;
    std::int32_t m_stage = 0;
    std::string m_title;
    std::string m_stateText;
    std::int64_t m_minutesLeft = 0;
    bool m_hasTimer = false;
    bool m_hasHammer = false;
    bool m_busy = false;
    std::string m_selectedId;
    std::int64_t m_quantity = 1;
    std::array<std::optional<StationSelection>, 3> m_remembered;
    std::int32_t m_changeCount = 0;
    std::optional<RowInputs> m_rowInputs;
};

// The player's value of a skill in hundredths: the character's skill plus the equipment's bonus
// (whole levels) x 100, rounded; 0 without an own character, for an unknown key, or when the sum
// is not above 0.
std::int64_t playerSkillValue(const World& world, std::string_view skillKey);

// A usable hammer in the main hand: tool type "hammer", at least one use in all and uses left.
bool holdsHammer(const World& world);

}  // namespace talmire::game
