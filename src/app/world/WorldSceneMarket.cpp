// The market board in the world scene: opening it, the throttled fetches of the listings and the
// own listings, the confirmations before listing and cancelling, the answers to market actions,
// and what the market panel is fed every update.
#include "app/world/WorldScene.h"

#include <utility>

#include "app/Services.h"
#include "app/hud/ConfirmPrompt.h"
#include "app/panels/MarketListRequest.h"
#include "app/panels/MarketPanel.h"
#include "app/session/GameSession.h"
#include "app/session/ZoneArt.h"
#include "game/world/CharacterPoints.h"
#include "game/social/ChatLog.h"
#include "game/world/Interaction.h"
#include "game/items/MarketModel.h"

namespace talmire::app {
// Each panel callback is routed through the scene. A tab change picks the fetch: Browse refetches
// the public listings, and any other tab refetches the player's own. Buying and collecting are
// sent only while the market model is open, so a click that arrives after closing sends nothing.
void WorldScene::wireMarket() {
    marketPanel->onTabChanged = [this](game::MarketTab tab) {
        if (tab == game::MarketTab::Browse) {
            refreshMarketListings();
        } else {
            refreshMyMarketListings();
        }
    };
    // The search text and page number passed in are ignored, because refreshMarketListings reads
    // market->search() and market->page() from the model.
    marketPanel->onSearch = [this](const std::string&) { refreshMarketListings(); };
    marketPanel->onPageChanged = [this](int) { refreshMarketListings(); };
    marketPanel->onBuy = [this](const std::string& listingId, long long quantity) {
        if (market->isOpen()) session->requestBuyMarketItem(listingId, quantity);
    };
    // Listing and cancelling go through a confirmation prompt, and the request is sent only from
    // that prompt's accept callback.
    marketPanel->setOnListForSale([this](const MarketListRequest& request) { confirmMarketListing(request); });
    marketPanel->setOnCancelListing([this](const std::string& listingId, const std::string& itemName) {
        confirmMarketCancel(listingId, itemName);
    });
    marketPanel->setOnCollectEarnings([this] {
        if (market->isOpen()) session->requestCollectMarketEarnings();
    });
    marketPanel->setOnClose([this] { closePanel(marketPanel); });
}

// The board the player clicked: the market opens where the board stands and asks for the
// first page of listings.
void WorldScene::openMarket(const game::Interaction& interaction) {
    const game::World& world = session->world;
    const game::ZoneObject* board = nullptr;
    // This is a linear search for a zone object that has the interaction's id and is also a market
    // board. If none matches, the function returns at the next line and nothing opens.
    for (const game::ZoneObject& object : world.zoneObjects) {
        if (object.id == interaction.id && game::isMarketBoard(object)) {
            board = &object;
            break;
        }
    }
    if (board == nullptr) return;
    // The open sound plays only when no market was already open.
    if (!market->isOpen()) playUiSound("ui_popup_open");
    const auto [w, h] = zoneArt->imageSize(board->image_filepath, 0);
    // The model gets the board id, the board's centre computed from its image size, the own
    // character id and the current inventory items.
    market->open(board->id, game::zoneObjectCentre(*board, game::Vec2{w, h}), world.myCharacterId,
                 world.inventory.items());
    // The inventory change count is recorded here; refreshMarketPanel compares against it so the
    // inventory is resent only after it changes.
    marketInventoryStamp = world.inventory.changeCount();
    // showPanel closes whichever other exclusive panel (merchant, quest dialog or station) has its
    // model open, then raises this one.
    showPanel(marketPanel);
    refreshMarketListings();
}

// The fetch is rate-limited: it returns when the market is closed or when the gate refuses at the
// current time.
void WorldScene::refreshMarketListings() {
    if (!market->isOpen()) return;
    const std::int64_t now = services.clock->now();
    if (!market->mayRequestListings(now)) return;
    // The gate is marked only when the session accepted the request, so a refused request does not
    // hold back the next one.
    if (session->requestGetMarketListings(market->search(), market->page())) market->markListingsRequested(now);
}

void WorldScene::refreshMyMarketListings() {
    if (!market->isOpen()) return;
    const std::int64_t now = services.clock->now();
    if (!market->mayRequestMyListings(now)) return;
    // The same gate rule applies here, but to the player's own listings, through their own gate.
    if (session->requestGetMyMarketListings()) market->markMyListingsRequested(now);
}

// For example, quantity 5, price 12 and fee 3 for "Iron Ore" give "List 5x Iron Ore for 12 Gold
// each? The listing fee of 3 Gold is not refunded." An empty name becomes "item".
void WorldScene::confirmMarketListing(const MarketListRequest& request) {
    if (!market->isOpen()) return;
    const std::string name = request.itemName.empty() ? "item" : request.itemName;
    const std::string message = "List " + std::to_string(request.quantity) + "x " + name + " for " +
                                std::to_string(request.pricePerUnit) + " Gold each? The listing fee of " +
                                std::to_string(request.fee) + " Gold is not refunded.";
    // The item id, quantity and price are captured by value, so accepting sends the values that
    // were shown.
    confirmPrompt->show(ConfirmPurpose::ListOnMarket, message, "List for Sale", request.itemId,
                        [this, itemId = request.itemId, quantity = request.quantity,
                         price = request.pricePerUnit](const std::string&) {
                            // This rechecks that the market is open, because the prompt can be
                            // accepted after the market has closed.
                            if (market->isOpen()) session->requestListMarketItem(itemId, quantity, price);
                        });
}

void WorldScene::confirmMarketCancel(const std::string& listingId, const std::string& itemName) {
    if (!market->isOpen()) return;
    const std::string name = itemName.empty() ? "this" : itemName;
    // The listing id is both the prompt's subject and a captured value. The accept callback again
    // sends only while the market is open.
    confirmPrompt->show(ConfirmPurpose::CancelListing, "Cancel your " + name + " listing? The listing fee is not refunded.",
                        "Cancel Listing", listingId, [this, listingId](const std::string&) {
                            if (market->isOpen()) session->requestCancelMarketListing(listingId);
                        });
}

// A listings answer, readable or not, may let a fetch wanted meanwhile go out.
void WorldScene::onMarketListings(const core::json& payload) {
    if (auto listings = game::readMarketListings(payload)) market->applyListings(std::move(*listings));
    if (market->expireListingsGate(services.clock->now())) refreshMarketListings();
}

// Own listings and uncollected earnings are applied together. An unreadable payload leaves both
// unchanged, but the gate is still checked.
void WorldScene::onMyMarketListings(const core::json& payload) {
    if (auto mine = game::readMyMarketListings(payload))
        market->applyMyListings(std::move(mine->listings), mine->uncollected_earnings);
    if (market->expireMyListingsGate(services.clock->now())) refreshMyMarketListings();
}

// A purchase changes the listings; listing, cancelling, collecting and expiry the own listings.
void WorldScene::onMarketAction(const game::MarketAction& action) {
    // Failed actions, actions arriving after the market closed and unrecognised action names
    // trigger no fetch.
    if (!action.success || !market->isOpen()) return;
    if (action.action == "buy") {
        refreshMarketListings();
    } else if (action.action == "list" || action.action == "cancel" || action.action == "collect" ||
               action.action == "expire") {
        refreshMyMarketListings();
    }
}

// A fetch the gate held back goes out once the gate has expired.
void WorldScene::expireMarketGates() {
    // This runs every update from updatePanels. The two gates are checked independently, so one
    // update can send both fetches.
    if (!market->isOpen()) return;
    const std::int64_t now = services.clock->now();
    if (market->expireListingsGate(now)) refreshMarketListings();
    if (market->expireMyListingsGate(services.clock->now())) refreshMyMarketListings();
}

void WorldScene::refreshMarketPanel() {
    const game::World& world = session->world;
    // The inventory is resent only while the market is open and only when its change count differs
    // from the stamp. The panel itself refreshes every update.
    if (market->isOpen() && world.inventory.changeCount() != marketInventoryStamp) {
        market->setInventory(world.inventory.items());
        marketInventoryStamp = world.inventory.changeCount();
    }
    marketPanel->refresh(*market, *zoneArt, services.clock->now());
}

void WorldScene::postMarketEarnings() {
    // std::exchange takes the queued amounts and leaves the world's list empty, so each amount is
    // posted to chat exactly once.
    std::vector<std::int64_t> earnings = std::exchange(session->world.marketEarnings, {});
    for (const std::int64_t amount : earnings)
        chatLog->addSystemLine("You have " + std::to_string(amount) + " Gold in uncollected market earnings!");
}

// A listing or cancel question about a market that has closed goes without its action.
void WorldScene::dismissClosedMarketPrompt() {
    // Nothing happens when no prompt shows or the market is still open. Otherwise only prompts
    // whose purpose concerns the market are dismissed, and other prompts stay.
    if (!confirmPrompt->visible || market->isOpen()) return;
    if (concernsMarket(confirmPrompt->purpose)) confirmPrompt->dismiss();
}

}  // namespace talmire::app
