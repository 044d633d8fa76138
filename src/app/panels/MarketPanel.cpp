#include "app/panels/MarketPanel.h"

#include <utility>

#include "app/panels/MarketListRequest.h"
#include "game/MarketModel.h"
#include "ui/CloseDot.h"
#include "ui/Label.h"

namespace talmire::app {

MarketPanel::MarketPanel() {
    anchor = 2;
    offset = {-8, 124, 480, 450};
    visible = false;
    auto* title = add<ui::Label>("Market Board", 1);
    title->anchor = 1;
    title->offset = {0, 8, 416, 24};
    closeDot = addCloseDot();
}

MarketPanel::~MarketPanel() = default;

void MarketPanel::setOnListForSale(std::function<void(const MarketListRequest& request)> handler) {
    onListForSale = std::move(handler);
}

void MarketPanel::setOnCancelListing(
    std::function<void(const std::string& listingId, const std::string& itemName)> handler) {
    onCancelListing = std::move(handler);
}

void MarketPanel::setOnCollectEarnings(std::function<void()> handler) { onCollectEarnings = std::move(handler); }

void MarketPanel::setOnClose(std::function<void()> handler) { onClose = std::move(handler); }

}  // namespace talmire::app
