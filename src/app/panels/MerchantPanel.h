#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/Panel.h"

namespace talmire::game {
enum class MerchantTab : std::int32_t;
}

namespace talmire::app {

// A merchant's stock to buy and the own items to sell.
class MerchantPanel : public ui::Panel {
public:
    MerchantPanel();
    ~MerchantPanel() override;

    ui::CloseDot* closeDot = nullptr;
    std::function<void(game::MerchantTab mode, const std::string& itemId, long long quantity)> onTrade;
    std::function<void()> onClose;
};

}  // namespace talmire::app
