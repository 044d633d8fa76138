#include "app/panels/PartyPanel.h"

#include "ui/CloseDot.h"
#include "ui/Label.h"

namespace talmire::app {

PartyPanel::PartyPanel() {
    anchor = 2;
    offset = {-8, 124, 420, 306};
    visible = false;
    auto* title = add<ui::Label>("Party", 0);
    title->offset = {16, 8, 308, 22};
    closeDot = addCloseDot();
}

PartyPanel::~PartyPanel() = default;

}  // namespace talmire::app
