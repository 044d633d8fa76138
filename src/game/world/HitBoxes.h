#pragma once

#include "game/world/Character.h"
#include "game/sprites/ColliderShape.h"
#include "game/sprites/Spritesheet.h"
#include "game/world/SpritesheetRegistry.h"
#include "game/crafting/Station.h"
#include "game/sprites/Vec2.h"
#include "game/world/Zone.h"

namespace talmire::game {

// The boxes a world click is tested against, in world units (y downwards). Every box includes
// its edges. Sizes that come from loaded images are handed in by the caller.

// Whether the point lies in the box, edges included.
bool boxContains(const Bounds& box, Vec2 point);
Vec2 boxCentre(const Bounds& box);
double distanceBetween(Vec2 a, Vec2 b);

// The first frame of the character's current animation (its sheet's first animation when the
// name is not found); 64 x 64 without a sheet, an animation or a frame.
Vec2 characterSpriteSize(const Character& character, const Spritesheet* sheet);
// [x, x + w] x [y, y + h] from the character's position.
Bounds characterSpriteBox(const Character& character, const Spritesheet* sheet);
// 112 x 96, centred on the mount's feet, its bottom edge 8 below them.
Bounds ownMountBox(Vec2 mountFeet);
// The station's footprint for its sprite size.
Bounds stationBox(const Station& station, Vec2 spriteSize);
// [x, x + w] x [y, y + h] for the object's image size; 64 x 96 when a size is not positive.
Bounds zoneObjectBox(const ZoneObject& object, Vec2 imageSize);
// The first frame of the item's sheet centred on its position when it has one; else the image
// size from the position (the caller passes 32 x 32 for an image not loaded yet).
Bounds zoneItemHitBox(const ZoneItem& item, const SpritesheetRegistry& registry, Vec2 imageSize);

}  // namespace talmire::game
