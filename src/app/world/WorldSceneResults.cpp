// The world scene's result listener: every server result by name, before the world model
// applies it. Each feature adds its rows to the dispatch table.
#include "app/world/WorldScene.h"

#include <algorithm>

#include "app/Services.h"
#include "app/world/GameSession.h"
#include "game/MessageRecords.h"
#include "game/ObjectReader.h"

namespace talmire::app {
namespace {

struct ResultRow {
    std::string_view name;
    void (WorldScene::*handler)(const core::json& payload);
};

}  // namespace

void WorldScene::onResult(std::string_view name, const core::json& payload) {
    static const ResultRow kRows[] = {
        {"resultCharacterWalkTo", &WorldScene::onCharacterWalkTo},
        {"resultMoveCharacter", &WorldScene::onMoveCharacter},
    };
    for (const ResultRow& row : kRows) {
        if (row.name == name) {
            (this->*row.handler)(payload);
            return;
        }
    }
}

// The server echoed a keyboard walk of ours: the next step may go out at once.
void WorldScene::onCharacterWalkTo(const core::json& payload) {
    const auto value = game::readPayloadJson(payload);
    if (!value) return;
    const auto walk = game::readCharacterWalkTo(*value);
    if (!walk || walk->character_id != session->world.myCharacterId) return;
    if (walk->notes == "keyboard_movement") keyboardMovement.setAwaitingEcho(false);
}

// The server stopped our keyboard walk at an obstacle: hold the next step back a little, so the
// held keys do not hammer the wall.
void WorldScene::onMoveCharacter(const core::json& payload) {
    const auto value = game::readPayloadJson(payload);
    if (!value) return;
    const auto position = game::readMoveCharacter(*value);
    if (!position || position->character_id != session->world.myCharacterId) return;
    if (position->reason != "collision" || !isKeyboardWalking()) return;
    if (std::ranges::none_of(moveDirections, [](bool on) { return on; })) return;
    keyboardMovement.setHoldUntil(services.clock->now() + game::kCollisionHoldOffMs);
}

}  // namespace talmire::app
