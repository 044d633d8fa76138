#pragma once
// Any bytes into the readers of the big game-server payloads, both as a JSON value and as JSON
// text inside a JSON string; the colliders that come out go through the geometry. Shared by the
// fuzz target and the test that replays its kept inputs.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "game/world/Character.h"
#include "game/world/MoveStep.h"
#include "game/sprites/Spritesheet.h"
#include "game/world/WorldState.h"
#include "game/world/ZoneChange.h"

namespace talmire::game {

inline void exerciseColliders(const std::vector<ColliderShape>& colliders) {
    const std::size_t n = colliders.size() < 6 ? colliders.size() : 6;
    for (std::size_t i = 0; i < n; ++i) {
        (void)shapeBounds(colliders[i]);
        for (std::size_t j = 0; j < n; ++j) {
            (void)shapesOverlap(translateShape(colliders[i], 1.5, -2), translateShape(colliders[j], 0, 0));
            (void)rectCornerInside(colliders[i], colliders[j]);
        }
    }
    if (n == 0) return;
    MoveStepInput input;
    input.from = {colliders[0].x, colliders[0].y};
    input.to = {colliders[n - 1].width, colliders[n - 1].height};
    input.maxStep = colliders[0].radius;
    input.collider = colliders[0];
    input.isPlayer = true;
    for (std::size_t i = 1; i < n; ++i) {
        input.characters.push_back({translateShape(colliders[i], 3, 3), true, false});
        input.objects.push_back({translateShape(colliders[i], -3, 1), colliders[i].typeGiven, colliders[i].allow_farming});
    }
    (void)moveStep(input);
}

inline void readAllPayloads(const json& payload) {
    const PayloadJson value(payload);
    if (!value) return;
    (void)readWorldStateArray(*value);
    (void)readMyCharacter(*value);
    (void)readWorldStateMusic(*value);
    (void)readCharacterList(*value);
    (void)readCharacter(*value);
    if (const auto change = readZoneChange(*value)) {
        for (const auto& sheet : change->new_spritesheets) exerciseColliders(sheet.colliders);
    }
    if (const auto sheets = readSpritesheetList(*value)) {
        for (const auto& sheet : *sheets) exerciseColliders(sheet.colliders);
    }
    if (const auto sheet = readSpritesheet(*value)) exerciseColliders(sheet->colliders);
}

inline void feedReadersInput(std::string_view bytes) {
    const std::string text(bytes);
    const json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_discarded()) readAllPayloads(parsed);
    readAllPayloads(json(text));
}

}  // namespace talmire::game
