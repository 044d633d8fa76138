/*
 * Tests MarketPanel over a real game::MarketModel, building on ItemPanelTest for the App, zone art
 * and item helpers. The fixture wires every panel callback into vectors, opens the model with an
 * inventory, and offers helpers that pass the model's request gates before applying listings. Each
 * test sets model state, refreshes at a chosen time, then checks widget texts, visibility and
 * enabled flags, or simulates clicks and keys. Cases cover numeric field commits, paging, row
 * texts, the sell form's fee and problem texts, per-tab status lines and search.
 */
#include "app/panels/MarketPanel.h"

#include <gtest/gtest.h>

#include "ItemPanelFixture.h"
#include "app/hud/ChatTabButton.h"
#include "app/hud/MerchantActionButton.h"
#include "app/panels/MarketListRequest.h"
#include "game/items/MarketModel.h"
#include "ui/Button.h"
#include "ui/IconRowList.h"
#include "ui/Label.h"
#include "ui/SlotGrid.h"
#include "ui/TextField.h"
#include "ui/UiTestEvents.h"

namespace talmire::app {
namespace {

using namespace ui::testing;

// Fills a listing from the given fields and derives gold_earned as sold times price, e.g. 5 sold
// at 3 gives 15 earned.
game::MarketListing listing(std::string id, std::string seller, std::string name, std::int64_t price,
                            std::int64_t quantity, std::int64_t sold = 0, std::string status = "active",
                            std::optional<std::string> sellerName = std::nullopt) {
    game::MarketListing l;
    l.id = std::move(id);
    l.seller_character_id = std::move(seller);
    l.item_name = std::move(name);
    l.price_per_unit = price;
    l.quantity = quantity;
    l.quantity_sold = sold;
    l.status = std::move(status);
    l.seller_name = std::move(sellerName);
    l.gold_earned = sold * price;
    return l;
}

// A market panel under its own root over a model opened by "me" with 50 gold, 19 iron ore and a
// wolf pelt in the bag.
class MarketPanelTest : public ItemPanelTest {
protected:
    void SetUp() override {
        ItemPanelTest::SetUp();
        panel = root.rootWidget.add<MarketPanel>();
        panel->onBuy = [this](const std::string& id, long long quantity) { bought.emplace_back(id, quantity); };
        panel->setOnListForSale([this](const MarketListRequest& request) { listed.push_back(request); });
        panel->setOnCancelListing([this](const std::string& id, const std::string& name) {
            cancelled.emplace_back(id, name);
        });
        panel->onPageChanged = [this](int page) { pages.push_back(page); };
        panel->onSearch = [this](const std::string& text) { searches.push_back(text); };
        // The gold stack is an ordinary stackable item whose item_id is replaced with kGoldItemId
        // after item() set it to "Gold". It sits last in the inventory, which the fee test relies
        // on when it swaps items.back().
        game::InventoryItem gold = item("inv-gold", std::nullopt, def("Gold", "currency", "", true), 50);
        gold.item_id = std::string(game::kGoldItemId);
        model.open("board", {}, "me",
                   {item("inv-ore", 0, def("Iron Ore", "material", "", true), 19),
                    item("inv-pelt", 1, def("Wolf Pelt", "material", "", true), 1), gold});
    }

    // Refreshes at the fixture time now and lays out so widget rects are ready for clicks.
    void refresh() {
        panel->refresh(model, *art, now);
        root.layout();
    }

    // Asserts that the model allows a fetch at now, marks it requested, then applies the listings.
    // An ASSERT inside a helper returns only from the helper, so the calling test goes on after a
    // failure.
    void loadListings(std::vector<game::MarketListing> listings) {
        ASSERT_TRUE(model.mayRequestListings(now));
        model.markListingsRequested(now);
        ASSERT_TRUE(model.applyListings(std::move(listings)));
    }

