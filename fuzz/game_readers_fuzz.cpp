// Any bytes into the readers of the big game-server payloads, both as a JSON value and as JSON
// text inside a JSON string; the colliders that come out go through the geometry.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/Character.h"
#include "game/MoveStep.h"
#include "game/Spritesheet.h"
#include "game/WorldState.h"
#include "game/ZoneChange.h"

namespace {

using talmire::game::json;

void exerciseColliders(const std::vector<talmire::game::ColliderShape>& colliders) {
    using namespace talmire::game;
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

void readAll(const json& payload) {
    using namespace talmire::game;
    const auto value = readPayloadJson(payload);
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_discarded()) readAll(parsed);
    readAll(json(text));
    return 0;
}
