#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/world/Interaction.h"
#include "game/world/KeyboardMovement.h"
#include "game/sprites/Vec2.h"

namespace talmire::core {
class Clock;
}

namespace talmire::game {

class World;

// Interactions and ability walks share this: the approach stops this far inside the range.
inline constexpr double kApproachMargin = 25;

// The one interaction the own character is walking to, if any.
class InteractionApproach {
public:
    struct Target {
        std::string id;
        Vec2 point;
    };

    explicit InteractionApproach(const core::Clock& clock) : clock(&clock) {}

    const core::Clock* clock;
    InteractionKind kind = InteractionKind::PickUpItem;
    std::optional<Target> pending;
    // Clock milliseconds when the approach began.
    std::int64_t startedAt = 0;
};

// What an approach step asks of the scene: a walk to send, an interaction to perform now, a
// stop (sent before the interaction), or the riding refusal's notice.
struct ApproachStep {
    std::optional<WalkOrder> walk;
    std::optional<Interaction> interactNow;
    bool stop = false;
    bool refusedWhileRiding = false;
};

// The walk ability and interaction approaches make: the own position moved by the vector that
// brings the anchor to `shortBy` units short of `point` on the straight line (never past it).
// None when the anchor is already that close, which includes standing on the point.
std::optional<WalkOrder> walkShortOf(Vec2 ownPosition, Vec2 anchor, Vec2 point, double shortBy);

// A click's interaction: performed now when in range (stopping a walk under way first), else
// walked to and remembered. Any interaction pending before is dropped.
ApproachStep approachInteraction(InteractionApproach& approach, const World& world, const Interaction& interaction);
bool interactionInRange(const World& world, const Interaction& interaction);
// Once per update: performs the pending interaction on arrival, stops when its target is gone,
// and gives up silently when the walk ended short (501 ms after the start at the earliest).
ApproachStep updateApproach(InteractionApproach& approach, const World& world);

}  // namespace talmire::game
