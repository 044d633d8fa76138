#include "app/panels/LootPanel.h"

#include "ui/CloseDot.h"
#include "ui/Label.h"

namespace talmire::app {

LootPanel::LootPanel() {
    anchor = 2;
    offset = {0, 0, 264, 236};
    visible = false;
    auto* title = add<ui::Label>("", 1);
    title->anchor = 1;
    title->offset = {0, 8, 200, 24};
    closeDot = addCloseDot();
}

LootPanel::~LootPanel() = default;

}  // namespace talmire::app
