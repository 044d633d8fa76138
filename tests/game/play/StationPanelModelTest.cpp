/*
 * Tests StationPanelModel and the station time and text helpers. The model reads a World:
 * open(world, id) loads the station, then either the recipe rows with makeable counts or, for a
 * farm plot, the seed rows. Selection, quantity, validation and start requests follow from those
 * rows, and changeCount counts each visible change. Two FakeClocks drive it: the World's clock for
 * station timers and a wall clock that stationMinutesLeft and the growth and brew times compare
 * planted_at and brewed_at against. refreshIfChanged, refresh and reload re-read the World and
 * differ in whether a vanished selection is dropped.
 */
#include "game/play/StationPanelModel.h"

#include <gtest/gtest.h>

#include <limits>

#include "game/crafting/StationTexts.h"
#include "game/crafting/StationTimes.h"
#include "game/world/World.h"
#include "support/FakeClock.h"

namespace talmire::game {
namespace {

using testsupport::FakeClock;

// 2026-01-01T00:00:00Z in milliseconds since 1970.
constexpr std::int64_t kNewYear = 1767225600000;
// One minute in milliseconds, the unit stationMinutesLeft rounds to.
constexpr std::int64_t kMinute = 60000;

ItemDef itemDef(std::string id, std::string name, std::string type = "material") {
    ItemDef d;
    d.id = std::move(id);
    d.name = std::move(name);
    d.type = std::move(type);
    return d;
}

// The entry keeps its own id apart from the item id; seed rows group by item id and report the
// first entry's id.
InventoryItem held(std::string entryId, const ItemDef& def, std::int64_t quantity) {
    InventoryItem i;
    i.id = std::move(entryId);
    i.item_id = def.id;
    i.item = def;
    i.quantity = quantity;
    return i;
}

// required_level is in hundredths of a skill level: 1000 shows as "Requires Smithing 10.00".
Recipe recipe(std::string id, std::string name, std::vector<RecipeIngredient> ingredients, std::int64_t level = 0) {
    Recipe r;
    r.recipe_id = std::move(id);
    r.name = std::move(name);
    r.ingredients = std::move(ingredients);
    r.required_level = level;
    return r;
}

Station station(StationKind kind, std::string id, std::string owner, double x = 100, double y = 100) {
    Station s;
    s.kind = kind;
    s.id = std::move(id);
    s.character_id = std::move(owner);
    s.x = x;
    s.y = y;
    return s;
}

// The hammer test varies the remaining uses, the maximum and the tool type; each is needed for the
// slot to count as a hammer.
EquipmentSlot hammer(std::optional<std::int64_t> uses, std::optional<std::int64_t> maxUses = 10,
                     std::string tool = "hammer") {
    EquipmentSlot slot;
    slot.id = "eq-hammer";
    slot.item = itemDef("hammer", "Hammer", "tool");
    slot.item.tool_type = std::move(tool);
    slot.item.max_uses = maxUses;
    slot.uses_remaining = uses;
    return slot;
}

// A world with the own character "me" (Mara) at (100, 100), another player "p2" (Tom), an iron
// ingot recipe book and a bag the tests fill.
class StationPanelModelTest : public ::testing::Test {
protected:
    // The wall clock starts at kNewYear, the instant the station timestamps below use, so planted
    // and brewed times read as "now".
    void SetUp() override {
        world.myCharacterId = "me";
        addCharacter("me", "Mara", 100, 100);
        addCharacter("p2", "Tom", 400, 400);
        ore = itemDef("iron_ore", "Iron Ore");
        ingot = itemDef("iron_ingot", "Iron Ingot");
        wall.set(kNewYear);
    }

    void addCharacter(const std::string& id, const std::string& name, double x, double y) {
        Character c;
        c.id = id;
        c.name = name;
        c.type = "player";
        c.x = x;
        c.y = y;
        world.characters[id] = c;
    }

