#include "app/panels/EquipmentPanel.h"

#include "ui/CloseDot.h"
#include "ui/Label.h"

namespace talmire::app {

EquipmentPanel::EquipmentPanel() {
    anchor = 2;
    offset = {0, 0, 312, 428};
    visible = false;
    auto* title = add<ui::Label>("Equipment", 1);
    title->anchor = 1;
    title->offset = {0, 8, 248, 24};
    closeDot = addCloseDot();
}

EquipmentPanel::~EquipmentPanel() = default;

}  // namespace talmire::app