    // The same gate sequence for the player's own listings, which also sets the uncollected
    // earnings.
    void loadMine(std::vector<game::MarketListing> listings, std::int64_t earnings = 0) {
        ASSERT_TRUE(model.mayRequestMyListings(now));
        model.markMyListingsRequested(now);
        ASSERT_TRUE(model.applyMyListings(std::move(listings), earnings));
    }

    // Presses and releases at the widget's centre, so the widget must have been laid out first.
    void click(const ui::Widget* w) {
        const int x = static_cast<int>(w->rect.x + w->rect.w / 2), y = static_cast<int>(w->rect.y + w->rect.h / 2);
        root.handleEvent(downEvent(x, y));
        root.handleEvent(upEvent(x, y));
    }

    void tab(game::MarketTab t) {
        model.setTab(t);
        refresh();
    }

    MarketPanel* panel = nullptr;
    game::MarketModel model;
    // Clock value in milliseconds handed to the model and panel; the status test shows a browse
    // fetch counted as pending until 3000 later.
    long long now = 50'000;
    std::vector<std::pair<std::string, long long>> bought;
    std::vector<MarketListRequest> listed;
    std::vector<std::pair<std::string, std::string>> cancelled;
    std::vector<int> pages;
    std::vector<std::string> searches;
};

TEST_F(MarketPanelTest, NumericFieldsCommitReadableTextsAndShowTheModelsValueAfterwards) {
    loadListings({listing("l1", "p2", "Iron Ore", 30, 12)});
    struct Case {
        // A pointer to member, so one table can target all three fields.
        ui::TextField* MarketPanel::*field;
        const char* typed;
        std::int64_t value;  // the model's value after the commit
        const char* shown;   // the field's text once it lost the focus
    } cases[] = {
        {&MarketPanel::buyQuantityField, "5", 5, "5"},
        {&MarketPanel::buyQuantityField, "5a", 1, "1"},
        {&MarketPanel::buyQuantityField, "-3", 1, "1"},
        {&MarketPanel::buyQuantityField, "+4", 1, "1"},
        {&MarketPanel::buyQuantityField, "", 1, "1"},
        {&MarketPanel::buyQuantityField, "007", 7, "7"},
        {&MarketPanel::buyQuantityField, "500", 12, "12"},
        {&MarketPanel::buyQuantityField, "99999999999999999999", 1, "1"},
        {&MarketPanel::priceField, "250", 250, "250"},
        {&MarketPanel::priceField, "", 0, ""},
        {&MarketPanel::priceField, "0", 0, ""},
        {&MarketPanel::priceField, "-20", 0, ""},
        {&MarketPanel::priceField, "2000000000", 999999999, "999999999"},
        {&MarketPanel::priceField, "12x", 0, ""},
        {&MarketPanel::sellQuantityField, "9", 9, "9"},
        {&MarketPanel::sellQuantityField, "40", 19, "19"},
        {&MarketPanel::sellQuantityField, "0", 1, "1"},
        {&MarketPanel::sellQuantityField, "a", 1, "1"},
    };
    // Each case resets the tab and the selection or sell values so earlier commits do not carry
    // over. Per the rows, buy quantity takes only plain digits (signs, letters, empty and
    // overflowing text fall back to 1) and clamps to the 12 on the listing. Price takes 1 up to
    // 999999999 and shows empty for 0. Sell quantity clamps to the 19 ore held, with a floor of 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const bool buying = c.field == &MarketPanel::buyQuantityField;
        model.setTab(buying ? game::MarketTab::Browse : game::MarketTab::Sell);
        if (buying) {
            model.selectListing("l1");
            model.setBuyQuantity(1);
        } else {
            model.selectSellItem("inv-ore");
            model.setSellPrice(0);
            model.setSellQuantity(1);
        }
        refresh();
        ui::TextField* field = panel->*c.field;
        root.setFocus(field);
        field->setText(c.typed);
        refresh();  // typed values take effect while typing
        const std::int64_t value = buying                                   ? model.buyQuantity()
                                   : c.field == &MarketPanel::priceField    ? model.sellPrice()
                                                                            : model.sellQuantity();
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(field->text, c.typed) << "the focused field keeps what was typed";
        // Dropping the focus lets the next refresh replace the typed text with the model's value.
        root.setFocus(nullptr);
        refresh();
        EXPECT_EQ(field->text, c.shown);
    }
}

TEST_F(MarketPanelTest, EnterCommitsDropsTheFocusAndShowsTheClampedValue) {
    // 12 listed with 5 sold leaves 7, so typing 9 clamps to 7 and the total is 7 * 30 = 210.
    loadListings({listing("l1", "p2", "Iron Ore", 30, 12, 5)});
    model.selectListing("l1");
    refresh();
    root.setFocus(panel->buyQuantityField);
    panel->buyQuantityField->setText("9");
    root.handleEvent(keyEvent(SDLK_RETURN));
    EXPECT_EQ(root.focus(), nullptr);
    EXPECT_EQ(model.buyQuantity(), 7) << "7 left on the listing";
    EXPECT_EQ(panel->buyQuantityField->text, "7");
    EXPECT_EQ(panel->buyTotalLabel->text, "Total: 210 Gold");

    // Typed and not submitted, "Buy" still takes the typed quantity.
    root.setFocus(panel->buyQuantityField);
    panel->buyQuantityField->setText("2");
    click(panel->buyButton);
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought[0], (std::pair<std::string, long long>{"l1", 2}));
}

