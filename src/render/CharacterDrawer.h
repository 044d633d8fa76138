#pragma once

#include <cstdint>
#include <string>

#include "game/world/Character.h"
#include "game/world/SpritesheetRegistry.h"
#include "render/Camera.h"
#include "render/DrawList.h"

namespace talmire::game {
class World;
}

namespace talmire::render {

struct CharacterDrawContext {
    const game::World* world = nullptr;  // its registry holds mount and rider sheets
    const game::Character* character = nullptr;
    const Camera* camera = nullptr;
    int frame = 1;                             // current animation frame, counted from 1
    const std::string* animation = nullptr;    // empty or null means "idle_down"
    double depth = 0;                          // of the layer the character is drawn in
    std::int64_t nowMs = 0;
};

// What draw answers.
enum class CharacterDrawStatus : int {
    Drawn = 0,       // with the current appearance
    DrawnLast = 1,   // with the last appearance that could be drawn completely
    Loading = 2,     // nothing drawn yet
    Failed = 3,      // nothing drawn: the layer manifest or a layer image failed
};

// Draws characters whose look is assembled from layers. Main thread only.
class CharacterDrawer {
public:
    virtual ~CharacterDrawer() = default;
    // Once per frame, before any character is drawn.
    virtual void beginFrame() = 0;
    // Begins a layer named by the character's id at the context's depth and fills it.
    virtual CharacterDrawStatus draw(const CharacterDrawContext& context, DrawList& list) = 0;
};

// What a character shows: its sheet, animation and step.
inline game::SpriteState spriteStateOf(const game::Character& character) {
    return {character.spritesheet_id, character.spritesheet_selected,
            static_cast<std::int32_t>(character.animation_step)};
}

}  // namespace talmire::render
