/*
 * Turns the player's ability uses and auto-attack into actions on the client. Each entry point
 * returns a TargetingAction that may carry notices for the player, a walk order, one use request
 * or a cast interrupt. A use whose preconditions fail is refused with a notice; one blocked by a
 * cast lock or an unfinished cast is queued; one that needs a target click is armed for tryUse;
 * and one out of range becomes a pending use that walks and is fired by update once in range.
 * update runs each frame: it clears state on death, starts auto-attack when the character's own
 * cast answers the last request, and paces swings. After a use request is sent, noteUseSent holds
 * any lock it started until releaseHeldLock restarts that lock's timer.
 */
#include "game/play/AbilityTargeting.h"

#include <cmath>

#include "core/Clock.h"
#include "game/world/HitBoxes.h"
#include "game/world/InteractionApproach.h"
#include "game/world/World.h"

namespace talmire::game {
namespace {

// Name of the basic swing that auto-attack repeats; using it stamps lastMeleeAt.
constexpr const char* kBasicAttack = "melee1";
// Ability walks stop kApproachMargin inside the range; a waiting use counts as in range this far
// inside.
constexpr double kUseMargin = 10;
// A moving target is followed after it moved this far, at most this often.
constexpr double kFollowDistance = 20;
constexpr std::int64_t kFollowIntervalMs = 200;
// A walk that ended out of range is given up this long after it began.
constexpr std::int64_t kGiveUpAfterMs = 500;
// How long a melee use with a cast time locks further uses.
constexpr std::int64_t kMeleeLockMs = 1000;
// Spell locks last the cast time plus kSpellLockExtraMs, at least kShortestSpellLockMs: a 500 ms
// cast locks for 2000 ms, a 1500 ms cast for 2500 ms.
constexpr std::int64_t kSpellLockExtraMs = 1000;
constexpr std::int64_t kShortestSpellLockMs = 2000;
// Auto-attack swings are spaced by the basic attack's effective cast time plus this gap.
constexpr std::int64_t kSwingGapMs = 100;

// A range of 0 or less is unlimited, in every distance test.
bool unlimited(double range) { return range <= 0; }
bool outOfRange(double distance, double range) { return !unlimited(range) && distance > range; }
// With range 100 a use fires at 90 or less. Between 90 and 100 a use is neither in use range nor
// out of range, and followPending settles that case after kGiveUpAfterMs.
bool withinUseRange(double distance, double range) { return unlimited(range) || distance <= range - kUseMargin; }

// lockActive treats a lock as over once the world's abilityUseCount differs from the count
// recorded when the lock was made.
std::uint32_t resultEpoch(const World& world) { return static_cast<std::uint32_t>(world.abilityUseCount); }

// A running cast counts as busy unless cancel marked its serial as seen.
bool castUnseen(const Character& own, const std::optional<std::uint32_t>& seenCast) {
    return own.cast && (!seenCast || static_cast<std::uint32_t>(own.cast->serial) != *seenCast);
}

bool walking(const Character& own) { return own.walk.has_value(); }

std::string readyName(const AbilityDef& ability) { return ability.title.empty() ? ability.name : ability.title; }

}  // namespace

std::int64_t AbilityTargeting::now() const { return clock->now(); }

// Refusals shared by every use path; the first one found is shown and the use is dropped.
std::optional<std::string> AbilityTargeting::checkCanAct(const World& world) const {
    const Character* own = world.myCharacter();
    if (own != nullptr && own->mounted) return "You can't fight while riding.";
    if (world.isFeared()) return "You are too frightened to do that.";
    return std::nullopt;
}

std::optional<std::string> AbilityTargeting::checkReady(const World& world, const AbilityDef& ability) const {
    if (world.abilityCooldownLeft(ability.id) > 0) return readyName(ability) + " is not ready yet.";
    return std::nullopt;
}

bool AbilityTargeting::lockActive(const World& world) const {
    // A held lock ignores its end time until releaseHeldLock.
    return lock && lock->epoch == resultEpoch(world) && (lock->held || now() < lock->until);
}

bool AbilityTargeting::isBusy(const World& world) const {
    const Character* own = world.myCharacter();
    return own != nullptr && (lockActive(world) || castUnseen(*own, seenCast));
}

// Whether a use is deferred rather than refused: while locked, while an unseen cast runs, and, for
// melee, while world.cooldownLeft reports time left on the effective ability.
bool AbilityTargeting::mustWait(const World& world, const AbilityDef& ability) const {
    if (lockActive(world)) return true;
    const Character* own = world.myCharacter();
    if (own == nullptr) return false;
    if (castUnseen(*own, seenCast)) {
        // A melee swing may follow a melee swing whose cast time is over.
        const CastState& cast = *own->cast;
        const bool swingOver = cast.isMelee && ability.is_melee && now() >= cast.startedAt + cast.durationMs;
        if (!swingOver) return true;
    }
    if (ability.is_melee) return world.cooldownLeft(world.effectiveAbility(ability).id) > 0;
    return false;
}

TargetingAction AbilityTargeting::useSlot(World& world, int slot) {
    TargetingAction action;
    const Character* own = world.myCharacter();
    // Slots are numbered 1 to 5 and map to abilityBar[slot-1]; an empty slot or an unknown id
    // gives an empty action.
    if (own == nullptr || !own->isAlive() || slot < 1 || slot > 5) return action;
    const std::string& id = world.abilityBar[static_cast<std::size_t>(slot - 1)];
    if (id.empty()) return action;
    if (const AbilityDef* ability = world.findAbility(id)) useAbility(world, *ability, action);
    return action;
}

TargetingAction AbilityTargeting::useAbility(World& world, const AbilityDef& ability) {
    TargetingAction action;
    useAbility(world, ability, action);
    return action;
}

void AbilityTargeting::useAbility(World& world, const AbilityDef& ability, TargetingAction& action) {
    for (const auto& refusal : {checkCanAct(world), checkReady(world, ability)}) {
        if (refusal) {
            action.notices.push_back(*refusal);
            return;
        }
    }
    // A deferred use replaces any earlier queued one, and update retries it.
    if (mustWait(world, ability)) {
        queuedAbility = ability.id;
        return;
    }
    if (!ability.is_melee) autoAttack = false;
    armedAbility.reset();
    const Character* own = world.myCharacter();
    const Character* chosen = nullptr;
    // Self-only abilities act at once on the player's own character. Others need the selected
    // target; without one, or when they cannot target characters, they are armed for the next
    // click through tryUse.
    if (ability.is_target_self && !ability.is_target_character) {
        chosen = own;
    } else {
        chosen = target ? world.findCharacter(*target) : nullptr;
        if (chosen == nullptr || !ability.is_target_character) {
            armedAbility = ability.id;
            return;
        }
    }
    if (chosen == nullptr) return;
    if (!chosen->isAlive()) {
        action.notices.push_back("Target is dead.");
        return;
    }
    if (own != nullptr && chosen->id == own->id && !ability.is_target_self) {
        action.notices.push_back("You cannot target yourself with " + ability.title + ".");
        return;
    }
    approach(world, ability, world.characterAnchor(*chosen), chosen->id, action);
}

TargetingAction AbilityTargeting::tryUse(World& world, Vec2 point, const std::string& clickedId) {
    TargetingAction action;
    if (!armedAbility) return action;
    // The armed ability is used up by this click whatever the outcome.
    const std::string abilityId = std::move(*armedAbility);
    armedAbility.reset();
    const Character* own = world.myCharacter();
    const AbilityDef* ability = world.findAbility(abilityId);
    if (own == nullptr || !own->isAlive() || ability == nullptr) return action;
    for (const auto& refusal : {checkCanAct(world), checkReady(world, *ability)}) {
        if (refusal) {
            action.notices.push_back(*refusal);
            return action;
        }
    }
    const Character* clicked = clickedId.empty() ? nullptr : world.findCharacter(clickedId);
    // A dead clicked character, or oneself for an ability that cannot target self, counts as a
    // click on the ground.
    if (clicked != nullptr && (!clicked->isAlive() || (clicked->id == own->id && !ability->is_target_self))) {
        clicked = nullptr;
    }
    const Character* chosen = nullptr;
    std::optional<Vec2> ground;
    // Pure self abilities use oneself. A click on a character uses that character when the ability
    // targets characters, or else the point for a ground ability. A click on nothing needs a
    // ground ability.
    if (ability->is_target_self && !ability->is_target_character && !ability->is_target_ground) {
        chosen = own;
    } else if (clicked != nullptr) {
        if (ability->is_target_character) {
            chosen = clicked;
        } else if (ability->is_target_ground) {
            ground = point;
        } else {
            action.notices.push_back(ability->title + " has no valid target type.");
            return action;
        }
    } else if (ability->is_target_ground) {
        ground = point;
    } else if (ability->is_target_character) {
        action.notices.push_back(ability->title + " requires a target - select a character.");
        return action;
    } else {
        action.notices.push_back(ability->title + " has no valid target type.");
        return action;
    }
    if (!ability->is_melee) autoAttack = false;
    if (chosen != nullptr) {
        approach(world, *ability, world.characterAnchor(*chosen), chosen->id, action);
    } else {
        approach(world, *ability, *ground, std::string(), action);
    }
    return action;
}

void AbilityTargeting::approach(World& world, const AbilityDef& ability, Vec2 point, const std::string& targetId,
                                TargetingAction& action) {
    const Character* own = world.myCharacter();
    if (own == nullptr) return;
    // Range comes from the effective ability; a range of 0 or less never triggers a walk.
    const double range = world.effectiveAbility(ability).range;
    const double distance = distanceBetween(world.characterAnchor(*own), point);
    const std::int64_t at = now();
    const bool wait = mustWait(world, ability);
    // The notice gives the rounded gap: distance 137.6 at range 120 reads 18. The use becomes
    // pending and walks now only if nothing forces a wait; otherwise followPending walks once the
    // wait ends.
    if (outOfRange(distance, range)) {
        action.notices.push_back("Out of range by " + std::to_string(std::llround(distance - range)) +
                                 " - moving into range to use " + ability.title);
        pending = PendingUse{ability.id, targetId, point, at, at, wait};
        if (!wait) {
            if (auto walk = walkIntoRange(world, point, range)) action.walk = std::move(walk);
        }
        return;
    }
    // In range but blocked: the use is stored as a non-waiting pending use, which followPending
    // fires once the wait ends and the goal is within use range.
    if (wait) {
        pending = PendingUse{ability.id, targetId, point, at, at, false};
        return;
    }
    pending.reset();
    useNow(world, ability, point, targetId, action);
}

std::optional<WalkOrder> AbilityTargeting::walkIntoRange(const World& world, Vec2 point, double range) const {
    const Character* own = world.myCharacter();
    if (own == nullptr) return std::nullopt;
    // Passes both the character's position and its anchor to walkShortOf, with range less
    // kApproachMargin as the stopping distance.
    return walkShortOf({own->x, own->y}, world.characterAnchor(*own), point, range - kApproachMargin);
}

void AbilityTargeting::useNow(const World& world, const AbilityDef& ability, Vec2 point, const std::string& targetId,
                              TargetingAction& action) {
    // lockStartedByUse marks a lock this use created, for noteUseSent; an already active lock is
    // neither replaced nor extended.
    lockStartedByUse = false;
    if (ability.spell_cast_duration > 0 && !lockActive(world)) {
        const std::int64_t duration =
            ability.is_melee ? kMeleeLockMs
                             : std::max(ability.spell_cast_duration + kSpellLockExtraMs, kShortestSpellLockMs);
        lock = CastLock{resultEpoch(world), now() + duration, duration, false};
        lockStartedByUse = true;
    }
    // Only the basic attack stamps the swing clock here.
    if (ability.name == kBasicAttack) lastMeleeAt = now();
    action.use = UseRequest{ability.name, point, targetId};
    // lastUse lets noteOwnCast tell whether the next own cast answers this request.
    lastUse = LastUse{ability.name, point, targetId};
}

TargetingAction AbilityTargeting::update(World& world) {
    TargetingAction action;
    const Character* own = world.myCharacter();
    if (own == nullptr) return action;
    if (!own->isAlive()) {
        // All targeting state is cleared once per death; deadCleared prevents repeats until the
        // character is alive again.
        if (!deadCleared) {
            target.reset();
            autoAttack = false;
            armedAbility.reset();
            pending.reset();
            queuedAbility.reset();
            lock.reset();
            lastUse.reset();
            chasing = false;
            seenCast.reset();
            castNoted.reset();
            deadCleared = true;
        }
        return action;
    }
    deadCleared = false;
    const auto failures = static_cast<std::uint32_t>(world.abilityFailureCount);
    // A new failure turns auto-attack off when it asks to, or when it reports no line of sight.
    if (failures != failuresSeen) {
        failuresSeen = failures;
        if (world.lastAbilityFailure.stopAutoAttack || world.lastAbilityFailure.message == "No line of sight.") {
            autoAttack = false;
        }
    }
    noteOwnCast(world);
    // Drops a lock that has run out or whose use count has changed.
    if (lock && !lockActive(world)) lock.reset();
    if (target) {
        const Character* selected = world.findCharacter(*target);
        if (selected == nullptr || !selected->isAlive()) clearTarget();
    }
    followPending(world, action);
    if (queuedAbility) {
        const AbilityDef* queued = world.findAbility(*queuedAbility);
        if (queued == nullptr) {
            queuedAbility.reset();
        } else if (world.abilityCooldownLeft(queued->id) > 0 || !mustWait(world, *queued)) {
            queuedAbility.reset();
            useAbility(world, *queued, action);
        }
    }
    // One use request per update: a swing waits for the next.
    if (!action.use) autoAttackStep(world, action);
    return action;
}

void AbilityTargeting::noteOwnCast(const World& world) {
    const Character* own = world.myCharacter();
    // own is non-null because update has already returned otherwise. Each cast serial is handled
    // once.
    const auto number = static_cast<std::uint32_t>(own->castSerial);
    if (castNoted && *castNoted == number) return;
    castNoted = number;
    // Needs a running cast and a last request aimed at some other character.
    if (!own->cast || !lastUse || lastUse->targetId.empty() || lastUse->targetId == own->id) return;
    const AbilityDef* cast = world.findAbility(own->cast->abilityId);
    if (cast == nullptr || !cast->is_melee) return;
    const AbilityDef* autoAbility = world.autoAttackAbility();
    const bool isAuto = autoAbility != nullptr && autoAbility->id == cast->id;
    // Only the answer to the request made last starts the swings.
    if (cast->name != lastUse->abilityName && !(isAuto && lastUse->abilityName == kBasicAttack)) return;
    // Auto-attack is on from here. The swing clock restarts unless auto-attack was already on and
    // the cast is a melee ability other than the auto-attack one or the basic attack; that case
    // leaves the swing rhythm alone.
    const bool wasOn = autoAttack;
    target = lastUse->targetId;
    autoAttack = true;
    chasing = false;
    if (!(wasOn && !isAuto && cast->name != kBasicAttack)) lastMeleeAt = now();
}

void AbilityTargeting::followPending(World& world, TargetingAction& action) {
    if (!pending) return;
    const AbilityDef* ability = world.findAbility(pending->abilityId);
    if (ability == nullptr) {
        pending.reset();
        return;
    }
    // Any refusal cancels the pending use.
    for (const auto& refusal : {checkCanAct(world), checkReady(world, *ability)}) {
        if (refusal) {
            action.notices.push_back(*refusal);
            pending.reset();
            return;
        }
    }
    // For a character target the goal follows its current anchor; losing the target or its death
    // cancels the use.
    Vec2 goal = pending->point;
    const bool onCharacter = !pending->targetId.empty();
    if (onCharacter) {
        const Character* aim = world.findCharacter(pending->targetId);
        if (aim == nullptr) {
            action.notices.push_back("Target lost - ability cancelled");
            pending.reset();
            return;
        }
        if (!aim->isAlive()) {
            action.notices.push_back("Target is dead - ability cancelled");
            pending.reset();
            return;
        }
        goal = world.characterAnchor(*aim);
    }
    const double range = world.effectiveAbility(*ability).range;
    const bool wait = mustWait(world, *ability);
    const std::int64_t at = now();
    // A waiting use does nothing until the wait ends, then restarts its timers and walks from
    // here.
    if (pending->waiting) {
        if (wait) return;
        pending->waiting = false;
        pending->startedAt = at;
        pending->lastWalkAt = at;
        pending->point = goal;
        if (auto walk = walkIntoRange(world, goal, range)) action.walk = std::move(walk);
    }
    // Re-walks when the target has moved more than kFollowDistance from the last point walked to
    // and more than kFollowIntervalMs has passed since that walk.
    if (onCharacter && !wait && distanceBetween(goal, pending->point) > kFollowDistance &&
        at - pending->lastWalkAt > kFollowIntervalMs) {
        pending->point = goal;
        pending->lastWalkAt = at;
        if (auto walk = walkIntoRange(world, goal, range)) action.walk = std::move(walk);
    }
    const Character& own = *world.myCharacter();
    const double distance = distanceBetween(goal, world.characterAnchor(own));
    // Copied because pending.reset() below destroys it before useNow reads it.
    const std::string targetId = pending->targetId;
    if (withinUseRange(distance, range)) {
        if (wait) return;
        pending.reset();
        action.notices.push_back("In range - using " + ability->title);
        useNow(world, *ability, goal, targetId, action);
    } else if (wait && outOfRange(distance, range)) {
        if (!walking(own)) pending->waiting = true;
    } else if (at - pending->startedAt > kGiveUpAfterMs && !walking(own)) {
        if (outOfRange(distance, range)) {
            action.notices.push_back("Can't reach target - path blocked");
            pending.reset();
        } else if (!wait) {
            pending.reset();
            action.notices.push_back("In range - using " + ability->title);
            useNow(world, *ability, goal, targetId, action);
        }
    }
}

void AbilityTargeting::autoAttackStep(World& world, TargetingAction& action) {
    // Runs only with auto-attack on, a target set and no queued use.
    if (!autoAttack || !target || queuedAbility) return;
    if (auto refusal = checkCanAct(world)) {
        autoAttack = false;
        action.notices.push_back(*refusal);
        return;
    }
    const AbilityDef* melee = world.findAbilityByName(kBasicAttack);
    if (melee == nullptr || mustWait(world, *melee)) return;
    const AbilityDef& effective = world.effectiveAbility(*melee);
    const std::int64_t at = now();
    // With an effective cast time of 800 ms, the next swing comes at the earliest 900 ms after
    // lastMeleeAt.
    if (at - lastMeleeAt < effective.spell_cast_duration + kSwingGapMs) return;
    const Character* aim = world.findCharacter(*target);
    if (aim == nullptr || !aim->isAlive()) return;
    const Character& own = *world.myCharacter();
    const Vec2 aimAnchor = world.characterAnchor(*aim);
    const double distance = distanceBetween(aimAnchor, world.characterAnchor(own));
    if (withinUseRange(distance, effective.range)) {
        chasing = false;
        useNow(world, *melee, aimAnchor, *target, action);
        return;
    }
    // While chasing, skips a new walk within kFollowIntervalMs of the last one, or while still
    // walking toward a target that has moved kFollowDistance or less from the chase point.
    if (chasing && (at - chaseWalkAt <= kFollowIntervalMs ||
                    (distanceBetween(aimAnchor, chasePoint) <= kFollowDistance && walking(own)))) {
        return;
    }
    if (auto walk = walkIntoRange(world, aimAnchor, effective.range)) {
        action.walk = std::move(walk);
        chaseWalkAt = at;
        chasing = true;
        chasePoint = aimAnchor;
    }
}

TargetingAction AbilityTargeting::cancel(World& world) {
    TargetingAction action;
    // Leaves the target and any armed ability in place.
    pending.reset();
    queuedAbility.reset();
    lastUse.reset();
    autoAttack = false;
    chasing = false;
    const Character* own = world.myCharacter();
    // Interrupts only when busy; the cast's serial is marked seen so castUnseen and mustWait stop
    // counting it.
    if (own != nullptr && isBusy(world)) {
        action.interruptCast = true;
        lock.reset();
        if (own->cast) seenCast = static_cast<std::uint32_t>(own->cast->serial);
    }
    return action;
}

// Returns 2 when the choice is refused (no live own character, or a missing, dead, merchant,
// quest-giver or mount target), 1 when the current target is picked again and deselected, and 0
// when it is selected.
int AbilityTargeting::selectTarget(World& world, const std::string& id) {
    const Character* own = world.myCharacter();
    const Character* chosen = world.findCharacter(id);
    if (own == nullptr || chosen == nullptr || !own->isAlive() || !chosen->isAlive() || chosen->isMerchant() ||
        chosen->isQuestGiver() || chosen->isMount()) {
        return 2;
    }
    if (target && *target == id) {
        clearTarget();
        return 1;
    }
    target = id;
    autoAttack = false;
    // A lastUse aimed at another character is dropped, so a late cast answer cannot start
    // auto-attack on it.
    if (lastUse && lastUse->targetId != id) lastUse.reset();
    return 0;
}

void AbilityTargeting::clearTarget() {
    target.reset();
    autoAttack = false;
    lastUse.reset();
}

void AbilityTargeting::reset() {
    // Rebuilds from the kept clock, returning every other field to its default; the clock must be
    // set.
    const core::Clock* kept = clock;
    *this = AbilityTargeting(*kept);
}

void AbilityTargeting::noteUseSent() {
    // Only a lock started by the last useNow becomes held.
    if (lock && lockStartedByUse) lock->held = true;
    lockStartedByUse = false;
}

// A held lock runs its full duration from the release: a 2000 ms lock released at time T lasts
// until T + 2000, unless the use count changes first.
void AbilityTargeting::releaseHeldLock() {
    if (!lock || !lock->held) return;
    lock->held = false;
    lock->until = now() + lock->duration;
}

}  // namespace talmire::game
