/*
 * Builds the axis-aligned boxes that world clicks are tested against, plus small geometry helpers
 * for them. Character boxes start at the position and extend by the current frame, or by 64 x 64
 * without one. Mount boxes hang from the mount's feet, and station boxes come from the station
 * footprint. Zone item boxes are centred on the item when its sheet gives a frame size, and
 * otherwise start at the position.
 */
#include "game/world/HitBoxes.h"

#include <cmath>

#include "game/world/CharacterPoints.h"
#include "game/crafting/StationStore.h"

namespace talmire::game {
namespace {

constexpr double kDefaultSpriteSize = 64;
constexpr double kMountBoxWidth = 112;
constexpr double kMountBoxHeight = 96;
constexpr double kMountBoxBelowFeet = 8;
constexpr Vec2 kDefaultObjectSize{64, 96};

}  // namespace

bool boxContains(const Bounds& box, Vec2 point) {
    return point.x >= box.x && point.x <= box.x + box.w && point.y >= box.y && point.y <= box.y + box.h;
}

Vec2 boxCentre(const Bounds& box) { return {box.x + box.w / 2, box.y + box.h / 2}; }

double distanceBetween(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

Vec2 characterSpriteSize(const Character& character, const Spritesheet* sheet) {
    if (const auto frame = currentFrame(character, sheet)) return {frame->width, frame->height};
    return {kDefaultSpriteSize, kDefaultSpriteSize};
}

Bounds characterSpriteBox(const Character& character, const Spritesheet* sheet) {
    const Vec2 size = characterSpriteSize(character, sheet);
    return {character.x, character.y, size.x, size.y};
}

Bounds ownMountBox(Vec2 feet) {
    // With feet at (100, 200) the box spans x 44..156 and y 112..208, reaching 8 below the feet
    // and 88 above them.
    return {feet.x - kMountBoxWidth / 2, feet.y + kMountBoxBelowFeet - kMountBoxHeight, kMountBoxWidth,
            kMountBoxHeight};
}

Bounds stationBox(const Station& station, Vec2 spriteSize) {
    return stationFootprint(station, spriteSize.x, spriteSize.y);
}

Bounds zoneObjectBox(const ZoneObject& object, Vec2 imageSize) {
    // A single side that is not positive replaces both sides.
    const Vec2 size = imageSize.x > 0 && imageSize.y > 0 ? imageSize : kDefaultObjectSize;
    return {object.x, object.y, size.x, size.y};
}

Bounds zoneItemHitBox(const ZoneItem& item, const SpritesheetRegistry& registry, Vec2 imageSize) {
    if (const Spritesheet* sheet = zoneItemSpritesheet(item, registry)) {
        // Animations without steps are skipped; the first animation that has a frame decides the
        // size, whatever its name.
        for (const SpriteAnimation& animation : sheet->animations) {
            if (animation.steps.empty()) continue;
            const AnimationFrame& frame = animation.steps.front();
            return zoneItemBox(item, frame.width, frame.height);
        }
    }
    // Without a sheet frame, the box starts at the position instead of being centred on it.
    return {item.x, item.y, imageSize.x, imageSize.y};
}

}  // namespace talmire::game
