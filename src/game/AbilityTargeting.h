#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/Vec2.h"

namespace talmire::core {
class Clock;
}

namespace talmire::game {

// An ability use that waits for range, or for the own character to be free.
struct PendingUse {
    std::string abilityId;
    std::string targetId;  // empty for a ground point
    Vec2 point;
    std::int64_t startedAt = 0;
    std::int64_t lastWalkAt = 0;
    // Out of range while the character was busy: walk again once it is free.
    bool waiting = false;
};

// The short lock after a use request. Active while `epoch` equals the World's own-ability
// result counter and (`held` or now < `until`).
struct CastLock {
    std::uint32_t epoch = 0;
    std::int64_t until = 0;
    std::int64_t duration = 0;
    bool held = false;
};

// The last use request made.
struct LastUse {
    std::string abilityName;
    Vec2 point;
    std::string targetId;
};

// The selected target, automatic melee, and the ability uses that wait for a target click,
// for range or for the character to be free. Times are milliseconds of the clock.
class AbilityTargeting {
public:
    explicit AbilityTargeting(const core::Clock& clock) : clock(&clock) {}

    const core::Clock* clock;
    std::optional<std::string> target;
    bool autoAttack = false;
    // An ability waiting for the player's target click.
    std::optional<std::string> armedAbility;
    std::optional<PendingUse> pending;
    // An ability pressed while the character was busy.
    std::optional<std::string> queuedAbility;
    std::optional<CastLock> lock;
    // The own cast that a cancel has already dealt with.
    std::optional<std::uint32_t> seenCast;
    bool lockStartedByUse = false;
    std::optional<std::uint32_t> castNoted;
    std::uint32_t failuresSeen = 0;
    std::optional<LastUse> lastUse;
    std::int64_t lastMeleeAt = 0;
    std::int64_t chaseWalkAt = 0;
    bool chasing = false;
    // The target's anchor when the chase walk was sent.
    Vec2 chasePoint;
    // Cleared once for the current death.
    bool deadCleared = false;
};

}  // namespace talmire::game