    Character& me() { return *world.myCharacter(); }
    // Skills are stored in hundredths, while the equipment bonus is in whole levels: a bonus of
    // 1.0 adds 100 hundredths.
    void setSkill(std::string_view key, std::int64_t hundredths, double bonusLevels = 0) {
        const auto i = static_cast<std::size_t>(skillIndex(key));
        me().skills[i] = hundredths;
        me().equipment_bonuses.skills[i] = bonusLevels;
    }
    void bag(std::vector<InventoryItem> items, EquipmentMap equipment = {}) {
        world.inventory.replace(std::move(items), std::move(equipment));
    }
    void stations(std::vector<Station> list) { world.stations.replaceAll(std::move(list)); }

    // The World's clock drives startTimer deadlines, while wall drives the minute counts, so the
    // tests can move each one alone.
    FakeClock clock{1'000'000};
    FakeClock wall;
    World world{&clock};
    StationPanelModel model{clock, wall};
    ItemDef ore, ingot;
};

// open fails for an unknown id without raising changeCount. Nine ore at two per bar makes 4 (9/2
// rounded down). close empties the rows and resets the selection and quantity to 1, and a second
// close is no change.
TEST_F(StationPanelModelTest, OpensOnlyKnownStationsAndCloseKeepsTheRememberedSelection) {
    stations({station(StationKind::Smelting, "f1", "me")});
    world.knownRecipes.set(StationKind::Smelting, {recipe("bar", "Iron Bar", {{"iron_ore", 2, "Iron Ore", ""}})});
    bag({held("i1", ore, 9)});

    EXPECT_FALSE(model.open(world, "nope"));
    EXPECT_FALSE(model.isOpen());
    EXPECT_EQ(model.changeCount(), 0);

    ASSERT_TRUE(model.open(world, "f1"));
    EXPECT_EQ(model.changeCount(), 1);
    EXPECT_EQ(model.kind(), StationKind::Smelting);
    ASSERT_EQ(model.recipes().size(), 1u);
    EXPECT_EQ(model.recipes()[0].makeable, 4);
    model.select("bar");
    model.setQuantity(4);
    const auto start = model.startRequest();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->id, "bar");
    EXPECT_EQ(start->quantity, 4);

    model.close();
    EXPECT_FALSE(model.isOpen());
    EXPECT_TRUE(model.recipes().empty());
    EXPECT_EQ(model.selectedId(), "");
    EXPECT_EQ(model.quantity(), 1);
    const int closedAt = model.changeCount();
    model.close();
    EXPECT_EQ(model.changeCount(), closedAt) << "closing a closed model changes nothing";

    // Reopening a furnace restores the recipe and batch of the last start, even on another furnace.
    stations({station(StationKind::Smelting, "f1", "me"), station(StationKind::Smelting, "f2", "me")});
    ASSERT_TRUE(model.open(world, "f2"));
    EXPECT_EQ(model.selectedId(), "bar");
    EXPECT_EQ(model.quantity(), 4);
    model.close();

