#pragma once

#include <optional>
#include <string_view>

#include "game/sprites/Vec2.h"

namespace talmire::game {

// What the market and merchant panels ask of the world model to decide whether they stay open.
// The world model answers with its characters' anchor points (the point distances to a character
// are measured from) and the objects of its current zone.
class PanelWorldView {
public:
    virtual ~PanelWorldView() = default;

    // The anchor of the player's own character; none when the world holds no own character.
    virtual std::optional<Vec2> ownCharacterAnchor() const = 0;
    // The anchor of the character with this id; none when the world holds no such character.
    virtual std::optional<Vec2> characterAnchor(std::string_view characterId) const = 0;
    // Whether the current zone has an object with this id.
    virtual bool hasZoneObject(std::string_view objectId) const = 0;
};

// The squared distance between two points, in world units squared.
inline double squaredDistance(Vec2 a, Vec2 b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

}  // namespace talmire::game
