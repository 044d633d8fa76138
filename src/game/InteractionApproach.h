#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/Interaction.h"
#include "game/Vec2.h"

namespace talmire::core {
class Clock;
}

namespace talmire::game {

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

}  // namespace talmire::game