    // Not when the recipe has left the book.
    world.knownRecipes.set(StationKind::Smelting, {});
    ASSERT_TRUE(model.open(world, "f1"));
    EXPECT_EQ(model.selectedId(), "");
    EXPECT_EQ(model.quantity(), 1);
}

// The makeable count is the smallest of held/needed over the ingredients, rounded down: 7 held at
// 3 each gives 2. A zero-quantity ingredient, no ingredients, or an ingredient not held (coal)
// gives 0. The quantity is kept between 1 and min(makeable, 100), so 999 becomes 100, and it stays
// 1 even when nothing is makeable.
TEST_F(StationPanelModelTest, MakeableCountsAndBatchQuantities) {
    struct Case {
        const char* name;
        std::vector<RecipeIngredient> ingredients;
        std::int64_t oreHeld;
        std::int64_t makeable;
        std::int64_t asked;
        std::int64_t quantity;
        bool five;
    } cases[] = {
        {"3 of 7 held", {{"iron_ore", 3, "Iron Ore", ""}}, 7, 2, 5, 2, false},
        {"exactly five", {{"iron_ore", 1, "Iron Ore", ""}}, 5, 5, 5, 5, true},
        {"250 capped at 100", {{"iron_ore", 1, "Iron Ore", ""}}, 250, 250, 999, 100, true},
        {"none held", {{"iron_ore", 2, "Iron Ore", ""}}, 0, 0, 5, 1, false},
        {"zero-quantity ingredient", {{"iron_ore", 0, "Iron Ore", ""}}, 9, 0, 3, 1, false},
        {"no ingredients", {}, 9, 0, 3, 1, false},
        {"two ingredients, the scarcer decides",
         {{"iron_ore", 1, "Iron Ore", ""}, {"coal", 2, "Coal", ""}}, 9, 0, 3, 1, false},
        {"below 1 asked", {{"iron_ore", 1, "Iron Ore", ""}}, 9, 9, -4, 1, true},
    };
    stations({station(StationKind::Cooking, "c1", "me")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.knownRecipes.set(StationKind::Cooking, {recipe("r", "Stew", c.ingredients)});
        bag({held("i1", ore, c.oreHeld)});
        // Closing first makes each case's open start from a closed model.
        model.close();
        ASSERT_TRUE(model.open(world, "c1"));
        model.select("r");
        ASSERT_NE(model.selectedRecipe(), nullptr);
        EXPECT_EQ(model.selectedRecipe()->makeable, c.makeable);
        EXPECT_EQ(model.maxQuantity(), std::min<std::int64_t>(c.makeable, 100));
        model.setQuantity(c.asked);
        EXPECT_EQ(model.quantity(), c.quantity);
        EXPECT_EQ(model.canMakeAny(), c.makeable >= 1);
        EXPECT_EQ(model.canMakeFive(), c.five);
        EXPECT_EQ(model.canStart(), c.makeable >= 1);
        EXPECT_EQ(model.validationMessage(), c.makeable >= 1 ? "" : "Missing ingredients");
    }
}

// select ignores ids that are not listed and leaves a reselected row as it is. Choosing another
// row resets the quantity to 1 and counts as one change.
TEST_F(StationPanelModelTest, SelectionOnlyOfListedRowsAndQuantityResets) {
    stations({station(StationKind::Smelting, "f1", "me")});
    world.knownRecipes.set(StationKind::Smelting, {recipe("a", "A", {{"iron_ore", 1, "", ""}}),
                                                   recipe("b", "B", {{"iron_ore", 1, "", ""}})});
    bag({held("i1", ore, 9)});
    ASSERT_TRUE(model.open(world, "f1"));
    model.select("a");
    model.setQuantity(6);
    const int count = model.changeCount();
    model.select("a");
    EXPECT_EQ(model.quantity(), 6) << "selecting the selected row keeps the quantity";
    EXPECT_EQ(model.changeCount(), count);
    model.select("nothing");
    EXPECT_EQ(model.selectedId(), "a");
    model.select("b");
    EXPECT_EQ(model.selectedId(), "b");
    EXPECT_EQ(model.quantity(), 1);
    EXPECT_EQ(model.changeCount(), count + 1);
    model.setQuantity(1);
    EXPECT_EQ(model.changeCount(), count + 1) << "an unchanged quantity is no change";

    // A recipe that leaves the book drops the selection at the reload; an ordinary refresh keeps it.
    world.knownRecipes.set(StationKind::Smelting, {recipe("a", "A", {{"iron_ore", 1, "", ""}})});
    model.refreshIfChanged(world);
    EXPECT_EQ(model.selectedId(), "b");
    model.reload(world);
    EXPECT_EQ(model.selectedId(), "");
    EXPECT_EQ(model.quantity(), 1);
    EXPECT_EQ(model.changeCount(), count + 2);
}

// A recipe unlocks when the skill in hundredths plus 100 per bonus level reaches the required
// 1000: 900 + 1.0 unlocks it, and 1100 - 2.0 locks it. A bonus of 1e300 still unlocks without
// breaking the sum. A hammer needs tool_type "hammer" in main_hand with a maximum set and uses
// left; missing uses count as the maximum.
TEST_F(StationPanelModelTest, LockedRecipesAndTheHammer) {
    stations({station(StationKind::Smithing, "a1", "me")});
    world.knownRecipes.set(StationKind::Smithing, {recipe("dagger", "Iron Dagger", {{"iron_ingot", 2, "Iron Ingot", ""}}, 1000)});
    struct Case {
        const char* name;
        std::int64_t skill;
        double bonus;
        std::optional<EquipmentSlot> hand;
        bool hammer;
        std::string validation;
    } cases[] = {
        {"locked below the level", 999, 0, hammer(5), true, "Requires Smithing 10.00"},
        {"the bonus lifts it", 900, 1.0, hammer(5), true, ""},
        {"a negative bonus locks it", 1100, -2.0, hammer(5), true, "Requires Smithing 10.00"},
        {"no hammer", 1000, 0, std::nullopt, false, "You need a hammer equipped to smith."},
        {"a used-up hammer", 1000, 0, hammer(0), false, "You need a hammer equipped to smith."},
        {"uses default to the maximum", 1000, 0, hammer(std::nullopt), true, ""},
        {"no maximum", 1000, 0, hammer(5, std::nullopt), false, "You need a hammer equipped to smith."},
        {"another tool", 1000, 0, hammer(5, 10, "pickaxe"), false, "You need a hammer equipped to smith."},
        {"a hostile bonus holds", 1000, 1e300, hammer(5), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSkill("skill_smithing", c.skill, c.bonus);
        EquipmentMap equipment;
        if (c.hand) equipment["main_hand"] = *c.hand;
        bag({held("i1", ingot, 5)}, equipment);
        model.close();
        ASSERT_TRUE(model.open(world, "a1"));
        model.select("dagger");
        EXPECT_EQ(model.hasHammer(), c.hammer);
        EXPECT_EQ(model.showHammerWarning(), !c.hammer);
        EXPECT_EQ(model.validationMessage(), c.validation);
        EXPECT_EQ(model.canStart(), c.validation.empty());
        // Only the skill message starts with "Requires". A locked recipe reports no makeable
        // amount even with 5 ingots held.
        const bool locked = c.validation.starts_with("Requires");
        EXPECT_EQ(model.selectedRecipe()->locked, locked);
        EXPECT_EQ(model.canMakeAny(), !locked) << "a locked recipe never counts as makeable";
    }
}

// Seed rows come from seed-type items: one row per item id, showing the first stack's entry id and
// quantity (s1, 3 of the carrot's 3 + 7). Entries with an empty item id each get a row of their
// own, making four. The name is the crop name when set, or else the item name. The carrot needs
// horticulture 500 against the 250 held.
TEST_F(StationPanelModelTest, SeedsOfAnEmptyPlot) {
    ItemDef carrot = itemDef("carrot_seed", "Carrot Seeds", "seed");
    carrot.crop_name = "Carrot";
    carrot.season = "summer";
    carrot.growth_time_minutes = 30;
    carrot.required_horticulture_level = 500;
    ItemDef bean = itemDef("bean_seed", "Bean Seeds", "seed");
    ItemDef loose = itemDef("", "Loose Seed", "seed");
    stations({station(StationKind::FarmPlot, "p1", "me")});
    bag({held("s1", carrot, 3), held("s2", bean, 2), held("s3", carrot, 7), held("o1", ore, 4), held("l1", loose, 1),
         held("l2", loose, 1)});
    setSkill("skill_horticulture", 250);

    ASSERT_TRUE(model.open(world, "p1"));
    ASSERT_EQ(model.seeds().size(), 4u) << "one row per seed item, entries without an item id each";
    const SeedRow& first = model.seeds()[0];
    EXPECT_EQ(first.inventoryId, "s1");
    EXPECT_EQ(first.quantity, 3) << "the first stack's quantity";
    EXPECT_EQ(first.displayName, "Carrot");
    EXPECT_EQ(model.seeds()[1].displayName, "Bean Seeds");
    EXPECT_EQ(first.currentSeason, "") << "before the first world time every season passes";
    EXPECT_TRUE(first.seasonOk);
    EXPECT_FALSE(first.skillOk);
    EXPECT_FALSE(first.plantable);
    EXPECT_TRUE(model.seeds()[1].plantable);

    // Once a world time is set, its season (winter here) must match the seed's, and reload picks
    // up the raised skill.
    world.worldTime = WorldTime{8, 1, 12, 1};
    setSkill("skill_horticulture", 600);
    model.reload(world);
    EXPECT_EQ(model.seeds()[0].currentSeason, "winter");
    EXPECT_FALSE(model.seeds()[0].seasonOk);
    EXPECT_TRUE(model.seeds()[0].skillOk);

    // Seeds are selected by item id. An unplantable seed gives "Cannot plant right now", and a
    // plot always plants exactly one.
    model.select("carrot_seed");
    EXPECT_EQ(model.validationMessage(), "Cannot plant right now");
    EXPECT_FALSE(model.canStart());
    model.select("bean_seed");
    model.setQuantity(5);
    EXPECT_EQ(model.quantity(), 1) << "plots plant one seed";
    const auto start = model.startRequest();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->id, "bean_seed");
    EXPECT_EQ(start->quantity, 1);

    bag({held("o1", ore, 4)});
    model.reload(world);
    EXPECT_EQ(model.selectedId(), "") << "a used-up seed stack drops the selection";
    EXPECT_EQ(model.emptyListMessage(), "No seeds in inventory.");
}

// Brew stages 0, 1 and 2 show as stages 0, 1 and 4; crop stages 0 to 3 show as 0, 2, 3 and 4. Only
// an empty station keeps the list active and allows pickup, and only a ready one allows
// collecting, with a ready brew titled by its output.
TEST_F(StationPanelModelTest, BrewsAndCropsByStage) {
    struct Case {
        const char* name;
        Station station;
        std::int32_t stage;
        std::string title;
        std::string state;
        std::optional<std::int64_t> minutes;
        bool list, collect, pickUp;
    };
    auto brew = [](std::int64_t stage, std::string brewedAt = "2026-01-01T00:00:00Z") {
        Station s = station(StationKind::Alchemy, "al", "me");
        s.brew_stage = stage;
        s.brewed_at = std::move(brewedAt);
        s.brew_time_minutes = 20;
        s.recipe_name = "Healing Draught";
        s.output_item_name = "Health Potion";
        return s;
    };
    // The crop is planted ten minutes before kNewYear. It grows in 66% of its 30 minutes, 19.8
    // minutes, leaving 9.8 that round up to 10. An overdue crop still growing shows 1, and an
    // unreadable time gives no timer at all.
    auto crop = [](std::int64_t stage, std::string plantedAt = "2025-12-31T23:50:00Z") {
        Station s = station(StationKind::FarmPlot, "pl", "me");
        s.growth_stage = stage;
        s.planted_at = std::move(plantedAt);
        s.growth_time_minutes = 30;
        s.crop_name = stage == 0 ? "" : "Carrot";
        return s;
    };
    Case cases[] = {
        {"empty alchemy", brew(0), 0, "", "Empty", std::nullopt, true, false, true},
        {"brewing", brew(1), 1, "Healing Draught", "Brewing", 20, false, false, false},
        {"brew ready shows the output", brew(2), 4, "Health Potion", "Ready", std::nullopt, false, true, false},
        {"malformed brew time", brew(1, "yesterday"), 1, "Healing Draught", "Brewing", std::nullopt, false, false, false},
        {"empty plot", crop(0), 0, "", "Empty", std::nullopt, true, false, true},
        {"seedling planted 10 min ago", crop(1), 2, "Carrot", "Seedling", 10, false, false, false},
        {"growing", crop(2), 3, "Carrot", "Growing", 10, false, false, false},
        {"overdue crop still growing", crop(2, "2025-12-01T00:00:00Z"), 3, "Carrot", "Growing", 1, false, false, false},
        {"harvestable", crop(3), 4, "Carrot", "Ready", std::nullopt, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stations({c.station});
        model.close();
        ASSERT_TRUE(model.open(world, c.station.id));
        EXPECT_EQ(model.stage(), c.stage);
        EXPECT_EQ(model.title(), c.title);
        EXPECT_EQ(model.stateText(), c.state);
        EXPECT_EQ(model.hasTimer(), c.minutes.has_value());
        EXPECT_EQ(model.minutesLeft(), c.minutes.value_or(0));
        EXPECT_EQ(model.listActive(), c.list);
        EXPECT_EQ(model.canCollect(), c.collect);
        EXPECT_EQ(model.canPickUp(), c.pickUp);
    }
}

// Another owner's station shows a status line instead of recipes, and its owner's name or "Unknown
// Player" heads the title. A fixed station with no owner is not foreign and has an empty status.
// None of these can be picked up.
TEST_F(StationPanelModelTest, ForeignAndFixedStations) {
    Station furnace = station(StationKind::Smelting, "f", "p2");
    Station anvil = station(StationKind::Smithing, "a", "p2");
    Station plot = station(StationKind::FarmPlot, "p", "p2");
    plot.growth_stage = 2;
    plot.crop_name = "Carrot";
    Station brewing = station(StationKind::Alchemy, "al", "gone");
    brewing.brew_stage = 1;
    Station fixed = station(StationKind::Cooking, "fx", "");
    fixed.is_fixed = true;
    stations({furnace, anvil, plot, brewing, fixed});
    // The furnace's timer ends 5000 ms after the World clock, so it shows "Smelting..." until the
    // clock is advanced.
    world.stations.startTimer("f", clock.now() + 5000, "p2");
    world.knownRecipes.set(StationKind::Smelting, {recipe("bar", "Iron Bar", {{"iron_ore", 1, "", ""}})});

    struct Case {
        const char* id;
        bool foreign;
        std::string status;
        std::string ownerTitle;
        bool pickUp;
    } cases[] = {
        {"f", true, "Smelting...", "Tom's Furnace", false},
        {"a", true, "Empty", "Tom's Anvil", false},
        {"p", true, "Carrot: Growing", "Tom's garden", false},
        {"al", true, "Brewing: Brew", "Unknown Player's Alchemy Station", false},
        {"fx", false, "", "Unknown Player's Cooking Fire", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        model.close();
        ASSERT_TRUE(model.open(world, c.id));
        EXPECT_EQ(model.foreign(), c.foreign);
        EXPECT_EQ(model.statusLine(), c.status);
        EXPECT_EQ(model.ownerTitle(), c.ownerTitle);
        EXPECT_EQ(model.canPickUp(), c.pickUp);
        if (c.foreign) {
            EXPECT_TRUE(model.recipes().empty());
            EXPECT_FALSE(model.listActive());
            EXPECT_FALSE(model.canStart());
            EXPECT_EQ(model.emptyListMessage(), "");
        }
    }
    // The furnace's fire goes out: the status follows as a change.
    model.close();
    ASSERT_TRUE(model.open(world, "f"));
    const int count = model.changeCount();
    model.refreshIfChanged(world);
    EXPECT_EQ(model.changeCount(), count);
    clock.advance(6000);
    model.refreshIfChanged(world);
    EXPECT_EQ(model.statusLine(), "Empty");
    EXPECT_EQ(model.changeCount(), count + 1);
}

// A running timer makes the own station busy and blocks pickup.
TEST_F(StationPanelModelTest, BusyOwnStationCannotBePickedUpAndATimerChangeCounts) {
    Station crop = station(StationKind::FarmPlot, "pl", "me");
    crop.growth_stage = 1;
    crop.planted_at = "2026-01-01T00:00:00Z";
    crop.growth_time_minutes = 100;  // ready after 66 minutes
    stations({station(StationKind::Smithing, "a", "me"), crop});
    ASSERT_TRUE(model.open(world, "a"));
    EXPECT_TRUE(model.canPickUp());
    world.stations.startTimer("a", clock.now() + 1000, "me");
    model.refreshIfChanged(world);
    EXPECT_TRUE(model.busy());
    EXPECT_FALSE(model.canPickUp());

    model.close();
    // 66 minutes remain at kNewYear. After 30 s, 65.5 remain, which still rounds up to 66, so no
    // change; after 90 s in all, 64.5 round up to 65, which is one change.
    ASSERT_TRUE(model.open(world, "pl"));
    EXPECT_EQ(model.minutesLeft(), 66);
    const int count = model.changeCount();
    wall.advance(30 * 1000);
    model.refreshIfChanged(world);
    EXPECT_EQ(model.changeCount(), count) << "the clock alone, within the same minute, is no change";
    wall.advance(60 * 1000);
    model.refreshIfChanged(world);
    EXPECT_EQ(model.minutesLeft(), 65);
    EXPECT_EQ(model.changeCount(), count + 1);
}

// Range is measured from the own character to the station, or to its interact point when it has
// one, with 150 units allowed: 140 is in range and 151 out. Once the station is gone, an open
// model keeps its last values and counts as out of range, while a closed model never is.
TEST_F(StationPanelModelTest, RangeAndAStationThatLeaves) {
    Station anvil = station(StationKind::Smithing, "a", "me", 100, 240);
    stations({anvil});
    ASSERT_TRUE(model.open(world, "a"));
    EXPECT_FALSE(model.outOfRange(world)) << "140 units away";
    me().y = 89;
    EXPECT_TRUE(model.outOfRange(world)) << "just beyond 150 units";
    me().y = 100;
    anvil.interact_point = Vec2{100, 260};
    stations({anvil});
    EXPECT_TRUE(model.outOfRange(world)) << "measured to the interact point";

    world.stations.remove("a");
    model.refresh(world);
    EXPECT_TRUE(model.isOpen());
    EXPECT_EQ(model.ownerName(), "Mara") << "the last values stay";
    EXPECT_TRUE(model.outOfRange(world));
    model.close();
    EXPECT_FALSE(model.outOfRange(world));
}

// Each kind has its own empty-list text, and a closed model has none.
TEST_F(StationPanelModelTest, EmptyListMessages) {
    struct Case {
        StationKind kind;
        std::string text;
    } cases[] = {
        {StationKind::Smithing, "No smithing recipes known. Find recipe scrolls to learn new forges."},
        {StationKind::Smelting, "No smelting recipes available."},
        {StationKind::Cooking, "No recipes known. Find recipe scrolls to learn new cooking recipes."},
        {StationKind::Alchemy, "No recipes known. Find recipe scrolls to learn new brews."},
        {StationKind::FarmPlot, "No seeds in inventory."},
    };
    for (const Case& c : cases) {
        stations({station(c.kind, "s", "me")});
        model.close();
        ASSERT_TRUE(model.open(world, "s"));
        EXPECT_EQ(model.emptyListMessage(), c.text);
    }
    model.close();
    EXPECT_EQ(model.emptyListMessage(), "");
}

// The minutes left are rounded up and at least 1 while the crop is still growing, even when it is
// exactly ready or long past. Crops use 66% of growth_time_minutes: 100 gives 66 minutes and 30
// gives 19.8. Empty or ready plots, unreadable times and non-timed stations give no value.
TEST(StationTimes, MinutesLeftAndProgress) {
    auto plot = [](std::int64_t stage, std::string plantedAt, std::int64_t growth) {
        Station s = station(StationKind::FarmPlot, "p", "me");
        s.growth_stage = stage;
        s.planted_at = std::move(plantedAt);
        s.growth_time_minutes = growth;
        return s;
    };
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* name;
        Station station;
        std::int64_t now;
        std::optional<std::int64_t> minutes;
    } cases[] = {
        {"19.8 minutes of 30, 9.8 left", plot(1, "2026-01-01T00:00:00Z", 30), kNewYear + 10 * kMinute, 10},
        {"1 ms left", plot(2, "2026-01-01T00:00:00Z", 100), kNewYear + 66 * kMinute - 1, 1},
        {"exactly ready", plot(2, "2026-01-01T00:00:00Z", 100), kNewYear + 66 * kMinute, 1},
        {"long past", plot(2, "2026-01-01T00:00:00Z", 1), kNewYear + 600 * kMinute, 1},
        {"empty plot", plot(0, "2026-01-01T00:00:00Z", 30), kNewYear, std::nullopt},
        {"ready plot", plot(3, "2026-01-01T00:00:00Z", 30), kNewYear, std::nullopt},
        {"unreadable time", plot(1, "soon", 30), kNewYear, std::nullopt},
        {"negative growth time", plot(1, "2026-01-01T00:00:00Z", -kMax), kNewYear, 1},
        {"an anvil", station(StationKind::Smithing, "a", "me"), kNewYear, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(stationMinutesLeft(c.station, c.now), c.minutes) << c.name;

    // Hostile durations give long times, held at the int64 range.
    auto roundedUp = [](std::int64_t ms) { return ms / kMinute + (ms % kMinute != 0 ? 1 : 0); };
    // A maximal growth time must not overflow into a small or negative answer, so it still yields
    // a very long remaining time.
    const auto hostilePlot = stationMinutesLeft(plot(1, "2026-01-01T00:00:00Z", kMax), kNewYear);
    ASSERT_TRUE(hostilePlot);
    EXPECT_GT(*hostilePlot, std::int64_t{100'000'000'000'000});

    Station brew = station(StationKind::Alchemy, "al", "me");
    brew.brew_stage = 1;
    brew.brewed_at = "2026-01-01T00:00:00Z";
    brew.brew_time_minutes = kMax;
    // A brew uses its full time. The end point saturates at the int64 maximum, so the remaining
    // time is that maximum minus kNewYear, rounded up to minutes.
    EXPECT_EQ(stationMinutesLeft(brew, kNewYear), roundedUp(kMax - kNewYear));

    struct ProgressCase {
        const char* name;
        Station station;
        std::optional<std::string> title, text;
    };
    Station brewing = brew;
    brewing.brew_time_minutes = 20;
    brewing.recipe_name = "";
    Station ready = brewing;
    ready.brew_stage = 2;
    ready.output_item_name = "Health Potion";
    Station noTime = brewing;
    noTime.brewed_at = "";
    Station seedling = plot(1, "", 30);
    seedling.seed_name = "Carrot Seeds";
    Station growing = plot(2, "", 30);
    // Progress is only reported for the given owner's brewing or growing stations. The title falls
    // back to "Brew", the seed name or "Crop", and a ready brew keeps "Brew" as its title. The
    // text is "about N min" when a timer can be read, or else the stage word.
    ProgressCase progress[] = {
        {"brewing", brewing, "Brew", "about 20 min"},
        {"ready brew keeps the brew title", ready, "Brew", "Ready"},
        {"no timer", noTime, "Brew", "Brewing"},
        {"seedling", seedling, "Carrot Seeds", "Seedling"},
        {"growing", growing, "Crop", "Growing"},
        {"someone else's", station(StationKind::Alchemy, "x", "p2"), std::nullopt, std::nullopt},
        {"empty brew", station(StationKind::Alchemy, "x", "me"), std::nullopt, std::nullopt},
        {"an anvil", station(StationKind::Smithing, "x", "me"), std::nullopt, std::nullopt},
    };
    for (const ProgressCase& c : progress) {
        // Passing kNewYear as now puts the brewing case exactly at its start, giving the full 20
        // minutes.
        const auto got = stationProgress(c.station, "me", kNewYear);
        ASSERT_EQ(got.has_value(), c.title.has_value()) << c.name;
        if (!got) continue;
        EXPECT_EQ(got->title, *c.title) << c.name;
        EXPECT_EQ(got->text, *c.text) << c.name;
    }
    EXPECT_TRUE(stationReady(ready));
    EXPECT_FALSE(stationReady(brewing));
}

TEST(StationTexts, TitlesAndRequirements) {
    EXPECT_EQ(stationTitle(StationKind::Cooking), "Cooking Fire");
    // A kind outside the enumerators yields an empty title.
    EXPECT_EQ(stationTitle(static_cast<StationKind>(9)), "");
    EXPECT_EQ(ownedStationNoun(StationKind::FarmPlot), "garden");
    EXPECT_EQ(ownedStationNoun(StationKind::Smithing), "Anvil");
    // Requirements and skill values print hundredths with two decimals: 1250 gives 12.50.
    EXPECT_EQ(requirementText(StationKind::Cooking, 1250), "Requires Cooking 12.50");
    EXPECT_EQ(requirementText(StationKind::FarmPlot, 500), "Requires Horticulture 5.00");
    EXPECT_EQ(skillValueText(250), "2.50");
    EXPECT_EQ(aboutMinutesText(7), "about 7 min");
    Station s;
    s.seed_name = "Carrot Seeds";
    EXPECT_EQ(cropTitle(s), "Carrot Seeds");
    // cropTitle prefers the crop name over the seed name.
    s.crop_name = "Carrot";
    EXPECT_EQ(cropTitle(s), "Carrot");
}

}  // namespace
}  // namespace talmire::game
