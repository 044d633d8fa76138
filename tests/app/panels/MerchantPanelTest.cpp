/*
 * Exercises MerchantPanel against a MerchantModel opened with a stock list and the player's held
 * items. Tests drive the panel through button onClick handlers and simulated mouse presses on grid
 * slots. The fixture records every onTrade call, so each test can compare the emitted trades with
 * the expected mode, item id and quantity. A refresh has to follow each model change, because the
 * panel reads the model inside refresh, and root.layout then gives widgets the rects that slot
 * clicks depend on.
 */
#include "app/panels/MerchantPanel.h"

#include <gtest/gtest.h>

#include "ItemPanelFixture.h"
#include "app/hud/ChatTabButton.h"
#include "app/hud/MerchantActionButton.h"
#include "game/items/MarketModel.h"
#include "game/items/MerchantModel.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/SlotGrid.h"
#include "ui/UiTestEvents.h"

namespace talmire::app {
namespace {

using namespace ui::testing;

class MerchantPanelTest : public ItemPanelTest {
protected:
    void SetUp() override {
        ItemPanelTest::SetUp();
        panel = root.rootWidget.add<MerchantPanel>();
        // Each emitted trade is appended in order, so a test can check the whole sequence at once.
        panel->onTrade = [this](game::MerchantTab mode, const std::string& id, long long quantity) {
            trades.push_back({mode, id, quantity});
        };
    }

    // Builds an item with an optional price, where nullopt gives the unpriced case. Currency items
    // get the shared gold id, so the held currency row is recognised as gold, which the "Gold:
    // 100" check relies on.
    static game::InventoryItem priced(std::string id, std::string name, std::optional<std::int64_t> value,
                                      long long quantity, bool stackable = true, std::string type = "material") {
        game::InventoryItem i = item(std::move(id), std::nullopt, def(std::move(name), std::move(type), "", stackable), quantity);
        i.item.value = value;
        if (i.item.type == "currency") i.item_id = std::string(game::kGoldItemId);
        return i;
    }

    void refresh(const std::string& name = "Hollis") {
        panel->refresh(model, name, *art);
        root.layout();
    }

    // Presses and releases 5 px inside the slot with the matching id, and the panel takes this as
    // a selection. An id that is not on the grid fails the test rather than silently selecting
    // nothing. It needs a prior refresh so the slot rects are laid out.
    void select(const std::string& id) {
        for (std::size_t i = 0; i < panel->grid->slots.size(); ++i) {
            if (panel->grid->slots[i].id != id) continue;
            const ui::Rect r = panel->grid->slotRect(static_cast<int>(i));
            root.handleEvent(downEvent(static_cast<int>(r.x + 5), static_cast<int>(r.y + 5)));
            root.handleEvent(upEvent(static_cast<int>(r.x + 5), static_cast<int>(r.y + 5)));
            return;
        }
        ADD_FAILURE() << "no slot " << id;
    }

    struct Trade {
        game::MerchantTab mode;
        std::string id;
        long long quantity;
        // Defaulted equality lets one EXPECT_EQ compare a whole vector of trades.
        bool operator==(const Trade&) const = default;
    };

    MerchantPanel* panel = nullptr;
    game::MerchantModel model;
    std::vector<Trade> trades;
};

TEST_F(MerchantPanelTest, TabsTitleAndEmptyLists) {
    refresh();
    // The model has never been opened, so refresh must leave the panel hidden.
    EXPECT_FALSE(panel->visible) << "a closed model keeps the panel hidden";

    model.open("m-1", {}, {});
    // An empty merchant name falls back to the "Merchant" title. With no currency held, the gold
    // line reads zero.
    refresh("");
    EXPECT_TRUE(panel->visible);
    EXPECT_EQ(panel->title->text, "Merchant");
    EXPECT_TRUE(panel->buyTab->selected);
    EXPECT_FALSE(panel->sellTab->selected);
    EXPECT_EQ(panel->goldLabel->text, "Gold: 0");
    // Category filters belong only to the sell side, so on the buy tab none of them are shown.
    for (ChatTabButton* tab : panel->filterTabs) EXPECT_FALSE(tab->visible);
    EXPECT_EQ(panel->emptyLabel->text, "No stock");
    EXPECT_TRUE(panel->emptyLabel->visible);
    EXPECT_EQ(panel->nameLine->text, "Select an item to view details");
    EXPECT_EQ(panel->priceLine->text, "");
    EXPECT_FALSE(panel->plusButton->visible);
    EXPECT_FALSE(panel->tradeButton->enabled);

    panel->sellTab->onClick();
    EXPECT_TRUE(panel->sellTab->selected);
    EXPECT_EQ(panel->emptyLabel->text, "Nothing to sell");
    EXPECT_EQ(panel->tradeButton->label, "Sell");
    // The sell tab shows four filter tabs, with the first one selected.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(panel->filterTabs[i]->visible);
        EXPECT_EQ(panel->filterTabs[i]->selected, i == 0) << i;
    }
    panel->filterTabs[2]->onClick();
    EXPECT_TRUE(panel->filterTabs[2]->selected);
    EXPECT_FALSE(panel->filterTabs[0]->selected);
    EXPECT_EQ(panel->filterTabs[3]->label, "Materials");

