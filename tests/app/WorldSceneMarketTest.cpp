/*
 * Drives the world scene's market panel against the development server through the test fixture. A
 * click on the board opens the market, and each test then clicks the panel's widgets and checks
 * both the panel's text and the requests the scene sends. The helpers must run in order: enter()
 * sets scene, w and panel, which every other helper reads, and openMarket() must finish before any
 * panel widget is touched. Server answers arrive over frames, so most checks wait with stepUntil
 * rather than read at once.
 */
#include "app/world/WorldScene.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "WorldSceneFixture.h"
#include "app/hud/ChatTabButton.h"
#include "app/hud/ConfirmPrompt.h"
#include "app/hud/MerchantActionButton.h"
#include "app/panels/MarketPanel.h"
#include "app/session/GameSession.h"
#include "game/social/ChatLog.h"
#include "game/items/MarketModel.h"
#include "ui/Button.h"
#include "ui/IconRowList.h"
#include "ui/Label.h"
#include "ui/SlotGrid.h"
#include "ui/TextField.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

// The market board of the development server's sample zone ("zo-1", a 48 x 64 board at (400, 300)
// beside the own character at (480, 320)): 24 listings of other players, the player's own listings
// (a wolf pelt listing with 2 of 3 sold, a sold-out bread listing) and 36 Gold of earnings waiting.
class WorldSceneMarketTest : public WorldSceneTest {
protected:
    void enter() {
        scene = enterWorld();
        ASSERT_NE(scene, nullptr);
        w = scene->widgets();
        panel = w.marketPanel;
        // Waits for the bag to load, because the sell grid's first slot and the gold label are
        // checked against it later.
        ASSERT_TRUE(stepUntil([&] { return scene->gameSession().world.inventory.items().size() >= 8; }));
    }

    // A click on the board's middle, as the player makes it.
    void clickBoard() {
        // The board's middle in world units is 400 + 48/2 = 424 and 300 + 64/2 = 332. The overlay
        // camera turns that point into the screen point where the board is drawn.
        const auto at = scene->overlayCamera().worldToScreen(424, 332);
        mouseClick(static_cast<float>(at.x), static_cast<float>(at.y));
    }

    void openMarket() {
        clickBoard();
        // Waits for both the model and the panel, then gives the panel a frame so its widgets'
        // rects are laid out before click() reads them.
        ASSERT_TRUE(stepUntil([&] { return scene->marketModel().isOpen() && panel->visible; }));
        frames(1);
    }

    void click(const ui::Widget* widget) {
        // Clicks the centre of the widget's current rect, so the widget must already be laid out.
        mouseClick(widget->rect.x + widget->rect.w / 2, widget->rect.y + widget->rect.h / 2);
    }

    void clickRow(ui::IconRowList* list, const std::string& id) {
        for (std::size_t i = 0; i < list->rows.size(); ++i) {
            if (list->rows[i].id != id) continue;
            // Row i's vertical centre lies rowHeight * (i + 0.5) below the list's top. For
            // example, row 2 with a 24 px row height lands 60 px down. 40 px in from the left
            // falls inside the row.
            mouseClick(list->rect.x + 40, list->rect.y + list->rowHeight * (static_cast<float>(i) + 0.5f));
            return;
        }
        // A missing id fails the test but lets it go on, so later checks still report.
        ADD_FAILURE() << "no row " << id;
    }

    void typeInto(ui::TextField* field, const std::string& text) {
        // The field takes the typed text only after a click has focused it.
        click(field);
        typeText(text);
    }

    bool chatHas(const std::string& text) const {
        // Searches only chat tab 0 and matches whole lines exactly.
        for (const game::ChatMessage& line : scene->chat().tab(0))
            if (line.text == text) return true;
        return false;
    }

    WorldScene* scene = nullptr;
    WorldScene::Widgets w{};
    MarketPanel* panel = nullptr;
};

TEST_F(WorldSceneMarketTest, BoardOpensTheMarketAndFetchesOncePerGate) {
    enter();
    // Listing fetches get no answer from here on, so the first fetch stays open and keeps the gate
    // shut.
    control("POST", "config", {{"silent", {"requestGetMarketListings"}}});
    openMarket();
    ASSERT_TRUE(stepUntilReceived("requestGetMarketListings"));
    // The first fetch asks for page 1, 20 per page, with an empty search.
    EXPECT_EQ(lastPayload("requestGetMarketListings"), R"({"page":1,"per_page":20,"search":""})");
    EXPECT_EQ(panel->statusLabel->text, "Loading...");

    // A search while the first fetch is unanswered waits for the gate, then goes out once.
    typeInto(panel->searchField, "pelt");
    pressKey(SDLK_RETURN);
    frames(5);
    // Five frames later only one request has gone out, so the search is waiting for the gate.
    EXPECT_EQ(receivedNamed("requestGetMarketListings").size(), 1u);
    ASSERT_TRUE(stepUntilReceived("requestGetMarketListings", 2));
    EXPECT_EQ(lastPayload("requestGetMarketListings"), R"({"page":1,"per_page":20,"search":"pelt"})");
    frames(20);
    // Twenty more frames add nothing, so the queued search went out exactly once.
    EXPECT_EQ(receivedNamed("requestGetMarketListings").size(), 2u) << "one fetch per gate";
}

