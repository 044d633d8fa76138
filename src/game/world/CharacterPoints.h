#pragma once

#include <optional>

#include "game/world/Character.h"
#include "game/sprites/ColliderShape.h"
#include "game/sprites/Spritesheet.h"
#include "game/world/SpritesheetRegistry.h"
#include "game/sprites/Vec2.h"
#include "game/world/Zone.h"

namespace talmire::game {

// Where on a character things are measured from. Each takes the character's spritesheet, or null
// when it has none.

// The first frame of the character's current animation (the sheet's first animation when the
// name is not found); none without a sheet, an animation or a frame.
std::optional<AnimationFrame> currentFrame(const Character& character, const Spritesheet* sheet);
// The centre of the first collider at the character's position; else the centre of the sprite
// box; else the position. Distances to a character are measured from it.
Vec2 characterAnchor(const Character& character, const Spritesheet* sheet);
// As the anchor, but at the bottom edge: where the character stands.
Vec2 feetPoint(const Character& character, const Spritesheet* sheet);
// (anchor x, y + fraction of the frame height); the anchor when no frame is known.
Vec2 spritePointAt(const Character& character, const Spritesheet* sheet, double fraction);

// The centre of a zone object's box; a size that is not positive counts as 64 x 96.
Vec2 zoneObjectCentre(const ZoneObject& object, Vec2 size);
// The w x h rectangle centred on the item's position.
Bounds zoneItemBox(const ZoneItem& item, double w, double h);
// The registry's sheet of the item; null when it has no spritesheet id or the id is unknown.
const Spritesheet* zoneItemSpritesheet(const ZoneItem& item, const SpritesheetRegistry& registry);

}  // namespace talmire::game
