#pragma once

#include <cstdint>
#include <string>

namespace talmire::game {

// An inventory move shown before the server confirms it; at most one is pending.
struct PendingInventoryMove {
    std::string itemId;
    std::int32_t toSlot = 0;
    // Clock milliseconds.
    std::int64_t startedAt = 0;
};

}  // namespace talmire::game
