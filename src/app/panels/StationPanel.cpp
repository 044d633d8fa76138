#include "app/panels/StationPanel.h"

#include "ui/CloseDot.h"
#include "ui/Label.h"

namespace talmire::app {

StationPanel::StationPanel() {
    anchor = 2;
    offset = {-8, 124, 400, 450};
    visible = false;
    auto* title = add<ui::Label>("", 1);
    title->anchor = 1;
    title->offset = {0, 8, 336, 24};
    closeDot = addCloseDot();
}

StationPanel::~StationPanel() = default;

}  // namespace talmire::app
