/*
 * Advances a walking character by one step towards its target. The facing comes from the angle
 * between the two points. The step is cut to a fifth when the walker's collider at the new place
 * meets a blocking character. A player whose collider there meets a zone object does not move at
 * all. The helpers in the unnamed namespace run those two collider tests over the obstacle lists
 * of MoveStepInput.
 */
#include "game/world/MoveStep.h"

#include <array>
#include <cmath>

namespace talmire::game {
namespace {

// Indexed by 45-degree sector counting up from 0; with y pointing down, sector 2 (90 degrees) is
// "down".
constexpr std::array<const char*, 8> kDirections = {"right", "downright", "down", "downleft",
                                                    "left",  "upleft",    "up",   "upright"};

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool hitsCharacter(const MoveStepInput& input, const ColliderShape& placed) {
    for (const Obstacle& other : input.characters) {
        // Only blocking characters count, and an NPC walker passes through other NPCs.
        const bool counts = other.flagA && !(input.isNpc && other.flagB);
        if (counts && shapesOverlap(placed, other.shape)) return true;
    }
    return false;
}

bool hitsObject(const MoveStepInput& input, const ColliderShape& placed) {
    for (const Obstacle& object : input.objects) {
        if (object.flagB) continue;
        // Farming colliders never block. Full shape overlap is used when either collider has a
        // type; otherwise only a corner of the walker's rectangle inside the object counts.
        const bool hit = (input.collider->typeGiven || object.flagA) ? shapesOverlap(placed, object.shape)
                                                                     : rectCornerInside(placed, object.shape);
        if (hit) return true;
    }
    return false;
}

}  // namespace

double angleDegrees(double x1, double y1, double x2, double y2) {
    // The constant converts radians to degrees.
    double angle = std::atan2(y2 - y1, x2 - x1) * 57.29577951308232;
    if (angle < 0) angle += 360;
    // A tiny negative angle rounds up to exactly 360 when added; keep the result below it.
    if (angle >= 360) angle -= 360;
    return angle;
}

std::string facingName(double angle) {
    if (!std::isfinite(angle)) return kDirections[0];
    // Reduce first so that a huge angle never overflows the integer sector index.
    const double sector = std::floor(std::fmod((angle + 22.5) / 45, 8));
    int i = static_cast<int>(sector);
    // fmod keeps the sign, so a negative angle gives a negative sector: -30 gives floor(-0.17) =
    // -1, folded here to 7, "upright".
    i = ((i % 8) + 8) % 8;
    return kDirections[static_cast<std::size_t>(i)];
}

MoveStepResult moveStep(const MoveStepInput& input) {
    const std::string dir = facingName(angleDegrees(input.from.x, input.from.y, input.to.x, input.to.y));
    MoveStepResult result{input.from, "walk_" + dir, false, false};

    const double dx = input.to.x - input.from.x;
    const double dy = input.to.y - input.from.y;
    const double dist = std::sqrt(dx * dx + dy * dy);
    // Within one step (a zero distance included), or with no usable speed or position, the walk is
    // over where the walker stands.
    const bool usable = std::isfinite(input.maxStep) && input.maxStep > 0 && finite(input.from) && finite(input.to);
    if (!usable || !std::isfinite(dist) || dist <= input.maxStep) {
        result.animation = "idle_" + dir;
        result.arrived = true;
        return result;
    }
    // The step's unit direction scaled to maxStep: from (0,0) to (30,40) with maxStep 10 gives
    // (6,8).
    Vec2 candidate{input.from.x + dx / dist * input.maxStep, input.from.y + dy / dist * input.maxStep};

    if (input.collider) {
        const ColliderShape placed = translateShape(*input.collider, candidate.x, candidate.y);
        if (hitsCharacter(input, placed)) {
            // Pulled back to a fifth of the step, (1.2,1.6) in that example, and not tested
            // against characters again.
            candidate = {input.from.x + (candidate.x - input.from.x) * 0.2,
                         input.from.y + (candidate.y - input.from.y) * 0.2};
        }
        if (input.isPlayer) {
            // The object test uses the place after any slowing; a hit leaves the walker where it
            // stood, idle but facing the target.
            const ColliderShape slowed = translateShape(*input.collider, candidate.x, candidate.y);
            if (hitsObject(input, slowed)) return {input.from, "idle_" + dir, true, false};
        }
    }

    const double m = input.maxStep;
    // Arrival is a square test, each axis strictly within maxStep of the target, so a walker can
    // arrive up to about 1.41 steps away; it still moves onto the candidate.
    if (candidate.x > input.to.x - m && candidate.x < input.to.x + m && candidate.y > input.to.y - m &&
        candidate.y < input.to.y + m) {
        result.animation = "idle_" + dir;
        result.arrived = true;
    }
    result.position = candidate;
    return result;
}

}  // namespace talmire::game
