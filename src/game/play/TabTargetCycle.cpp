/*
 * Chooses the next character for the Tab key. nextTabTarget gathers the tab-targetable, on-screen
 * characters other than the own one, and sorts them by distance from the own character, then by
 * id. It then either starts a fresh cycle in that order or continues the stored one. The
 * TabTargetCycle carries the order and the last pick between calls. A cycle continues only while
 * the caller's current target is the one it picked last, so targeting by any other means restarts
 * from the nearest.
 */
#include "game/play/TabTargetCycle.h"

#include <algorithm>
#include <unordered_map>

#include "game/world/HitBoxes.h"
#include "game/world/World.h"

namespace talmire::game {
namespace {

struct Candidate {
    double distance;
    // Points at a key of world.characters, so it is valid only during the call.
    const std::string* id;
};

bool less(const Candidate& a, const Candidate& b) {
    // The id tie-break makes the order total, so equal distances keep the same order between
    // presses.
    return a.distance != b.distance ? a.distance < b.distance : *a.id < *b.id;
}

}  // namespace

std::optional<std::string> nextTabTarget(TabTargetCycle& cycle, const World& world,
                                         const std::optional<std::string>& current,
                                         const std::function<bool(const Character&)>& onScreen) {
    const Character* own = world.myCharacter();
    if (own == nullptr) return std::nullopt;
    const Vec2 ownAnchor = world.characterAnchor(*own);
    std::vector<Candidate> candidates;
    for (const auto& [id, character] : world.characters) {
        if (id == own->id || !character.isTabTargetable() || !onScreen(character)) continue;
        candidates.push_back({distanceBetween(world.characterAnchor(character), ownAnchor), &id});
    }
    if (candidates.empty()) return std::nullopt;
    std::ranges::sort(candidates, less);

    std::string pick;
    // The stored order is reused only when the current target came from the previous pick.
    if (current && *current == cycle.lastPicked && !cycle.order.empty()) {
        std::unordered_map<std::string_view, const Candidate*> byId;
        for (const Candidate& c : candidates) byId.emplace(*c.id, &c);
        std::vector<Candidate> kept;
        for (const std::string& id : cycle.order) {
            // Walks the stored order, keeping only characters that are still candidates.
            if (const auto it = byId.find(id); it != byId.end()) kept.push_back(*it->second);
        }
        // Rebuilds the order only if someone left or someone new appeared.
        if (kept.size() < cycle.order.size() || kept.size() < candidates.size()) {
            for (const Candidate& c : candidates) {
                if (std::ranges::any_of(kept, [&](const Candidate& k) { return *k.id == *c.id; })) continue;
                const auto place = std::ranges::find_if(kept, [&](const Candidate& k) { return *k.id == *current; });
                // A newcomer is placed after the current target, past every entry it does not sort
                // before. With order A, B, C, current B and a newcomer nearer than C, the order
                // becomes A, B, newcomer, C.
                auto at = place == kept.end() ? kept.begin() : place + 1;
                while (at != kept.end() && !less(c, *at)) ++at;
                kept.insert(at, c);
            }
        }
        cycle.order.clear();
        for (const Candidate& c : kept) cycle.order.push_back(*c.id);
        const auto place = std::ranges::find(cycle.order, *current);
        // If the current target is no longer a candidate, the cycle restarts at the nearest.
        if (place == cycle.order.end()) {
            pick = *candidates.front().id;
        } else {
            // After the last entry, the cycle wraps to the first.
            pick = place + 1 == cycle.order.end() ? cycle.order.front() : *(place + 1);
        }
    } else {
        cycle.order.clear();
        for (const Candidate& c : candidates) cycle.order.push_back(*c.id);
        // If the current target is already the nearest, the first press steps to the second. With
        // a single candidate, that candidate is picked again.
        const bool onFirst = current && *current == cycle.order.front() && cycle.order.size() >= 2;
        pick = onFirst ? cycle.order[1] : cycle.order.front();
    }
    // Recorded so the next call can tell whether this cycle continues.
    cycle.lastPicked = pick;
    return pick;
}

}  // namespace talmire::game