TEST_F(MarketPanelTest, PagingFollowsFullPages) {
    struct Case {
        std::size_t listings;
        int page;
        bool prev, next;
    } cases[] = {{0, 1, false, false}, {19, 1, false, false}, {20, 1, false, true}, {25, 1, false, true},
                 {20, 2, true, true},  {3, 2, true, false}};
    // A page counts as full at 20 listings. Next is enabled only when the last loaded page had 20,
    // and prev only past page 1. Earlier pages are reached by loading 20 listings and calling
    // nextPage, with now advanced by 1 before the next load.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listings);
        model.close();
        model.open("board", {}, "me", {});
        for (int p = 1; p < c.page; ++p) {
            std::vector<game::MarketListing> full;
            for (int i = 0; i < 20; ++i) full.push_back(listing("f" + std::to_string(i), "p2", "Ore", 1, 1));
            loadListings(full);
            model.nextPage();
            now += 1;
        }
        std::vector<game::MarketListing> page;
        for (std::size_t i = 0; i < c.listings; ++i) page.push_back(listing("l" + std::to_string(i), "p2", "Ore", 1, 1));
        loadListings(page);
        refresh();
        EXPECT_EQ(hasNextPage(model), c.next);
        EXPECT_EQ(panel->prevButton->enabled, c.prev);
        EXPECT_EQ(panel->nextButton->enabled, c.next);
        EXPECT_EQ(panel->pageLabel->text, "Page " + std::to_string(c.page));
    }
    EXPECT_FALSE(hasNextPage(game::MarketModel{})) << "nothing loaded";

    // The last case leaves the model on page 2, so prev reports page 1 through onPageChanged and
    // the label follows; a second click on page 1 reports nothing.
    pages.clear();
    click(panel->prevButton);
    EXPECT_EQ(pages, std::vector<int>{1});
    EXPECT_EQ(panel->pageLabel->text, "Page 1");
    click(panel->prevButton);
    EXPECT_EQ(pages, std::vector<int>{1}) << "no page before the first";
}

