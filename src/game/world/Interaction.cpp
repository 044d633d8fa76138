/*
 * Decides what a world click interacts with, and finds the character under a point.
 * pickInteraction scans characters, stations, market boards and zone items in that order. Each
 * thing whose hit box holds the point is offered to a Best accumulator, which keeps the highest
 * priority and, on equal priority, the nearer candidate. ruleOf holds each kind's priority, range
 * and riding rule, and the range and riding lookups read from it. characterAt runs a separate
 * nearest-anchor scan over ordinary living characters.
 */
#include "game/world/Interaction.h"

#include <limits>

#include "game/world/CharacterPoints.h"
#include "game/world/HitBoxes.h"
#include "game/world/World.h"

namespace talmire::game {
namespace {

// priority ranks overlapping hits, and range is how far the own anchor may be from the interaction
// point.
struct KindRule {
    std::int32_t priority;
    double range;
    bool refusedWhileRiding;
};

KindRule ruleOf(InteractionKind kind) {
    switch (kind) {
        case InteractionKind::PickUpItem: return {6, 100, false};
        case InteractionKind::LootCorpse: return {9, 100, false};
        case InteractionKind::MiningNode: return {6, 100, true};
        case InteractionKind::ForageNode: return {6, 100, true};
        case InteractionKind::Merchant: return {10, 200, false};
        case InteractionKind::QuestGiver: return {10, 200, false};
        case InteractionKind::StationOrPlot: return {7, 150, true};
        case InteractionKind::MarketBoard: return {7, 100, false};
        case InteractionKind::OwnMount: return {10, 30, false};
    }
    // Reached only for a value outside the enumerators; such a value ranks lowest, with zero
    // range.
    return {0, 0, false};
}

// The best candidate so far: a later one wins only with a higher priority, or with the same
// priority and a strictly smaller distance.
class Best {
public:
    void offer(InteractionKind kind, std::int32_t priority, double distance, const std::string& id, Vec2 point) {
        // The distance comparison is not strict, so on an exact tie the earlier offer stays and
        // scan order decides.
        if (m_found && (priority < m_priority || (priority == m_priority && distance >= m_distance))) return;
        m_found = true;
        m_priority = priority;
        m_distance = distance;
        m_result = Interaction{kind, id, point};
    }
    std::optional<Interaction> result() const { return m_found ? std::optional(m_result) : std::nullopt; }

private:
    bool m_found = false;
    std::int32_t m_priority = 0;
    double m_distance = 0;
    Interaction m_result;
};

}  // namespace

double interactionRange(InteractionKind kind) { return ruleOf(kind).range; }

bool refusedWhileRiding(InteractionKind kind) { return ruleOf(kind).refusedWhileRiding; }

std::optional<Interaction> pickInteraction(const World& world, Vec2 point, const InteractionSizes& sizes) {
    Best best;
    const Character* own = world.myCharacter();
    const SpritesheetRegistry& sheets = world.spritesheets;
    for (const auto& [id, character] : world.characters) {
        const Spritesheet* sheet = sheets.find(character.spritesheet_id);
        if (character.isMount()) {
            // Only the own character's mount is a candidate; other mounts are skipped here and
            // never reach the character kinds below.
            if (own == nullptr || character.mount_owner_id != own->id) continue;
            const Vec2 mountFeet = feetPoint(character, sheet);
            if (!boxContains(ownMountBox(mountFeet), point)) continue;
            // Where the own anchor stands when the own feet are on the mount's feet.
            const Spritesheet* ownSheet = sheets.find(own->spritesheet_id);
            const Vec2 ownAnchor = characterAnchor(*own, ownSheet);
            const Vec2 ownFeet = feetPoint(*own, ownSheet);
            // The seat shifts the own anchor by the mount-feet minus own-feet offset, so arriving
            // there puts the own feet on the mount's. Anchor (100, 80), own feet (100, 110) and
            // mount feet (300, 310) give a seat of (300, 280).
            const Vec2 seat{ownAnchor.x + mountFeet.x - ownFeet.x, ownAnchor.y + mountFeet.y - ownFeet.y};
            best.offer(InteractionKind::OwnMount, ruleOf(InteractionKind::OwnMount).priority,
                       distanceBetween(mountFeet, point), id, seat);
            continue;
        }
        InteractionKind kind;
        // The quest giver check comes first, so a character that is also a merchant counts as a
        // quest giver. A dead quest giver is skipped outright instead of becoming a corpse.
        if (character.isQuestGiver()) {
            if (!character.isAlive()) continue;
            kind = InteractionKind::QuestGiver;
        } else if (character.isMerchant() && character.isAlive()) {
            kind = InteractionKind::Merchant;
        } else if (!character.isAlive() && character.type != "player") {
            kind = InteractionKind::LootCorpse;
        } else {
            continue;
        }
        // The kind is decided before the hit test, so a character that fits no kind is never
        // tested.
        if (!boxContains(characterSpriteBox(character, sheet), point)) continue;
        const Vec2 anchor = characterAnchor(character, sheet);
        best.offer(kind, ruleOf(kind).priority, distanceBetween(anchor, point), id, anchor);
    }
    for (const auto& [id, station] : world.stations.stations()) {
        // Without a callback the size is 0 x 0, which is passed to the footprint as it is.
        const Vec2 size = sizes.stationSprite ? sizes.stationSprite(station) : Vec2{};
        if (!boxContains(stationBox(station, size), point)) continue;
        // Farm plots outrank other stations (8 against 7), so a plot wins over an overlapping
        // station regardless of distance. The ranking distance is measured from the station
        // position, while the interaction point is the station's interact point.
        const std::int32_t priority = station.kind == StationKind::FarmPlot ? 8 : 7;
        best.offer(InteractionKind::StationOrPlot, priority, distanceBetween({station.x, station.y}, point), id,
                   stationInteractPoint(station));
    }
    for (const ZoneObject& object : world.zoneObjects) {
        if (!isMarketBoard(object)) continue;
        const Vec2 size = sizes.objectImage ? sizes.objectImage(object) : Vec2{};
        const Bounds box = zoneObjectBox(object, size);
        if (!boxContains(box, point)) continue;
        const Vec2 centre = boxCentre(box);
        best.offer(InteractionKind::MarketBoard, ruleOf(InteractionKind::MarketBoard).priority,
                   distanceBetween(centre, point), object.id, centre);
    }
    for (const ZoneItem& item : world.zoneItems) {
        // Without a callback the image size defaults to 32 x 32.
        const Vec2 size = sizes.itemImage ? sizes.itemImage(item) : Vec2{32, 32};
        const Bounds box = zoneItemHitBox(item, sheets, size);
        if (!boxContains(box, point)) continue;
        // A mining id wins over a forage id when both are set. The interaction point is the item
        // position, while ranking uses the box centre.
        const InteractionKind kind = !item.mining_node_id.empty()   ? InteractionKind::MiningNode
                                     : !item.forage_node_id.empty() ? InteractionKind::ForageNode
                                                                    : InteractionKind::PickUpItem;
        best.offer(kind, ruleOf(kind).priority, distanceBetween(boxCentre(box), point), item.id, {item.x, item.y});
    }
    return best.result();
}

const Character* characterAt(const World& world, Vec2 point, std::string_view excludedId) {
    const Character* found = nullptr;
    double nearest = std::numeric_limits<double>::infinity();
    for (const auto& [id, character] : world.characters) {
        // Mounts, merchants and quest givers are never returned, even when alive and under the
        // point.
        if (!character.isAlive() || character.isMerchant() || character.isQuestGiver() || character.isMount()) continue;
        if (!excludedId.empty() && id == excludedId) continue;
        const Spritesheet* sheet = world.spritesheets.find(character.spritesheet_id);
        if (!boxContains(characterSpriteBox(character, sheet), point)) continue;
        const double distance = distanceBetween(characterAnchor(character, sheet), point);
        // The comparison is strict, so on equal distance the first character in iteration order is
        // kept.
        if (distance < nearest) {
            nearest = distance;
            found = &character;
        }
    }
    return found;
}

}  // namespace talmire::game
