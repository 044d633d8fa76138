#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/Panel.h"

namespace talmire::game {
enum class MarketTab : std::int32_t;
}

namespace talmire::app {

struct MarketListRequest;

// The market board: browse and buy listings, list own items, see and cancel own listings.
class MarketPanel : public ui::Panel {
public:
    MarketPanel();
    ~MarketPanel() override;

    void setOnListForSale(std::function<void(const MarketListRequest& request)> handler);
    void setOnCancelListing(std::function<void(const std::string& listingId, const std::string& itemName)> handler);
    void setOnCollectEarnings(std::function<void()> handler);
    void setOnClose(std::function<void()> handler);

    ui::CloseDot* closeDot = nullptr;
    std::function<void(game::MarketTab tab)> onTabChanged;
    std::function<void(const std::string& search)> onSearch;
    std::function<void(int page)> onPageChanged;
    std::function<void(const std::string& listingId, long long quantity)> onBuy;
    std::function<void(const MarketListRequest& request)> onListForSale;
    std::function<void(const std::string& listingId, const std::string& itemName)> onCancelListing;
    std::function<void()> onCollectEarnings;
    std::function<void()> onClose;
};

}  // namespace talmire::app
