#pragma once

#include <cstdint>
#include <string>

#include "game/Vec2.h"

namespace talmire::game {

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

}  // namespace talmire::game
