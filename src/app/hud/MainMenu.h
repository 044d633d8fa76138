#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/NoRepeat.h"
#include "app/hud/MainMenuRow.h"
#include "ui/Panel.h"

namespace talmire::app {

class ZoneArt;

// The list above the "Menu" button, one row per panel the player can open, the open ones
// highlighted. Choosing a row runs its action and hides the menu.
class MainMenu : public ui::Panel {
public:
    struct Entry {
        std::string title;
        std::string keyLabel;
        std::string iconPath;             // may be empty: no icon
        std::function<bool()> isActive;   // may be empty: never highlighted
        std::function<void()> action;     // may be empty: the row only hides the menu
    };

    // Vertical room left free below the menu, for the button it opens from.
    float bottomGap;
    std::vector<Entry> entries;
    std::vector<NoRepeat<MainMenuRow>*> rows;

    explicit MainMenu(float bottomGap);

    // Adds one row per entry, in order, and fits the menu's height to them. Called once.
    void setEntries(std::vector<Entry> newEntries);
    // While shown: each row's highlight from its entry and its icon once the image has loaded.
    void refresh(ZoneArt& art);
};

}  // namespace talmire::app
