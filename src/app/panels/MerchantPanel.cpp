#include "app/panels/MerchantPanel.h"

#include "game/MerchantModel.h"
#include "ui/CloseDot.h"
#include "ui/Label.h"

namespace talmire::app {

MerchantPanel::MerchantPanel() {
    anchor = 2;
    offset = {-8, 124, 400, 450};
    visible = false;
    auto* title = add<ui::Label>("", 1);
    title->anchor = 1;
    title->offset = {0, 8, 336, 24};
    closeDot = addCloseDot();
}

MerchantPanel::~MerchantPanel() = default;

}  // namespace talmire::app
