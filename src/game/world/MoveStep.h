#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/sprites/ColliderShape.h"
#include "game/sprites/Vec2.h"

namespace talmire::game {

// Another character's or a zone object's placed collider. The flags mean different things in the
// two lists of MoveStepInput:
//   characters: flagA = blocking (alive), flagB = the character is an NPC;
//   objects:    flagA = the collider had a "type", flagB = the collider allows farming.
struct Obstacle {
    ColliderShape shape;
    bool flagA = false;
    bool flagB = false;
};

struct MoveStepInput {
    Vec2 from;
    Vec2 to;
    double maxStep = 0;  // the largest distance of this step
    std::optional<ColliderShape> collider;  // the walker's own, relative to its position
    bool isPlayer = false;  // only players are stopped by zone objects
    bool isNpc = false;
    std::vector<Obstacle> characters;
    std::vector<Obstacle> objects;
};

struct MoveStepResult {
    Vec2 position;
    std::string animation;
    bool blocked = false;
    bool arrived = false;
};

// Direction in degrees in [0, 360) from the first point to the second; y points down, so 90 is down.
double angleDegrees(double x1, double y1, double x2, double y2);
// One of "right", "downright", "down", ... "upright" by 45-degree sectors centred on 0, 45, ...
std::string facingName(double angle);

// One step of a walking character: touching a living character slows it to a fifth, a zone
// object stops a player. A walker within one step of its target arrives without moving, and so
// does one whose speed or positions are not usable numbers.
MoveStepResult moveStep(const MoveStepInput& input);

}  // namespace talmire::game
