/*
 * Drives StationPanel through a StationPanelModel built over a World, the fixture's game clock,
 * and a separate wall clock fixed in SetUp. Each test places one station with id "s1", opens the
 * model on it, and refreshes. After later World changes a test must call model.reload or
 * refreshIfChanged and then refresh again, because the panel copies model state only during
 * refresh. The start, collect and pick-up callbacks just bump counters, so tests check whether a
 * click really fired as well as the visibility and enabled flags. The pending flag passed to
 * refresh stands for a request still awaiting its reply.
 */
#include "app/panels/StationPanel.h"

#include <gtest/gtest.h>

#include "ItemPanelFixture.h"
#include "app/hud/MerchantActionButton.h"
#include "game/play/StationPanelModel.h"
#include "game/world/World.h"
#include "support/FakeClock.h"
#include "ui/Button.h"
#include "ui/CloseDot.h"
#include "ui/Label.h"
#include "ui/ScrollList.h"
#include "ui/TextField.h"
#include "ui/UiTestEvents.h"

namespace talmire::app {
namespace {

using namespace ui::testing;

// 2026-01-01T00:00:00Z.
constexpr std::int64_t kNewYear = 1767225600000;

// The station panel under its own root over a model of a small world: the own character "me" and
// another player Tom ("p2"), stations placed by each test beside them.
class StationPanelTest : public ItemPanelTest {
protected:
    void SetUp() override {
        ItemPanelTest::SetUp();
        panel = root.rootWidget.add<StationPanel>();
        panel->onStart = [this] { ++starts; };
        panel->onCollect = [this] { ++collects; };
        panel->onPickUp = [this] { ++pickUps; };
        world.myCharacterId = "me";
        // Two player characters are registered so owner ids resolve to names, as the foreign
        // plot's title shows.
        for (auto [id, name] : {std::pair{"me", "Mara"}, std::pair{"p2", "Tom"}}) {
            game::Character c;
            c.id = id;
            c.name = name;
            c.type = "player";
            world.characters[id] = c;
        }
        wall.set(kNewYear);
    }

    // Every placed station gets id "s1", which open depends on.
    game::Station place(game::StationKind kind, std::string owner) {
        game::Station s;
        s.kind = kind;
        s.id = "s1";
        s.character_id = std::move(owner);
        return s;
    }

    // Closing first makes open start with no station loaded, and the ASSERT stops the test if the
    // model refuses the station.
    void open(const game::Station& s) {
        world.stations.replaceAll({s});
        model.close();
        ASSERT_TRUE(model.open(world, "s1"));
        refresh();
    }

    void refresh(bool pending = false) {
        panel->refresh(&model, pending);
        root.layout();
    }

    // Clicks at the widget's centre, so it needs a prior layout.
    void click(const ui::Widget* w) {
        const int x = static_cast<int>(w->rect.x + w->rect.w / 2), y = static_cast<int>(w->rect.y + w->rect.h / 2);
        root.handleEvent(downEvent(x, y));
        root.handleEvent(upEvent(x, y));
    }

    // Lines are 26 px tall, so index i is hit 13 px into its line. Indexes past the last line land
    // on empty list space.
    void clickLine(int index) {
        const ui::Rect r = panel->list->rect;
        const int x = static_cast<int>(r.x + 20), y = static_cast<int>(r.y + 26 * index + 13);
        root.handleEvent(downEvent(x, y));
        root.handleEvent(upEvent(x, y));
    }

    static game::InventoryItem held(std::string id, game::ItemDef d, std::int64_t quantity) {
        game::InventoryItem i = item(std::move(id), std::nullopt, std::move(d), quantity);
        return i;
    }

    // Sets up one recipe needing `needed` iron ingots at the given skill level, plus an equipped
    // hammer with 10 uses in main_hand. ingotsHeld sets the stock that decides the makeable count.
    // Each call replaces the recipes and the inventory wholesale.
    void smithing(std::int64_t ingotsHeld, std::int64_t level = 0, std::int64_t needed = 2) {
        game::Recipe dagger;
        dagger.recipe_id = "dagger";
        dagger.name = "Iron Dagger";
        dagger.ingredients = {{"Iron Ingot", needed, "Iron Ingot", ""}};
        dagger.required_level = level;
        world.knownRecipes.set(game::StationKind::Smithing, {dagger});
        game::EquipmentMap hands;
        game::EquipmentSlot hammer;
        hammer.item = def("Hammer", "tool");
        hammer.item.tool_type = "hammer";
        hammer.item.max_uses = 10;
        hands["main_hand"] = hammer;
        world.inventory.replace({held("i1", def("Iron Ingot", "material", "", true), ingotsHeld)}, hands);
    }

