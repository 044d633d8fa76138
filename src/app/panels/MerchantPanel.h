#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "ui/Panel.h"

namespace talmire::game {
class MerchantModel;
enum class MerchantTab : std::int32_t;
}  // namespace talmire::game

namespace talmire::ui {
class Button;
class Label;
class ScrollBar;
class SlotGrid;
}  // namespace talmire::ui

namespace talmire::app {

class ChatTabButton;
class MerchantActionButton;
class ZoneArt;

// A merchant's stock to buy ("Buy") and the own items to sell ("Sell", narrowed by four category
// tabs), with the selected item's details, a quantity stepper and the trade button. A view over
// the scene's merchant model: every click changes the model and redraws at once.
class MerchantPanel : public ui::Panel {
public:
    MerchantPanel();
    ~MerchantPanel() override;

    // Called every update; `merchantName` is empty while the merchant is not in the world.
    void refresh(game::MerchantModel& model, const std::string& merchantName, ZoneArt& art);
    // The texts, tabs and controls from the model.
    void rebuild();
    // The grid's slots from the model's rows, with fresh icons.
    void updateGrid();

    ui::CloseDot* closeDot = nullptr;
    ui::Label* title = nullptr;
    ChatTabButton* buyTab = nullptr;
    ChatTabButton* sellTab = nullptr;
    ui::Label* goldLabel = nullptr;
    std::array<ChatTabButton*, 4> filterTabs{};
    ui::SlotGrid* grid = nullptr;
    ui::ScrollBar* scrollBar = nullptr;
    ui::Label* emptyLabel = nullptr;
    ui::Label* nameLine = nullptr;
    ui::Label* priceLine = nullptr;
    ui::Button* minusButton = nullptr;
    ui::Label* quantityLabel = nullptr;
    ui::Button* plusButton = nullptr;
    ui::Button* maxButton = nullptr;
    MerchantActionButton* tradeButton = nullptr;
    ui::Button* closeButton = nullptr;

    std::function<void(game::MerchantTab mode, const std::string& itemId, long long quantity)> onTrade;
    std::function<void()> onClose;

private:
    // Runs `change` on the open model, then rebuilds; nothing without an open model.
    template <class F>
    void change(F&& f);
    void updateScrollBar();
    void trade();

    game::MerchantModel* model = nullptr;
    ZoneArt* art = nullptr;
    std::string shownName;
    std::int32_t shownChange = 0;
};

}  // namespace talmire::app
