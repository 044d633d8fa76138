/*
 * Derives reference points on a character from its spritesheet. The first collider, when the sheet
 * has one, takes precedence; otherwise the first frame of the selected animation gives a sprite
 * box; otherwise the bare position is used. characterAnchor and feetPoint follow that same order
 * of fallbacks, and spritePointAt takes its x from the anchor. The zone object and zone item
 * helpers size boxes and look up sheets in the same spirit.
 */
#include "game/world/CharacterPoints.h"

namespace talmire::game {

std::optional<AnimationFrame> currentFrame(const Character& character, const Spritesheet* sheet) {
    if (sheet == nullptr) return std::nullopt;
    const SpriteAnimation* animation = findAnimation(*sheet, character.spritesheet_selected);
    if (animation == nullptr && !sheet->animations.empty()) animation = &sheet->animations.front();
    if (animation == nullptr || animation->steps.empty()) return std::nullopt;
    return animation->steps.front();
}

Vec2 characterAnchor(const Character& character, const Spritesheet* sheet) {
    if (sheet != nullptr && !sheet->colliders.empty()) {
        const Bounds b = shapeBounds(translateShape(sheet->colliders.front(), character.x, character.y));
        // The collider is first moved by the character's position, so the bounds are in world
        // units. For example, bounds x 10 w 20 give an anchor x of 20.
        return {b.x + b.w / 2, b.y + b.h / 2};
    }
    if (const auto frame = currentFrame(character, sheet))
        return {character.x + frame->width / 2, character.y + frame->height / 2};
    return {character.x, character.y};
}

Vec2 feetPoint(const Character& character, const Spritesheet* sheet) {
    if (sheet != nullptr && !sheet->colliders.empty()) {
        const Bounds b = shapeBounds(translateShape(sheet->colliders.front(), character.x, character.y));
        return {b.x + b.w / 2, b.y + b.h};
    }
    if (const auto frame = currentFrame(character, sheet))
        return {character.x + frame->width / 2, character.y + frame->height};
    return {character.x, character.y};
}

Vec2 spritePointAt(const Character& character, const Spritesheet* sheet, double fraction) {
    const Vec2 anchor = characterAnchor(character, sheet);
    const auto frame = currentFrame(character, sheet);
    if (!frame) return anchor;
    // x stays the anchor's, which may be a collider centre, while y is measured from the position
    // over the frame height. A fraction of 0.5 on a 96-high frame at y 200 gives 248.
    return {anchor.x, character.y + fraction * frame->height};
}

Vec2 zoneObjectCentre(const ZoneObject& object, Vec2 size) {
    // Both sides fall back together: one side that is not positive replaces the whole size, so 0 x
    // 50 becomes 64 x 96.
    const double w = size.x > 0 && size.y > 0 ? size.x : 64;
    const double h = size.x > 0 && size.y > 0 ? size.y : 96;
    return {object.x + w / 2, object.y + h / 2};
}

Bounds zoneItemBox(const ZoneItem& item, double w, double h) { return {item.x - w / 2, item.y - h / 2, w, h}; }

const Spritesheet* zoneItemSpritesheet(const ZoneItem& item, const SpritesheetRegistry& registry) {
    if (item.spritesheet_id.empty()) return nullptr;
    return registry.find(item.spritesheet_id);
}

}  // namespace talmire::game
