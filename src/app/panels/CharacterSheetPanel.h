#pragma once

#include <functional>

#include "ui/Panel.h"

namespace talmire::app {

// The own character's vitals, attributes, armour, weapon and skills.
class CharacterSheetPanel : public ui::Panel {
public:
    CharacterSheetPanel();
    ~CharacterSheetPanel() override;

    ui::CloseDot* closeDot = nullptr;
    // "Equipment (C)" was clicked.
    std::function<void()> onOpenEquipment;
};

}  // namespace talmire::app