    // Only the name differs from the previous refresh, yet the title updates.
    refresh("Hollis");
    EXPECT_EQ(panel->title->text, "Hollis") << "a new name rebuilds the view";
}

TEST_F(MerchantPanelTest, QuantityStopsAtWhatTheGoldBuys) {
    model.open("m-1", {priced("s1", "Potion", 30, 10), priced("s2", "Sword", 50, 1, false)},
               {priced("gold", "Gold", 1, 100, true, "currency")});
    refresh();
    EXPECT_EQ(panel->goldLabel->text, "Gold: 100");
    // A fresh selection starts at quantity 1, so the total equals the unit cost of 30.
    select("s1");
    EXPECT_EQ(panel->nameLine->text, "Potion");
    EXPECT_EQ(panel->priceLine->text, "Cost: 30 | Stock: 10 | Total: 30 Gold");
    EXPECT_TRUE(panel->plusButton->visible);
    EXPECT_TRUE(panel->tradeButton->enabled);

    // With 100 gold at 30 each, at most 100 / 30 = 3 of the 10 in stock are affordable. Max jumps
    // to 3, plus cannot go past it, and minus stops at 1. A final plus leaves 2, so the total
    // reads 2 x 30 = 60.
    struct Step {
        ui::Button* button;
        const char* quantity;
    } steps[] = {{panel->maxButton, "3"}, {panel->plusButton, "3"}, {panel->minusButton, "2"},
                 {panel->minusButton, "1"}, {panel->minusButton, "1"}, {panel->plusButton, "2"}};
    for (const Step& s : steps) {
        s.button->onClick();
        EXPECT_EQ(panel->quantityLabel->text, s.quantity) << s.button->label;
    }
    EXPECT_EQ(panel->priceLine->text, "Cost: 30 | Stock: 10 | Total: 60 Gold");
    // Emits the first expected trade: Buy, s1, quantity 2.
    panel->tradeButton->onClick();

    // A non-stackable item is fixed at quantity 1.
    select("s2");
    EXPECT_FALSE(panel->plusButton->visible) << "a single item has no quantity controls";
    EXPECT_EQ(panel->quantityLabel->text, "1");
    panel->tradeButton->onClick();
    EXPECT_EQ(trades, (std::vector<Trade>{{game::MerchantTab::Buy, "s1", 2}, {game::MerchantTab::Buy, "s2", 1}}));
}

TEST_F(MerchantPanelTest, RowsWithoutAPriceCannotBeTraded) {
    // Both lists carry nullopt prices, which blocks buying and selling alike.
    model.open("m-1", {priced("s1", "Curio", std::nullopt, 4)}, {priced("o1", "Pebble", std::nullopt, 2)});
    refresh();
    select("s1");
    EXPECT_EQ(panel->priceLine->text, "Not for sale | Stock: 4");
    EXPECT_FALSE(panel->plusButton->visible);
    EXPECT_FALSE(panel->tradeButton->enabled);
    // Neither a click nor Enter on the disabled trade button emits anything. onKeyDown returning
    // false shows the key went unhandled.
    panel->tradeButton->onClick();
    SDL_KeyboardEvent enter{};
    enter.keysym.sym = SDLK_RETURN;
    EXPECT_FALSE(panel->tradeButton->onKeyDown(enter));

    panel->sellTab->onClick();
    select("o1");
    // The sell side words the missing price differently and reports the held count instead of
    // stock. The slot still shows a count of 2.
    EXPECT_EQ(panel->priceLine->text, "Cannot be sold | Held: 2");
    EXPECT_TRUE(trades.empty());
    EXPECT_EQ(panel->grid->slots[0].countText, "2");
}

TEST_F(MerchantPanelTest, ClicksWithoutAnOpenModelDoNothing) {
    // These clicks arrive before any model was opened or refreshed, and they must not emit trades.
    panel->buyTab->onClick();
    panel->maxButton->onClick();
    panel->tradeButton->onClick();
    model.open("m-1", {priced("s1", "Potion", 30, 10)}, {priced("gold", "Gold", 1, 100, true, "currency")});
    refresh();
    select("s1");
    // After close, the panel still holds the earlier selection. Trade and tab clicks must then be
    // ignored, so the model's mode stays Buy.
    model.close();
    panel->tradeButton->onClick();
    panel->sellTab->onClick();
    EXPECT_TRUE(trades.empty());
    EXPECT_EQ(model.mode(), game::MerchantTab::Buy);
}

}  // namespace
}  // namespace talmire::app