TEST_F(MarketPanelTest, ListingLineAndRowTexts) {
    // Row texts give the name, the price each, quantity minus sold as available, then the seller
    // name. The seller shows as "You" when the seller id is the model's own "me", and nothing
    // follows when no name is set.
    loadListings({listing("l1", "p2", "Iron Ore", 30, 12, 5, "active", "Tom"), listing("l2", "me", "Wolf Pelt", 8, 2),
                  listing("l3", "p3", "Bread", 2, 4)});
    refresh();
    ASSERT_EQ(panel->listingList->rows.size(), 3u);
    EXPECT_EQ(panel->listingList->rows[0].text, "Iron Ore  30 ea  7 avail  Tom");
    EXPECT_EQ(panel->listingList->rows[1].text, "Wolf Pelt  8 ea  2 avail  You");
    EXPECT_EQ(panel->listingList->rows[2].text, "Bread  2 ea  4 avail");
    EXPECT_EQ(panel->listingList->rows[0].id, "l1");

    struct Case {
        const char* select;
        const char* line;
        bool buyControls;
        bool buyEnabled;
    } cases[] = {
        {"", "Select a listing to buy.", false, false},
        {"l1", "Iron Ore - 30 Gold each - 7 available", true, true},
        {"l2", "Your listing", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        if (*c.select != '\0') {
            // The case ids are l1 to l3, so the digit picks the row index; rows are 28 pixels high
            // and the click lands mid-row.
            const int row = c.select[1] - '1';
            const ui::Rect r = panel->listingList->rect;
            root.handleEvent(downEvent(static_cast<int>(r.x + 20), static_cast<int>(r.y + 28 * row + 14)));
            root.handleEvent(upEvent(static_cast<int>(r.x + 20), static_cast<int>(r.y + 28 * row + 14)));
            refresh();
        }
        EXPECT_EQ(panel->listingLine->text, c.line);
        EXPECT_EQ(panel->buyQuantityField->visible, c.buyControls);
        EXPECT_EQ(panel->buyMaxButton->visible, c.buyControls);
        EXPECT_EQ(panel->buyButton->enabled, c.buyEnabled);
    }
    // After the last case the own listing l2 is selected and the buy button is disabled, so the
    // click buys nothing.
    click(panel->buyButton);
    EXPECT_TRUE(bought.empty()) << "the own listing cannot be bought";

    tab(game::MarketTab::MyListings);
    // Own rows show sold/total, the status and the gold earned. Non-active listings are dimmed,
    // and 8 in uncollected earnings enables collect.
    loadMine({listing("m1", "me", "Wolf Pelt", 8, 4, 1), listing("m2", "me", "Iron Ore", 3, 5, 5, "sold"),
              listing("m3", "me", "Bread", 2, 3, 0, "expired")},
             8);
    refresh();
    ASSERT_EQ(panel->myListingList->rows.size(), 3u);
    EXPECT_EQ(panel->myListingList->rows[0].text, "Wolf Pelt  8 ea  1/4 sold  Active  8 earned");
    EXPECT_EQ(panel->myListingList->rows[1].text, "Iron Ore  3 ea  5/5 sold  Sold  15 earned");
    EXPECT_FALSE(panel->myListingList->rows[0].dimmed);
    EXPECT_TRUE(panel->myListingList->rows[1].dimmed);
    EXPECT_TRUE(panel->myListingList->rows[2].dimmed);
    EXPECT_EQ(panel->earningsLabel->text, "Uncollected earnings: 8 Gold");
    EXPECT_TRUE(panel->collectButton->enabled);

    EXPECT_FALSE(panel->cancelListingButton->visible);
    model.selectMyListing("m3");
    refresh();
    EXPECT_FALSE(panel->cancelListingButton->visible) << "an expired listing cannot be cancelled";
    // Cancelling passes the listing id together with its item name.
    model.selectMyListing("m1");
    refresh();
    EXPECT_TRUE(panel->cancelListingButton->visible);
    click(panel->cancelListingButton);
    ASSERT_EQ(cancelled.size(), 1u);
    EXPECT_EQ(cancelled[0], (std::pair<std::string, std::string>{"m1", "Wolf Pelt"}));
}

TEST_F(MarketPanelTest, SellFormFeeCountAndProblems) {
    tab(game::MarketTab::Sell);
    EXPECT_TRUE(panel->sellGrid->visible);
    EXPECT_EQ(panel->sellItemLabel->text, "Select an item to list.");
    EXPECT_FALSE(panel->priceField->visible);
    EXPECT_FALSE(panel->feeLabel->visible);
    EXPECT_FALSE(panel->problemLabel->visible) << "no problem text without an item";
    EXPECT_FALSE(panel->listButton->enabled);
    EXPECT_EQ(panel->listingCountLabel->text, "-/20 listings");
    // The sell grid shows the two non-gold items; a quantity of 1 shows no count text.
    ASSERT_EQ(panel->sellGrid->slots.size(), 2u) << "gold is not listed";
    EXPECT_EQ(panel->sellGrid->slots[0].countText, "19");
    EXPECT_EQ(panel->sellGrid->slots[1].countText, "");

    // Clicking the first cell selects the ore, which reveals the price field.
    const ui::Rect cell = panel->sellGrid->slotRect(0);
    root.handleEvent(downEvent(static_cast<int>(cell.x + 5), static_cast<int>(cell.y + 5)));
    root.handleEvent(upEvent(static_cast<int>(cell.x + 5), static_cast<int>(cell.y + 5)));
    refresh();
    EXPECT_EQ(panel->sellItemLabel->text, "Iron Ore");
    EXPECT_TRUE(panel->priceField->visible);

    struct Case {
        std::int64_t price, quantity, gold;
        const char* fee;
        const char* problem;
    } cases[] = {
        {0, 1, 50, "Listing fee: 0 Gold", "Enter a price."},
        {20, 1, 1, "Listing fee: 1 Gold", ""},
        {7, 3, 50, "Listing fee: 2 Gold", ""},
        {1, 19, 50, "Listing fee: 1 Gold", ""},
        {1, 19, 0, "Listing fee: 1 Gold", "Not enough gold for the fee."},
        {400, 19, 50, "Listing fee: 380 Gold", "Not enough gold for the fee."},
    };
    // The rows fit a fee of 5% of price times quantity, rounded up: 20 gives 1, 7 * 3 = 21 gives
    // 2, 1 * 19 = 19 gives 1, and 400 * 19 = 7600 gives 380. The problem line appears and list is
    // disabled when the price is 0 or the gold held is below the fee.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fee);
        game::InventoryItem gold = item("inv-gold", std::nullopt, def("Gold", "currency", "", true), c.gold);
        gold.item_id = std::string(game::kGoldItemId);
        // The gold stack is last in the inventory, so replacing items.back() changes only the gold
        // held.
        std::vector<game::InventoryItem> items = model.ownItems();
        items.back() = gold;
        model.setInventory(items);
        model.setSellPrice(c.price);
        model.setSellQuantity(c.quantity);
        refresh();
        EXPECT_EQ(panel->feeLabel->text, c.fee);
        EXPECT_EQ(panel->problemLabel->text, c.problem);
        EXPECT_EQ(panel->problemLabel->visible, *c.problem != '\0');
        EXPECT_EQ(panel->listButton->enabled, *c.problem == '\0');
    }

    // Twenty active listings reach the limit; before the own listings load the count is unknown.
    std::vector<game::MarketListing> mine;
    // Only active listings count toward the limit; the sold one is left out, giving 20/20.
    for (int i = 0; i < 20; ++i) mine.push_back(listing("m" + std::to_string(i), "me", "Ore", 1, 1));
    mine.push_back(listing("old", "me", "Ore", 1, 1, 1, "sold"));
    model.setSellPrice(20);
    model.setSellQuantity(1);
    loadMine(mine);
    refresh();
    EXPECT_EQ(panel->listingCountLabel->text, "20/20 listings");
    EXPECT_EQ(panel->problemLabel->text, "Listing limit reached (20).");
    EXPECT_FALSE(panel->listButton->enabled);
    // Loading an empty own list shows 0 where, before any load, the label showed a dash.
    loadMine({});
    refresh();
    EXPECT_EQ(panel->listingCountLabel->text, "0/20 listings");

    // A typed price counts without Enter.
    model.setSellQuantity(2);
    refresh();
    root.setFocus(panel->priceField);
    panel->priceField->setText("15");
    // The typed 15 is used without Enter: 15 * 2 = 30 gives a fee of 2 (1.5 rounded up). The
    // request's item id is the definition id, which def set to the name.
    click(panel->listButton);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].itemId, "Iron Ore");
    EXPECT_EQ(listed[0].itemName, "Iron Ore");
    EXPECT_EQ(listed[0].quantity, 2);
    EXPECT_EQ(listed[0].pricePerUnit, 15);
    EXPECT_EQ(listed[0].fee, 2);
}

