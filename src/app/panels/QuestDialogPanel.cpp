#include "app/panels/QuestDialogPanel.h"

#include "ui/CloseDot.h"

namespace talmire::app {

QuestDialogPanel::QuestDialogPanel() {
    anchor = 2;
    offset = {-8, 124, 400, 380};
    visible = false;
    closeDot = addCloseDot();
}

QuestDialogPanel::~QuestDialogPanel() = default;

}  // namespace talmire::app
