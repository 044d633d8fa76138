#pragma once

#include <cstdint>
#include <string>

namespace talmire::app {

// What the market panel asks the scene to list, before the scene confirms it with the player.
struct MarketListRequest {
    std::string itemId;  // the item definition's item_id
    std::string itemName;
    std::int64_t quantity = 0;
    std::int64_t pricePerUnit = 0;
    std::int64_t fee = 0;
};

}  // namespace talmire::app
