#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/NoRepeat.h"
#include "ui/Panel.h"

namespace talmire::game {
class StationPanelModel;
}

namespace talmire::ui {
class Button;
class Label;
class ScrollList;
class TextField;
}  // namespace talmire::ui

namespace talmire::app {

class MerchantActionButton;

// A crafting station or farm plot: its recipes with their ingredients or the seeds in the bag, a
// batch quantity, the brew's or crop's stage and time left, a foreign owner's status, and Start,
// Collect (Harvest), Pick up and Close. A view of the scene's station model: it rebuilds when the
// model's change count or the scene's request-pending flag moved, and only changes the model's
// selection and quantity itself.
class StationPanel : public ui::Panel {
public:
    StationPanel();
    ~StationPanel() override;

    // Called every update with the scene's model and whether a station request is pending.
    void refresh(game::StationPanelModel* model, bool pending);
    void rebuild();
    // The typed quantity takes effect (clamped by the model); the field then shows the model's.
    void applyQuantityField();

    ui::CloseDot* closeDot = nullptr;
    ui::Label* titleLabel = nullptr;
    ui::Label* hammerWarning = nullptr;
    ui::ScrollList* list = nullptr;
    ui::Label* emptyListLabel = nullptr;
    ui::Label* statusLabel = nullptr;
    ui::Label* stateLabel = nullptr;
    ui::Label* timerLabel = nullptr;
    ui::Label* detailLabel = nullptr;
    MerchantActionButton* oneButton = nullptr;
    MerchantActionButton* fiveButton = nullptr;
    MerchantActionButton* allButton = nullptr;
    ui::TextField* quantityField = nullptr;
    MerchantActionButton* startButton = nullptr;
    MerchantActionButton* collectButton = nullptr;
    NoRepeat<ui::Button>* pickUpButton = nullptr;
    ui::Button* closeButton = nullptr;
    // For each list line, the recipe id or seed item id it belongs to.
    std::vector<std::string> rowIds;

    std::function<void()> onStart;
    std::function<void()> onCollect;
    std::function<void()> onPickUp;
    std::function<void()> onClose;

private:
    bool modelOpen() const;
    void selectRow(int index);
    void setQuantity(std::int64_t quantity);
    void buildLines(std::vector<std::string>& lines);

    game::StationPanelModel* model = nullptr;
    std::int32_t lastChangeCount = -1;
    bool pending = false;
    bool lastPending = false;
};

}  // namespace talmire::app
