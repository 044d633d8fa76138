/*
 * Builds what the station panel shows for one open station from the World, and answers which panel
 * actions are allowed. open picks the station and calls refresh, which rebuilds the stage, title,
 * state text, timer, busy flag and ownership. For an own station, refresh hands on to refreshRows,
 * which rebuilds the recipe or seed rows only when the RowInputs differ from the last build. The
 * selection and quantity persist across refreshes; reload drops a selection that is no longer
 * listed. The button answers and messages read only stored fields, so they reflect the last
 * refresh.
 */
#include "game/play/StationPanelModel.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/Clock.h"
#include "game/records/SaturatingMath.h"
#include "game/crafting/StationTexts.h"
#include "game/crafting/StationTimes.h"
#include "game/world/World.h"
#include "game/world/WorldState.h"

namespace talmire::game {
namespace {

// 150 world units.
constexpr double kUseRangeSquared = 22500.0;
// The upper bound on one batch, used by setQuantity, maxQuantity and canStart.
constexpr std::int64_t kMostPerBatch = 100;

// Kinds with enum values 0 to 2 map onto the three slots of m_remembered. Any other kind has no
// slot, so it has no remembered selection.
std::optional<std::size_t> batchIndex(StationKind kind) {
    const auto index = static_cast<std::int32_t>(kind);
    if (index < 0 || index > 2) return std::nullopt;
    return static_cast<std::size_t>(index);
}

// Stages 0 and 4 follow the model's stage scale (empty and ready). The other kinds report only
// whether a timer keeps the station busy.
std::string foreignStatus(StationKind kind, std::int32_t stage, const std::string& title, const std::string& state,
                          bool busy) {
    switch (kind) {
        case StationKind::Alchemy:
            if (stage == 0) return "Empty";
            if (stage == 4) return "Ready to collect";
            return "Brewing: " + title;
        case StationKind::FarmPlot:
            if (stage == 0) return "Empty plot";
            if (stage == 4) return title + ": Ready to harvest";
            return title + ": " + state;
        case StationKind::Smithing: return busy ? "Forging..." : "Empty";
        case StationKind::Smelting: return busy ? "Smelting..." : "Empty";
        case StationKind::Cooking: return busy ? "Cooking..." : "Empty";
    }
    // Reached only for a kind value outside the named cases.
    return "";
}

}  // namespace

std::int64_t playerSkillValue(const World& world, std::string_view skillKey) {
    const Character* me = world.myCharacter();
    if (me == nullptr) return 0;
    // A negative index marks an unknown skill key.
    const std::int32_t index = skillIndex(skillKey);
    if (index < 0) return 0;
    const auto at = static_cast<std::size_t>(index);
    // The bonus is a server double: range-checked before it becomes an integer.
    const std::int64_t bonus = toInt64Saturated(std::round(me->equipment_bonuses.skills[at] * 100.0));
    const std::int64_t value = addSaturated(me->skills[at], bonus);
    // A sum of 0 or below is reported as 0.
    return value > 0 ? value : 0;
}

bool holdsHammer(const World& world) {
    const EquipmentSlot* hand = world.inventory.findEquipped("main_hand");
    if (hand == nullptr || hand->item.tool_type != "hammer") return false;
    // A hammer with no max_uses, or with max_uses below 1, never counts as usable.
    if (!hand->item.max_uses || *hand->item.max_uses < 1) return false;
    const std::int64_t most = *hand->item.max_uses;
    // A missing uses_remaining counts as full. Stored values are clamped to 0..most, so a value of
    // -3 becomes 0 and the hammer does not count.
    const std::int64_t left = std::clamp<std::int64_t>(hand->uses_remaining.value_or(most), 0, most);
    return left > 0;
}

bool StationPanelModel::open(const World& world, std::string_view stationId) {
    const Station* found = world.stations.findStation(stationId);
    if (found == nullptr) return false;
    m_open = true;
    m_stationId = std::string(stationId);
    m_kind = found->kind;
    m_selectedId.clear();
    m_quantity = 1;
    // Dropping the cached inputs forces refreshRows to rebuild, even when this station's inputs
    // equal the previous station's.
    m_rowInputs.reset();
    refresh(world);
    // Restored only after refresh, because findRecipe searches the rows refresh just built.
    // Foreign stations are skipped because they have no rows.
    if (const auto index = batchIndex(m_kind); index && !m_foreign) {
        const std::optional<StationSelection>& remembered = m_remembered[*index];
        if (remembered && findRecipe(remembered->recipeId) != nullptr) {
            m_selectedId = remembered->recipeId;
            m_quantity = remembered->quantity;
        }
    }
    // Counted even when the same station is opened again, since the selection was reset.
    ++m_changeCount;
    return true;
}

void StationPanelModel::close() {
    if (!m_open) return;
    m_open = false;
    m_stationId.clear();
    m_ownerName.clear();
    m_statusLine.clear();
    m_title.clear();
    m_stateText.clear();
    m_selectedId.clear();
    m_foreign = m_fixed = m_hasHammer = m_busy = m_hasTimer = false;
    m_minutesLeft = 0;
    dropRows();
    m_stage = 0;
    ++m_changeCount;
    m_quantity = 1;
}

void StationPanelModel::dropRows() {
    m_recipes.clear();
    m_seeds.clear();
    m_rowInputs.reset();
}

void StationPanelModel::refresh(const World& world) {
    // These fields are cleared first, so a vanished station, or a kind without stages, shows stage
    // 0 and empty texts. The foreign, fixed and owner fields keep their last values when the
    // station is missing.
    m_stage = 0;
    m_title.clear();
    m_stateText.clear();
    m_statusLine.clear();
    m_minutesLeft = 0;
    m_hasTimer = false;

    const Station* station = findMapped(world.stations.stations(), m_stationId);
    if (station == nullptr) {
        dropRows();
        return;
    }
    // A fixed station is never foreign, whoever its character_id names.
    m_foreign = !station->is_fixed && station->character_id != world.myCharacterId;
    const Character* owner = station->is_fixed ? nullptr : world.findCharacter(station->character_id);
    // Fixed stations have no owner lookup, so they also get "Unknown Player", as does an owner
    // missing from the World.
    m_ownerName = owner != nullptr ? owner->name : "Unknown Player";
    m_fixed = station->is_fixed;
    const StationTimer* timer = world.stations.findTimer(m_stationId);
    // Busy only while the game clock is still before the timer's busyUntil.
    m_busy = timer != nullptr && m_gameClock.now() < timer->busyUntil;
    m_hasHammer = holdsHammer(world);

    // Brew stage 0 is empty, brew stage 2 maps to ready (4), and any other value counts as brewing
    // (1).
    if (station->kind == StationKind::Alchemy) {
        if (station->brew_stage == 0) {
            m_stateText = "Empty";
        } else if (station->brew_stage == 2) {
            m_stage = 4;
            m_title = station->output_item_name.empty() ? brewTitle(*station) : station->output_item_name;
            m_stateText = "Ready";
        } else {
            m_stage = 1;
            m_title = brewTitle(*station);
            m_stateText = "Brewing";
        }
    } else if (station->kind == StationKind::FarmPlot) {
        // Growth stage 0 is empty, 3 maps to ready (4), 1 maps to seedling (2), and any other
        // value maps to growing (3).
        if (station->growth_stage == 0) {
            m_stateText = "Empty";
        } else if (station->growth_stage == 3) {
            m_stage = 4;
            m_title = cropTitle(*station);
            m_stateText = "Ready";
        } else {
            m_stage = station->growth_stage == 1 ? 2 : 3;
            m_title = cropTitle(*station);
            m_stateText = station->growth_stage == 1 ? "Seedling" : "Growing";
        }
    }
    // The countdown is shown only when stationMinutesLeft yields a value for the current
    // wall-clock time.
    if (const auto minutes = stationMinutesLeft(*station, m_wallClock.now())) {
        m_minutesLeft = *minutes;
        m_hasTimer = true;
    }
    // A foreign station gets only a status line and no rows, so the list and the start controls
    // stay empty.
    if (m_foreign) {
        m_statusLine = foreignStatus(m_kind, m_stage, m_title, m_stateText, m_busy);
        dropRows();
        return;
    }
    refreshRows(world, *station);
}

// The recipe rows of an own station (none while a brew is under way) or the seed rows of an own
// empty plot, rebuilt only when what they are made from changed.
void StationPanelModel::refreshRows(const World& world, const Station& station) {
    const bool plot = station.kind == StationKind::FarmPlot;
    const bool wanted = plot ? m_stage == 0 : !(station.kind == StationKind::Alchemy && m_stage != 0);
    if (!wanted) {
        dropRows();
        return;
    }
    RowInputs inputs;
    inputs.world = &world;
    inputs.kind = station.kind;
    inputs.seeds = plot;
    // Plots do not depend on recipes, and season is filled only for plots. This keeps irrelevant
    // changes from forcing a rebuild.
    inputs.recipesVersion = plot ? 0 : world.knownRecipes.version;
    // Any inventory change raises this count, which triggers a rebuild of the rows.
    inputs.inventoryCount = world.inventory.changeCount();
    inputs.skill = playerSkillValue(world, stationSkillKey(station.kind));
    if (plot && world.worldTime) inputs.season = seasonForMonth(world.worldTime->month);
    // The World pointer is part of the comparison, so rows built from another World are always
    // rebuilt.
    if (m_rowInputs && *m_rowInputs == inputs) return;

    m_recipes.clear();
    m_seeds.clear();
    const std::vector<InventoryItem>& items = world.inventory.items();
    if (!plot) {
        const std::vector<Recipe>& book = world.knownRecipes.listFor(station.kind);
        m_recipes.reserve(book.size());
        for (const Recipe& recipe : book) m_recipes.push_back(makeRecipeRow(recipe, station.kind, items, inputs.skill));
    } else {
        std::unordered_set<std::string_view> seen;
        for (const InventoryItem& entry : items) {
            if (entry.item.type != "seed") continue;
            // Seed stacks are merged by item_id, and the first stack listed is kept. Entries with
            // an empty item_id are never merged.
            if (!entry.item_id.empty() && !seen.insert(entry.item_id).second) continue;
            SeedRow row;
            row.inventoryId = entry.id;
            row.itemId = entry.item_id;
            row.quantity = entry.quantity;
            row.usesRemaining = entry.uses_remaining;
            row.item = entry.item;
            row.slotIndex = entry.slot_index;
            row.displayName = entry.item.crop_name.empty() ? entry.item.name : entry.item.crop_name;
            row.growthMinutes = entry.item.growth_time_minutes;
            row.requiredLevel = entry.item.required_horticulture_level;
            row.horticulture = inputs.skill;
            row.season = entry.item.season;
            row.currentSeason = inputs.season;
            row.skillOk = row.horticulture >= row.requiredLevel;
            // An empty season on either side means no restriction. A "spring" seed in an "autumn"
            // season is not plantable.
            row.seasonOk = row.season.empty() || row.currentSeason.empty() || row.season == row.currentSeason;
            row.plantable = row.skillOk && row.seasonOk;
            m_seeds.push_back(std::move(row));
        }
    }
    // The inputs are stored only after the rows are built, so a returned early exit never leaves
    // stale inputs marked as current.
    m_rowInputs = std::move(inputs);
}

void StationPanelModel::reload(const World& world) {
    if (!m_open) return;
    // Forces refreshRows to rebuild, even if the inputs compare equal.
    m_rowInputs.reset();
    refresh(world);
    // The selection is kept if it still names a listed recipe or seed; otherwise it is cleared and
    // the quantity resets to 1.
    if (findRecipe(m_selectedId) == nullptr && findSeed(m_selectedId) == nullptr) {
        m_selectedId.clear();
        m_quantity = 1;
    }
    ++m_changeCount;
}

void StationPanelModel::refreshIfChanged(const World& world) {
    if (!m_open) return;
    // Snapshot of the shown fields, compared after refresh to decide whether the panel must
    // redraw.
    const std::int32_t stage = m_stage;
    const std::string title = m_title;
    const bool hadTimer = m_hasTimer;
    const std::int64_t minutes = m_minutesLeft;
    const std::string status = m_statusLine;
    const bool busy = m_busy;
    refresh(world);
    // Minutes matter only while a timer exists after the refresh. A timer appearing or
    // disappearing counts on its own.
    const bool timerMoved = hadTimer != m_hasTimer || (m_hasTimer && minutes != m_minutesLeft);
    if (stage != m_stage || timerMoved || title != m_title || status != m_statusLine || busy != m_busy) ++m_changeCount;
}

bool StationPanelModel::outOfRange(const World& world) const {
    if (!m_open) return false;
    const Station* station = world.stations.findStation(m_stationId);
    const Character* me = world.myCharacter();
    if (station == nullptr || me == nullptr) return true;
    const Vec2 anchor = world.characterAnchor(*me);
    const Vec2 point = stationInteractPoint(*station);
    const double dx = anchor.x - point.x;
    const double dy = anchor.y - point.y;
    // For example, dx 90 and dy 120 give 8100 + 14400 = 22500, which is not more than the limit,
    // so the station is still usable.
    return dx * dx + dy * dy > kUseRangeSquared;
}

void StationPanelModel::select(std::string_view id) {
    // Picking the current selection again keeps its quantity and raises no change.
    if (id == m_selectedId) return;
    // Ids that match no listed recipe or seed are ignored.
    if (findRecipe(id) == nullptr && findSeed(id) == nullptr) return;
    m_selectedId = std::string(id);
    m_quantity = 1;
    ++m_changeCount;
}

void StationPanelModel::setQuantity(std::int64_t quantity) {
    // Brews and plots have no batch quantity.
    if (hasGrowthStages(m_kind)) return;
    const RecipeRow* recipe = selectedRecipe();
    if (recipe == nullptr) return;
    const std::int64_t most = std::min(recipe->makeable, kMostPerBatch);
    // With makeable 250, a request of 300 gives 100 and a request of 0 gives 1. When nothing is
    // makeable (most below 1), the quantity stays at 1.
    const std::int64_t next = most < 1 ? 1 : std::clamp<std::int64_t>(quantity, 1, most);
    if (next == m_quantity) return;
    m_quantity = next;
    ++m_changeCount;
}

std::int64_t StationPanelModel::maxQuantity() const {
    const RecipeRow* recipe = selectedRecipe();
    // 0 when no recipe is selected.
    return recipe == nullptr ? 0 : std::min(recipe->makeable, kMostPerBatch);
}

const RecipeRow* StationPanelModel::findRecipe(std::string_view id) const {
    if (id.empty()) return nullptr;
    // Linear search; the first row with that recipe id wins.
    const auto it = std::ranges::find(m_recipes, id, [](const RecipeRow& row) -> std::string_view {
        return row.recipe.recipe_id;
    });
    return it == m_recipes.end() ? nullptr : &*it;
}

const SeedRow* StationPanelModel::findSeed(std::string_view id) const {
    if (id.empty()) return nullptr;
    // Seeds are matched by item id, which refreshRows keeps unique except for empty ids. An empty
    // id never matches, because the check above returns first.
    const auto it = std::ranges::find(m_seeds, id, [](const SeedRow& row) -> std::string_view { return row.itemId; });
    return it == m_seeds.end() ? nullptr : &*it;
}

bool StationPanelModel::isBatchKind() const { return batchIndex(m_kind).has_value(); }

bool StationPanelModel::canMakeAny() const {
    const RecipeRow* recipe = selectedRecipe();
    // Locked recipes and stage-based kinds never allow making.
    return !hasGrowthStages(m_kind) && recipe != nullptr && !recipe->locked && recipe->makeable >= 1;
}

bool StationPanelModel::canMakeFive() const {
    const RecipeRow* recipe = selectedRecipe();
    return !hasGrowthStages(m_kind) && recipe != nullptr && !recipe->locked && recipe->makeable >= 5;
}

// Batch kinds keep the list active whatever their stage; other kinds only while at stage 0.
bool StationPanelModel::listActive() const { return m_open && !m_foreign && (isBatchKind() || m_stage == 0); }

bool StationPanelModel::showHammerWarning() const {
    return m_open && !m_foreign && m_kind == StationKind::Smithing && !m_hasHammer;
}

bool StationPanelModel::canCollect() const { return m_open && !m_foreign && m_stage == 4; }

bool StationPanelModel::canPickUp() const {
    if (!m_open || m_foreign || m_fixed) return false;
    // Brews and plots can be picked up only while empty; batch stations only while not busy.
    return hasGrowthStages(m_kind) ? m_stage == 0 : !m_busy;
}

bool StationPanelModel::canStart() const {
    if (!m_open || m_foreign) return false;
    if (hasGrowthStages(m_kind) && m_stage != 0) return false;
    // Any validation message blocks the start.
    if (!validationMessage().empty()) return false;
    if (m_kind == StationKind::FarmPlot) return selectedSeed() != nullptr;
    const RecipeRow* recipe = selectedRecipe();
    if (recipe == nullptr) return false;
    // A brew ignores the quantity.
    if (m_kind == StationKind::Alchemy) return true;
    // The quantity is checked against makeable again, because the inventory can shrink after
    // setQuantity.
    return m_quantity > 0 && m_quantity <= std::min(recipe->makeable, kMostPerBatch);
}

std::optional<StartRequest> StationPanelModel::startRequest() {
    if (!canStart()) return std::nullopt;
    // Brews and seeds always send a quantity of 1.
    StartRequest request{m_selectedId, hasGrowthStages(m_kind) ? 1 : m_quantity};
    // Only batch kinds are remembered; open restores this on the next visit to the same kind.
    if (const auto index = batchIndex(m_kind)) m_remembered[*index] = StationSelection{request.id, request.quantity};
    return request;
}

std::string StationPanelModel::emptyListMessage() const {
    if (!m_open || m_foreign) return "";
    if (hasGrowthStages(m_kind) && m_stage != 0) return "";
    // A plot shows a message only when there are no seed rows.
    if (m_kind == StationKind::FarmPlot) return m_seeds.empty() ? "No seeds in inventory." : "";
    if (!m_recipes.empty()) return "";
    switch (m_kind) {
        case StationKind::Smithing: return "No smithing recipes known. Find recipe scrolls to learn new forges.";
        case StationKind::Smelting: return "No smelting recipes available.";
        case StationKind::Cooking: return "No recipes known. Find recipe scrolls to learn new cooking recipes.";
        case StationKind::Alchemy: return "No recipes known. Find recipe scrolls to learn new brews.";
        case StationKind::FarmPlot: break;
    }
    return "";
}

std::string StationPanelModel::validationMessage() const {
    // The same condition as listActive: no message where the list is not in use.
    if (!m_open || m_foreign || !(isBatchKind() || m_stage == 0)) return "";
    if (m_kind == StationKind::FarmPlot) {
        const SeedRow* seed = selectedSeed();
        // No message while no seed is selected.
        return seed != nullptr && !seed->plantable ? "Cannot plant right now" : "";
    }
    const RecipeRow* recipe = selectedRecipe();
    if (recipe == nullptr) return "";
    // A locked recipe's requirement text takes precedence over every other message.
    if (recipe->locked) return recipe->requirementText;
    // Smithing without a hammer gets the hammer message even when ingredients are missing;
    // otherwise makeable 0 gives "Missing ingredients".
    if (m_kind != StationKind::Smithing || m_hasHammer) return recipe->makeable == 0 ? "Missing ingredients" : "";
    return "You need a hammer equipped to smith.";
}

std::string StationPanelModel::ownerTitle() const { return m_ownerName + "'s " + ownedStationNoun(m_kind); }

const std::optional<StationSelection>& StationPanelModel::rememberedSelection(StationKind kind) const {
    // A function-local static gives kinds without a slot an empty optional that a reference can be
    // returned to.
    static const std::optional<StationSelection> kNone;
    const auto index = batchIndex(kind);
    return index ? m_remembered[*index] : kNone;
}

}  // namespace talmire::game