TEST_F(MarketPanelTest, StatusLinePerTabFollowsTheFetchGates) {
    struct Step {
        const char* what;
        game::MarketTab tab;
        long long at;
        const char* status;
    };
    // Only the browse fetch is marked requested, at now; the own listings are never requested in
    // these steps.
    model.markListingsRequested(now);
    const Step steps[] = {
        {"browse fetch pending", game::MarketTab::Browse, now, "Loading..."},
        {"browse fetch 2999 ms old", game::MarketTab::Browse, now + 2999, "Loading..."},
        {"browse fetch given up", game::MarketTab::Browse, now + 3000, "No listings found."},
        {"sell with items", game::MarketTab::Sell, now + 3000, ""},
        {"own listings never asked", game::MarketTab::MyListings, now + 3000, "You have no listings."},
    };
    // A browse fetch counts as loading for 2999 ms and is treated as given up at 3000, after which
    // the empty list shows its empty text. The sell tab shows no status while there are items to
    // list.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        model.setTab(s.tab);
        panel->refresh(model, *art, s.at);
        EXPECT_EQ(panel->statusLabel->text, s.status);
        EXPECT_EQ(panel->statusLabel->visible, *s.status != '\0');
    }
    // Once own listings are requested they show loading until applied; applying one listing with 0
    // earnings clears the status and leaves collect disabled.
    model.markMyListingsRequested(now + 3000);
    panel->refresh(model, *art, now + 3001);
    EXPECT_EQ(panel->statusLabel->text, "Loading...");
    ASSERT_TRUE(model.applyMyListings({listing("m1", "me", "Ore", 1, 1)}, 0));
    panel->refresh(model, *art, now + 3001);
    EXPECT_EQ(panel->statusLabel->text, "");
    EXPECT_FALSE(panel->collectButton->enabled) << "nothing to collect";

    // With an empty inventory the sell tab reports that nothing can be listed.
    model.setInventory({});
    model.setTab(game::MarketTab::Sell);
    panel->refresh(model, *art, now + 3001);
    EXPECT_EQ(panel->statusLabel->text, "Nothing you can list.");
}

