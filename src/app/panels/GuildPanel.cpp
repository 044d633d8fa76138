#include "app/panels/GuildPanel.h"

#include "ui/CloseDot.h"
#include "ui/Label.h"

namespace talmire::app {

GuildPanel::GuildPanel() {
    anchor = 2;
    offset = {-8, 124, 420, 306};
    visible = false;
    auto* title = add<ui::Label>("Guild", 0);
    title->offset = {16, 8, 356, 22};
    closeDot = addCloseDot();
}

GuildPanel::~GuildPanel() = default;

}  // namespace talmire::app