TEST_F(WorldSceneMarketTest, BuyingSendsTheListingAndQuantity) {
    enter();
    openMarket();
    // The board's 25 listings split into 20 on page 1 and 5 on page 2, which is why Next starts
    // enabled.
    ASSERT_TRUE(stepUntil([&] { return panel->listingList->rows.size() == 20; }));
    EXPECT_EQ(panel->goldLabel->text, "Gold: 100");
    EXPECT_TRUE(panel->nextButton->enabled);
    click(panel->nextButton);
    ASSERT_TRUE(stepUntil([&] { return panel->listingList->rows.size() == 5; }));
    EXPECT_EQ(lastPayload("requestGetMarketListings"), R"({"page":2,"per_page":20,"search":""})");
    EXPECT_EQ(panel->listingList->rows.back().text, "Wolf Pelt  12 ea  1 avail  You");
    EXPECT_FALSE(panel->nextButton->enabled);
    click(panel->prevButton);
    ASSERT_TRUE(stepUntil([&] { return panel->listingList->rows.size() == 20; }));
    const auto& listings = scene->marketModel().listings();
    // Takes the first listing with at least 2 left, so one plus click makes a quantity that can be
    // bought.
    const auto pick = std::ranges::find_if(listings, [](const game::MarketListing& l) { return l.remaining() >= 2; });
    ASSERT_NE(pick, listings.end());
    // Copies the listing so its id and price stay fixed when later fetches change the model's
    // list.
    const game::MarketListing first = *pick;
    clickRow(panel->listingList, first.id);
    ASSERT_TRUE(panel->buyPlusButton->visible);
    click(panel->buyPlusButton);
    // The quantity goes from 1 to 2 with one plus click. At 12 Gold each the label reads "Total:
    // 24 Gold".
    const std::string total = "Total: " + std::to_string(2 * first.price_per_unit) + " Gold";
    EXPECT_EQ(panel->buyTotalLabel->text, total);
    click(panel->buyButton);
    ASSERT_TRUE(stepUntilReceived("requestBuyMarketItem"));
    EXPECT_EQ(lastPayload("requestBuyMarketItem"), R"({"buy_quantity":2,"listing_id":")" + first.id + R"("})");
    // The purchase's answer fetches the listings again; the gold follows the bag.
    ASSERT_TRUE(stepUntilReceived("requestGetMarketListings", 4));
    // The starting 100 Gold less twice the price, for example 100 - 24 = 76.
    const std::string gold = "Gold: " + std::to_string(100 - 2 * first.price_per_unit);
    ASSERT_TRUE(stepUntil([&] { return panel->goldLabel->text == gold; })) << panel->goldLabel->text;
}

