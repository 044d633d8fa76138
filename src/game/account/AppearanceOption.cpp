/*
 * Turns an option key into a player label; only an ASCII lower-case first letter is upper-cased,
 * and a bare "skin_" gives "Tone ".
 */
#include "game/account/AppearanceOption.h"

namespace talmire::game {

std::string labelFromKey(std::string_view key) {
    if (key.size() >= 5 && key.starts_with("skin_")) return "Tone " + std::string(key.substr(5));
    std::string label(key);
    for (char& c : label) {
        if (c == '_') c = ' ';
    }
    if (!label.empty() && label[0] >= 'a' && label[0] <= 'z') label[0] = static_cast<char>(label[0] - 'a' + 'A');
    return label;
}

}  // namespace talmire::game
