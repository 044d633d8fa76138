/*
 * Turns a chosen interaction into walk orders and deferred actions. approachInteraction performs
 * the interaction at once when the own anchor is in range. Otherwise it sends a walk that stops
 * short of the point and records the target in InteractionApproach. updateApproach, called each
 * update, then performs the interaction on arrival, drops it when the target no longer qualifies,
 * or gives up once the walk has ended short. Distances are measured from the own anchor, while
 * walks move the own position by the same vector.
 */
#include "game/world/InteractionApproach.h"

#include <algorithm>

#include "core/Clock.h"
#include "game/world/HitBoxes.h"
#include "game/world/World.h"

namespace talmire::game {
namespace {

constexpr const char* kApproachNotes = "queued_ability_walk";
// A walk that ended short is given up this long after the approach began, at the earliest.
constexpr std::int64_t kInteractionGiveUpAfterMs = 501;

// The target must still qualify as the kind it was chosen as, not merely exist. For example, a
// merchant that has died no longer counts.
bool targetStillThere(const World& world, const Character& own, InteractionKind kind, const std::string& id) {
    switch (kind) {
        case InteractionKind::LootCorpse: {
            const Character* c = world.findCharacter(id);
            return c != nullptr && c->isLootableCorpse();
        }
        case InteractionKind::Merchant: {
            const Character* c = world.findCharacter(id);
            return c != nullptr && c->isMerchant() && c->isAlive();
        }
        case InteractionKind::QuestGiver: {
            const Character* c = world.findCharacter(id);
            return c != nullptr && c->isQuestGiver() && c->isAlive();
        }
        case InteractionKind::StationOrPlot: return world.stations.findStation(id) != nullptr;
        case InteractionKind::MarketBoard:
            return std::ranges::any_of(world.zoneObjects,
                                       [&](const ZoneObject& o) { return o.id == id && isMarketBoard(o); });
        case InteractionKind::OwnMount: {
            const Character* c = world.findCharacter(id);
            return c != nullptr && c->isMount() && c->mount_owner_id == own.id;
        }
        case InteractionKind::PickUpItem:
        case InteractionKind::MiningNode:
        case InteractionKind::ForageNode: return world.findZoneItem(id) != nullptr;
    }
    return false;
}

}  // namespace

std::optional<WalkOrder> walkShortOf(Vec2 ownPosition, Vec2 anchor, Vec2 point, double shortBy) {
    // A negative shortBy is treated as 0, which walks the anchor onto the point.
    const double stop = std::max(shortBy, 0.0);
    const double distance = distanceBetween(anchor, point);
    if (distance <= stop) return std::nullopt;
    // With the anchor at (0, 0), the point at (200, 0) and shortBy 175, along is 0.125 and the
    // goal is (25, 0). Here distance > stop >= 0, so the division cannot be by zero.
    const double along = (distance - stop) / distance;
    const Vec2 goal{anchor.x + (point.x - anchor.x) * along, anchor.y + (point.y - anchor.y) * along};
    // The goal is computed for the anchor, so the order moves the own position by the same offset.
    return WalkOrder{{ownPosition.x + goal.x - anchor.x, ownPosition.y + goal.y - anchor.y}, kWalkSpeed, kApproachNotes};
}

ApproachStep approachInteraction(InteractionApproach& approach, const World& world, const Interaction& interaction) {
    // Any earlier target is dropped first, even when this call refuses the interaction or performs
    // it at once.
    approach.pending.reset();
    ApproachStep step;
    const Character* own = world.myCharacter();
    // Without an own character the step is empty and nothing is remembered.
    if (own == nullptr) return step;
    if (own->mounted && refusedWhileRiding(interaction.kind)) {
        step.refusedWhileRiding = true;
        return step;
    }
    const double range = interactionRange(interaction.kind);
    const Vec2 anchor = world.characterAnchor(*own);
    if (distanceBetween(interaction.point, anchor) <= range) {
        step.interactNow = interaction;
        // A click-walk under way would carry her out of reach of what she just opened.
        step.stop = own->walk.has_value();
        return step;
    }
    // The own horse is walked onto, not up to.
    const double shortBy = interaction.kind == InteractionKind::OwnMount ? 0 : range - kApproachMargin;
    // For a merchant, shortBy is 200 - 25 = 175, so the anchor ends 25 inside the range and the
    // arrival check in updateApproach passes.
    step.walk = walkShortOf({own->x, own->y}, anchor, interaction.point, shortBy);
    approach.kind = interaction.kind;
    approach.pending = InteractionApproach::Target{interaction.id, interaction.point};
    // The start time drives the give-up delay in updateApproach.
    approach.startedAt = approach.clock->now();
    return step;
}

bool interactionInRange(const World& world, const Interaction& interaction) {
    const Character* own = world.myCharacter();
    return own != nullptr &&
           distanceBetween(interaction.point, world.characterAnchor(*own)) <= interactionRange(interaction.kind);
}

ApproachStep updateApproach(InteractionApproach& approach, const World& world) {
    ApproachStep step;
    const Character* own = world.myCharacter();
    if (!approach.pending || own == nullptr) return step;
    // A target that is gone also stops the walk under way.
    if (!targetStillThere(world, *own, approach.kind, approach.pending->id)) {
        approach.pending.reset();
        step.stop = true;
        return step;
    }
    const double distance = distanceBetween(approach.pending->point, world.characterAnchor(*own));
    if (distance <= interactionRange(approach.kind)) {
        step.interactNow = Interaction{approach.kind, approach.pending->id, approach.pending->point};
        approach.pending.reset();
        return step;
    }
    // Waiting continues while the delay has not passed or a walk is still under way. Only when
    // both are over is the target dropped, with no stop and no notice.
    if (approach.clock->now() - approach.startedAt < kInteractionGiveUpAfterMs || own->walk) return step;
    approach.pending.reset();
    return step;
}

}  // namespace talmire::game
