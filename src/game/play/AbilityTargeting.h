#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/world/KeyboardMovement.h"
#include "game/sprites/Vec2.h"

namespace talmire::core {
class Clock;
}

namespace talmire::game {

class World;
struct AbilityDef;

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

// A use request to send: the ability's machine name, where, and at whom (empty for the ground).
struct UseRequest {
    std::string abilityName;
    Vec2 point;
    std::string targetId;
};

// What a targeting operation asks of the scene: requests to send and notices to show.
struct TargetingAction {
    std::optional<UseRequest> use;
    std::optional<WalkOrder> walk;
    // The own cast in progress is to be cut short.
    bool interruptCast = false;
    std::vector<std::string> notices;
};

// The selected target, automatic melee, and the ability uses that wait for a target click,
// for range or for the character to be free. Times are milliseconds of the clock.
class AbilityTargeting {
public:
    explicit AbilityTargeting(const core::Clock& clock) : clock(&clock) {}

    // Slot 1 to 5 of the own ability bar.
    TargetingAction useSlot(World& world, int slot);
    // Uses the ability on the selected target, or arms it for a target click.
    TargetingAction useAbility(World& world, const AbilityDef& ability);
    // The armed ability with a clicked point and the clicked character's id (empty for none).
    TargetingAction tryUse(World& world, Vec2 point, const std::string& clickedId);
    // Once per update.
    TargetingAction update(World& world);
    // Drops everything in flight; asks for the own cast to be cut short while busy.
    TargetingAction cancel(World& world);
    // 0 selected, 1 it was the target and the selection is now cleared, 2 not selectable.
    int selectTarget(World& world, const std::string& id);
    void clearTarget();
    void reset();
    // The last use request really went out: a lock it started is held until released.
    void noteUseSent();
    // The request was transmitted: a held lock runs its duration from now.
    void releaseHeldLock();

    // Refusal texts, empty when the player may go on.
    std::optional<std::string> checkCanAct(const World& world) const;
    std::optional<std::string> checkReady(const World& world, const AbilityDef& ability) const;
    // Whether a use of the ability has to wait for the lock, a cast or a melee cooldown.
    bool mustWait(const World& world, const AbilityDef& ability) const;
    bool isBusy(const World& world) const;
    bool lockActive(const World& world) const;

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

private:
    void useAbility(World& world, const AbilityDef& ability, TargetingAction& action);
    void approach(World& world, const AbilityDef& ability, Vec2 point, const std::string& targetId,
                  TargetingAction& action);
    std::optional<WalkOrder> walkIntoRange(const World& world, Vec2 point, double range) const;
    void useNow(const World& world, const AbilityDef& ability, Vec2 point, const std::string& targetId,
                TargetingAction& action);
    void noteOwnCast(const World& world);
    void followPending(World& world, TargetingAction& action);
    void autoAttackStep(World& world, TargetingAction& action);
    std::int64_t now() const;
};

}  // namespace talmire::game
