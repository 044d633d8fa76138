#include "app/panels/CharacterSheetPanel.h"

#include "ui/CloseDot.h"

namespace talmire::app {

CharacterSheetPanel::CharacterSheetPanel() {
    anchor = 2;
    offset = {-8, 124, 420, 306};
    visible = false;
    closeDot = addCloseDot();
}

CharacterSheetPanel::~CharacterSheetPanel() = default;

}  // namespace talmire::app