TEST_F(MarketPanelTest, FirstRefreshRebuildsAndSearchDropsTheFocusEvenWhenClosed) {
    // The first refresh builds the whole panel from the model, which opens on the browse tab.
    refresh();
    EXPECT_TRUE(panel->visible);
    EXPECT_EQ(panel->goldLabel->text, "Gold: 50") << "rebuilt on the first refresh";
    EXPECT_TRUE(panel->browseTab->selected);
    EXPECT_TRUE(panel->searchField->visible);
    EXPECT_FALSE(panel->sellGrid->visible);

    root.setFocus(panel->searchField);
    panel->searchField->setText("ore");
    // Enter in the search field drops the focus, reports the text through onSearch and stores it
    // in the model.
    root.handleEvent(keyEvent(SDLK_RETURN));
    EXPECT_EQ(root.focus(), nullptr);
    EXPECT_EQ(searches, std::vector<std::string>{"ore"});
    EXPECT_EQ(model.search(), "ore");

    model.close();
    refresh();
    EXPECT_FALSE(panel->visible);
    // The panel is forced visible after the model closed, so Enter still drops the focus but no
    // search is reported.
    panel->visible = true;
    root.setFocus(panel->searchField);
    root.handleEvent(keyEvent(SDLK_RETURN));
    EXPECT_EQ(root.focus(), nullptr);
    EXPECT_EQ(searches.size(), 1u) << "a closed market searches nothing";
}

}  // namespace
}  // namespace talmire::app