    // Collects visibility flags in argument order, so one comparison covers many widgets.
    std::vector<bool> shown(std::initializer_list<const ui::Widget*> widgets) const {
        std::vector<bool> flags;
        for (const ui::Widget* w : widgets) flags.push_back(w->visible);
        return flags;
    }

    testsupport::FakeClock wall;
    game::World world{&clock};
    game::StationPanelModel model{clock, wall};
    StationPanel* panel = nullptr;
    int starts = 0, collects = 0, pickUps = 0;
};

TEST_F(StationPanelTest, RecipeLinesSelectionAndQuantities) {
    smithing(5);
    open(place(game::StationKind::Smithing, "me"));
    EXPECT_TRUE(panel->visible);
    EXPECT_EQ(panel->titleLabel->text, "Anvil");
    EXPECT_FALSE(panel->hammerWarning->visible);
    // Five ingots at 2 per dagger make 5 / 2 = 2. That count is shown on the recipe line, and
    // held/needed is shown on the indented ingredient line. rowIds maps both lines to the recipe
    // id, so a click on either line selects the recipe.
    EXPECT_EQ(panel->list->items, (std::vector<std::string>{"Iron Dagger (can make 2)", "    Iron Ingot 5/2"}));
    EXPECT_EQ(panel->rowIds, (std::vector<std::string>{"dagger", "dagger"}));
    EXPECT_FALSE(panel->oneButton->visible) << "no quantity without a recipe";
    EXPECT_TRUE(panel->startButton->visible);
    // Start stays disabled until a recipe is selected.
    EXPECT_FALSE(panel->startButton->enabled);
    EXPECT_TRUE(panel->pickUpButton->visible);

    clickLine(1);  // the ingredient line selects its recipe
    EXPECT_EQ(model.selectedId(), "dagger");
    EXPECT_EQ(panel->list->items[0], "> Iron Dagger (can make 2)");
    EXPECT_EQ(panel->detailLabel->text, "Iron Dagger");
    EXPECT_TRUE(panel->oneButton->visible);
    EXPECT_TRUE(panel->allButton->enabled);
    // Five exceeds the 2 makeable, so the 5 button is disabled, while All sets the maximum of 2.
    EXPECT_FALSE(panel->fiveButton->enabled);
    EXPECT_EQ(panel->quantityField->text, "1");
    click(panel->fiveButton);
    EXPECT_EQ(model.quantity(), 1) << "a disabled button does nothing";
    click(panel->allButton);
    EXPECT_EQ(model.quantity(), 2);
    EXPECT_EQ(panel->quantityField->text, "2");
    EXPECT_TRUE(panel->startButton->enabled);
    click(panel->startButton);
    EXPECT_EQ(starts, 1);
    clickLine(7);
    EXPECT_EQ(model.selectedId(), "dagger") << "a click below the lines is ignored";

    // Typing: 12 with a makeable count of 2 gives 2; letters restore the field.
    smithing(14);
    // With 14 ingots the makeable count is 14 / 2 = 7.
    model.reload(world);
    refresh();
    // Enter commits the field and drops focus. A number above 7 is clamped to 7. Text that is not
    // entirely a number ("abc", "-", "4x") restores the last quantity, and 0 is raised to the
    // minimum of 1.
    struct Case {
        const char* typed;
        std::int64_t quantity;
    } cases[] = {{"12", 7}, {"abc", 7}, {"3", 3}, {"-", 3}, {"0", 1}, {"4x", 1}};
    for (const Case& c : cases) {
        root.setFocus(panel->quantityField);
        panel->quantityField->setText(c.typed);
        root.handleEvent(keyEvent(SDLK_RETURN));
        EXPECT_EQ(root.focus(), nullptr);
        EXPECT_EQ(model.quantity(), c.quantity) << c.typed;
        EXPECT_EQ(panel->quantityField->text, std::to_string(c.quantity)) << c.typed;
    }
    // The typed quantity counts when Start is pressed without Enter.
    root.setFocus(panel->quantityField);
    // Start commits the still-focused field's text first, so the batch uses 6.
    panel->quantityField->setText("6");
    click(panel->startButton);
    EXPECT_EQ(model.quantity(), 6);
    EXPECT_EQ(starts, 2);
}

TEST_F(StationPanelTest, LockedRecipeAndMissingHammer) {
    // A required level of 1000 prints as 10.00, that is, hundredths shown with two decimals.
    smithing(5, 1000);
    open(place(game::StationKind::Smithing, "me"));
    EXPECT_EQ(panel->list->items[0], "Iron Dagger - Requires Smithing 10.00");
    clickLine(0);
    EXPECT_EQ(panel->detailLabel->text, "Requires Smithing 10.00");
    EXPECT_FALSE(panel->startButton->enabled);
    EXPECT_FALSE(panel->allButton->enabled);
    // For a locked recipe the 1 button is the only quantity control left enabled.
    EXPECT_TRUE(panel->oneButton->enabled) << "never disabled";

    smithing(5);
    // Keeping the items but passing empty equipment removes the hammer.
    world.inventory.replace(world.inventory.items(), {});
    model.reload(world);
    refresh();
    EXPECT_TRUE(panel->hammerWarning->visible);
    // The hammer message takes over the detail line and Start stays disabled, so clicking it fires
    // nothing.
    EXPECT_EQ(panel->detailLabel->text, "You need a hammer equipped to smith.");
    EXPECT_FALSE(panel->startButton->enabled);
    click(panel->startButton);
    EXPECT_EQ(starts, 0);
}

TEST_F(StationPanelTest, SeedLines) {
    world.worldTime = game::WorldTime{8, 1, 12, 1};  // winter
    game::ItemDef carrot = def("Carrot Seeds", "seed");
    carrot.crop_name = "Carrot";
    carrot.season = "summer";
    carrot.growth_time_minutes = 30;
    carrot.required_horticulture_level = 500;
    game::ItemDef bean = def("Bean Seeds", "seed");
    world.inventory.replace({held("s1", carrot, 3), held("s2", bean, 1)}, {});
    world.characters["me"].skills[static_cast<std::size_t>(game::skillIndex("skill_horticulture"))] = 250;
    open(place(game::StationKind::FarmPlot, "me"));
    EXPECT_EQ(panel->titleLabel->text, "Garden Plot");
    // Carrot needs Horticulture 5.00 (500) and the character has 2.50 (250). It is also a summer
    // seed in winter, so its line says "Cannot plant" and lists both failing checks. Bean seeds
    // have no crop name, so their output line falls back to the item name, and no requirement
    // lines follow.
    EXPECT_EQ(panel->list->items,
              (std::vector<std::string>{"Carrot Seeds (30m) - Cannot plant", "    -> Carrot, have 3",
                                        "    Season: Summer (now Winter)", "    Horticulture 5.00 (have 2.50)",
                                        "Bean Seeds", "    -> Bean Seeds, have 1"}));
    EXPECT_EQ(panel->startButton->label, "Plant");
    // A click on the season line selects the carrot entry, whose id is the item name.
    clickLine(2);
    EXPECT_EQ(model.selectedId(), "Carrot Seeds");
    EXPECT_EQ(panel->detailLabel->text, "Cannot plant right now");
    EXPECT_FALSE(panel->oneButton->visible) << "a plot has no batch quantity";
    clickLine(5);
    EXPECT_EQ(panel->detailLabel->text, "Bean Seeds");
    EXPECT_TRUE(panel->startButton->enabled);

    // Without a world time, the current season shows as "?".
    world.worldTime.reset();
    model.reload(world);
    refresh();
    EXPECT_EQ(panel->list->items[2], "    Season: Summer (now ?)");
}

TEST_F(StationPanelTest, BrewUnderWayAndReadyAndThePendingHold) {
    game::Station brew = place(game::StationKind::Alchemy, "me");
    // At stage 1 the list and the action buttons give way to the status, state and timer labels.
    brew.brew_stage = 1;
    brew.brewed_at = "2026-01-01T00:00:00Z";
    // The brew started at the wall clock's current instant, so all 12 minutes remain.
    brew.brew_time_minutes = 12;
    brew.recipe_name = "Healing Draught";
    open(brew);
    const StationPanel& p = *panel;
    EXPECT_EQ(shown({p.list, p.startButton, p.collectButton, p.pickUpButton, p.statusLabel, p.stateLabel, p.timerLabel,
                     p.closeButton}),
              (std::vector<bool>{false, false, false, false, true, true, true, true}));
    EXPECT_EQ(p.statusLabel->text, "Healing Draught");
    EXPECT_EQ(p.stateLabel->text, "Brewing");
    EXPECT_EQ(p.timerLabel->text, "about 12 min");

    brew.brew_stage = 2;
    brew.output_item_name = "Health Potion";
    world.stations.update(brew);
    // refreshIfChanged picks up the updated station. Stage 2 with an output name shows the product
    // and Collect, and hides Pick Up.
    model.refreshIfChanged(world);
    refresh();
    EXPECT_EQ(p.statusLabel->text, "Health Potion");
    EXPECT_EQ(p.stateLabel->text, "Ready to collect!");
    EXPECT_EQ(p.timerLabel->text, "");
    EXPECT_TRUE(p.collectButton->visible);
    EXPECT_EQ(p.collectButton->label, "Collect");
    EXPECT_FALSE(p.pickUpButton->visible);

    // While a request is pending, Collect stays but is disabled; the hold's end rebuilds again.
    refresh(true);
    EXPECT_TRUE(p.collectButton->visible);
    EXPECT_FALSE(p.collectButton->enabled);
    click(p.collectButton);
    EXPECT_EQ(collects, 0);
    refresh(false);
    EXPECT_TRUE(p.collectButton->enabled);
    click(p.collectButton);
    EXPECT_EQ(collects, 1);

    // Stage 0 is idle again. With no alchemy recipes known, the empty-list hint appears.
    brew.brew_stage = 0;
    world.stations.update(brew);
    model.reload(world);
    refresh();
    EXPECT_EQ(p.startButton->label, "Start Brew");
    EXPECT_TRUE(p.pickUpButton->visible);
    click(p.pickUpButton);
    EXPECT_EQ(pickUps, 1);
    EXPECT_EQ(p.emptyListLabel->text, "No recipes known. Find recipe scrolls to learn new brews.");
    EXPECT_TRUE(p.emptyListLabel->visible);
}

TEST_F(StationPanelTest, ForeignPlotShowsOnlyItsStatusAndClose) {
    // The plot belongs to "p2", so the title uses that character's name, and growth stage 3 reads
    // as ready to harvest. Only the status and the two close controls remain.
    game::Station plot = place(game::StationKind::FarmPlot, "p2");
    plot.growth_stage = 3;
    plot.crop_name = "Carrot";
    open(plot);
    const StationPanel& p = *panel;
    EXPECT_EQ(p.titleLabel->text, "Tom's garden");
    EXPECT_EQ(p.statusLabel->text, "Carrot: Ready to harvest");
    EXPECT_EQ(shown({p.hammerWarning, p.list, p.emptyListLabel, p.statusLabel, p.stateLabel, p.timerLabel,
                     p.detailLabel, p.oneButton, p.startButton, p.collectButton, p.pickUpButton, p.closeButton,
                     p.closeDot}),
              (std::vector<bool>{false, false, false, true, false, false, false, false, false, false, false, true,
                                 true}));
    int closes = 0;
    panel->onClose = [&] { ++closes; };
    click(p.closeButton);
    EXPECT_EQ(closes, 1);

    model.close();
    refresh();
    EXPECT_FALSE(panel->visible);
    // The panel is forced visible after the model closed, which shows that Close still fires
    // onClose with no model open.
    panel->visible = true;
    root.layout();
    click(p.closeButton);
    EXPECT_EQ(closes, 2) << "Close works without an open model";
}

}  // namespace
}  // namespace talmire::app
