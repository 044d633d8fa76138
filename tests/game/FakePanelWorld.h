#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/items/PanelWorldView.h"

namespace talmire::game::testing {

// The world as the market and merchant panels see it, set up by the test: the own anchor, other
// characters' anchors and the current zone's objects.
class FakePanelWorld final : public PanelWorldView {
public:
    std::optional<Vec2> own;
    std::map<std::string, Vec2, std::less<>> characters;
    std::vector<std::string> objects;

    std::optional<Vec2> ownCharacterAnchor() const override { return own; }
    std::optional<Vec2> characterAnchor(std::string_view id) const override {
        const auto it = characters.find(id);
        if (it == characters.end()) return std::nullopt;
        return it->second;
    }
    bool hasZoneObject(std::string_view id) const override {
        return std::find(objects.begin(), objects.end(), id) != objects.end();
    }
};

}  // namespace talmire::game::testing