TEST_F(WorldSceneMarketTest, ListingAndCancellingAskFirst) {
    enter();
    openMarket();
    click(panel->sellTab);
    ASSERT_TRUE(panel->sellGrid->visible);
    ASSERT_TRUE(stepUntilReceived("requestGetMyMarketListings"));
    ASSERT_TRUE(stepUntil([&] { return panel->listingCountLabel->text == "1/20 listings"; }));
    ASSERT_FALSE(panel->sellGrid->slots.empty());
    // The sell grid lists bag items by inventory id. The list request later names the item by its
    // item id instead.
    ASSERT_EQ(panel->sellGrid->slots[0].id, "inv-1") << "the copper ore";
    const ui::Rect cell = panel->sellGrid->slotRect(0);
    mouseClick(cell.x + cell.w / 2, cell.y + cell.h / 2);
    ASSERT_TRUE(panel->priceField->visible);
    typeInto(panel->priceField, "15");
    click(panel->sellPlusButton);
    EXPECT_EQ(panel->feeLabel->text, "Listing fee: 2 Gold");

    click(panel->listButton);
    ASSERT_TRUE(w.confirmPrompt->visible);
    EXPECT_EQ(w.confirmPrompt->purpose, ConfirmPurpose::ListOnMarket);
    EXPECT_EQ(w.confirmPrompt->message, "List 2x Copper Ore for 15 Gold each? The listing fee of 2 Gold is not refunded.");
    frames(3);
    // Three frames with no list request show that the prompt holds the request back until it is
    // confirmed.
    EXPECT_TRUE(receivedNamed("requestListMarketItem").empty()) << "nothing goes out before the answer";
    click(w.confirmPrompt->confirmButton);
    ASSERT_TRUE(stepUntilReceived("requestListMarketItem"));
    EXPECT_EQ(lastPayload("requestListMarketItem"), R"({"item_id":"copper_ore","price_per_unit":15,"quantity":2})");
    ASSERT_TRUE(stepUntilReceived("requestGetMyMarketListings", 2)) << "the listing's answer fetches the own listings";

    click(panel->myListingsTab);
    // Three rows: the wolf pelt, the sold-out bread shown dimmed, and the copper ore listing just
    // made. The pelt's 2 sold at 12 each give the 24 earned.
    ASSERT_TRUE(stepUntil([&] { return panel->myListingList->rows.size() == 3; }));
    EXPECT_EQ(panel->myListingList->rows[0].text, "Wolf Pelt  12 ea  2/3 sold  Active  24 earned");
    EXPECT_TRUE(panel->myListingList->rows[1].dimmed);
    clickRow(panel->myListingList, "my-1");
    ASSERT_TRUE(panel->cancelListingButton->visible);
    click(panel->cancelListingButton);
    ASSERT_TRUE(w.confirmPrompt->visible);
    EXPECT_EQ(w.confirmPrompt->purpose, ConfirmPurpose::CancelListing);
    EXPECT_EQ(w.confirmPrompt->message, "Cancel your Wolf Pelt listing? The listing fee is not refunded.");
    click(w.confirmPrompt->confirmButton);
    ASSERT_TRUE(stepUntilReceived("requestCancelMarketListing"));
    EXPECT_EQ(lastPayload("requestCancelMarketListing"), R"({"listing_id":"my-1"})");
    // Once cancelled, my-1 is no longer active, so its cancel button hides.
    ASSERT_TRUE(stepUntil([&] { return !panel->cancelListingButton->visible; })) << "no longer active";

    // A question left open goes when the market closes.
    clickRow(panel->myListingList, "my-new-1");
    click(panel->cancelListingButton);
    ASSERT_TRUE(w.confirmPrompt->visible);
    // The server moves the own character c-1001 to (1200, 1200), far from the board at (400, 300).
    emit("resultMoveCharacter", nlohmann::json::array({{{"character_id", "c-1001"}, {"x", 1200}, {"y", 1200}}}));
    ASSERT_TRUE(stepUntil([&] { return !scene->marketModel().isOpen(); })) << "walked away";
    frames(2);
    EXPECT_FALSE(w.confirmPrompt->visible);
    EXPECT_FALSE(panel->visible);
    // Still one cancel request, so closing the market dismissed the prompt without confirming it.
    EXPECT_EQ(receivedNamed("requestCancelMarketListing").size(), 1u);
}

TEST_F(WorldSceneMarketTest, EarningsNoticeReachesTheChatAndCollectingEmptiesThem) {
    enter();
    openMarket();
    click(panel->myListingsTab);
    // The earnings notice lands in chat tab 0 once the own listings are shown.
    ASSERT_TRUE(stepUntil([&] { return chatHas("You have 36 Gold in uncollected market earnings!"); }));
    ASSERT_TRUE(stepUntil([&] { return panel->earningsLabel->text == "Uncollected earnings: 36 Gold"; }));
    ASSERT_TRUE(panel->collectButton->enabled);
    click(panel->collectButton);
    ASSERT_TRUE(stepUntilReceived("requestCollectMarketEarnings"));
    ASSERT_TRUE(stepUntil([&] { return chatHas("You collected 36 Gold."); }));
    ASSERT_TRUE(stepUntil([&] { return panel->earningsLabel->text == "Uncollected earnings: 0 Gold"; }));
    EXPECT_FALSE(panel->collectButton->enabled);
    // 100 Gold plus the 36 collected gives 136.
    ASSERT_TRUE(stepUntil([&] { return panel->goldLabel->text == "Gold: 136"; }));
}

TEST_F(WorldSceneMarketTest, MarketScreenshot) {
    enter();
    openMarket();
    ASSERT_TRUE(stepUntil([&] { return panel->listingList->rows.size() == 20; }));
    // Selects the second listing and raises its quantity, so the picture shows a filled buy
    // section.
    clickRow(panel->listingList, scene->marketModel().listings()[1].id);
    click(panel->buyPlusButton);
    frames(10);
    keepPicture(drawnFrame(), "market.png");
}

}  // namespace
}  // namespace talmire::app
