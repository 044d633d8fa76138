#pragma once

#include <SDL_keycode.h>

#include <array>
#include <cstdint>

namespace talmire::app {

// The panels the hotkeys and the main menu toggle. Radar is the radar HUD, not a panel.
enum class PanelId : std::int32_t {
    Character = 0,
    Inventory = 1,
    Equipment = 2,
    Abilities = 3,
    Journal = 4,
    Factions = 5,
    Guild = 6,
    Party = 7,
    Radar = 8,
};

// One panel hotkey; the main menu shows the same rows in the same order.
struct PanelHotkey {
    PanelId panel;
    std::int32_t key;  // SDL keycode of the lower-case letter
    const char* keyLabel;
    const char* title;
    const char* image;  // asset path of the menu picture; empty when none
};

inline constexpr std::array<PanelHotkey, 9> kPanelHotkeys = {{
    {PanelId::Character, SDLK_p, "P", "Character", "img/ui/ui_character_mockup.png"},
    {PanelId::Inventory, SDLK_i, "I", "Inventory", "img/ui/ui_inventory_mockup.png"},
    {PanelId::Equipment, SDLK_c, "C", "Equipment", ""},
    {PanelId::Abilities, SDLK_k, "K", "Abilities", "img/ui/ui_abilities_mockup.png"},
    {PanelId::Journal, SDLK_j, "J", "Journal", "img/ui/ui_questlog_mockup.png"},
    {PanelId::Factions, SDLK_f, "F", "Factions", ""},
    {PanelId::Guild, SDLK_g, "G", "Guild", ""},
    {PanelId::Party, SDLK_o, "O", "Party", ""},
    {PanelId::Radar, SDLK_m, "M", "Radar", ""},
}};

// The first row whose key is the keycode; null when none.
inline const PanelHotkey* findPanelHotkey(std::int32_t keycode) {
    for (const PanelHotkey& row : kPanelHotkeys) {
        if (row.key == keycode) return &row;
    }
    return nullptr;
}

}  // namespace talmire::app
