#pragma once

#include <string>
#include <string_view>

namespace talmire::game {

// One selectable appearance value of the character creation form: a race, skin tone or hair colour.
struct AppearanceOption {
    std::string key;
    std::string label;
    std::string color;  // a colour text used as a tint

    friend bool operator==(const AppearanceOption&, const AppearanceOption&) = default;
};

// "skin_3" gives "Tone 3"; any other key has its underscores turned into blanks and its first
// letter upper-cased ("dark_brown" gives "Dark brown").
std::string labelFromKey(std::string_view key);

}  // namespace talmire::game
