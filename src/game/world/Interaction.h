#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/sprites/Vec2.h"

namespace talmire::game {

class World;
struct Character;
struct Station;
struct ZoneItem;
struct ZoneObject;

// What a world click or the interact key does with the thing it found.
enum class InteractionKind : std::int32_t {
    PickUpItem = 0,
    LootCorpse = 1,
    MiningNode = 2,
    ForageNode = 3,
    Merchant = 4,
    QuestGiver = 5,
    StationOrPlot = 6,
    MarketBoard = 7,
    OwnMount = 8,
};

// An interaction with a target (a zone item, character, station or zone object, by id) at the
// point where it takes place.
struct Interaction {
    InteractionKind kind = InteractionKind::PickUpItem;
    std::string id;
    Vec2 point;
};

// How far from its point the own anchor may be for an interaction to happen, in world units.
double interactionRange(InteractionKind kind);
// Gathering and stations need the player on foot.
bool refusedWhileRiding(InteractionKind kind);

// The sizes of art the world model does not hold: a zone item's image (32 x 32 while not
// loaded), a station's sprite, a zone object's image (0 x 0 while not loaded).
struct InteractionSizes {
    std::function<Vec2(const ZoneItem&)> itemImage;
    std::function<Vec2(const Station&)> stationSprite;
    std::function<Vec2(const ZoneObject&)> objectImage;
};

// The interaction under a world point: the candidate of highest priority, the nearest on equal
// priority, the earlier one on an exact tie; none when nothing is there.
std::optional<Interaction> pickInteraction(const World& world, Vec2 point, const InteractionSizes& sizes);

// The living character (merchants, quest givers and mounts left out) whose sprite box holds the
// point and whose anchor is nearest to it; the first in id order on a tie. `excludedId`, when
// not empty, is skipped.
const Character* characterAt(const World& world, Vec2 point, std::string_view excludedId);

}  // namespace talmire::game
