#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/sprites/Spritesheet.h"

namespace talmire::game {

// What a character shows: a sheet, an animation of it and a step.
struct SpriteState {
    std::string spritesheetId;
    std::string animation;
    std::int32_t step = 1;
};

struct SpriteLookup {
    const Spritesheet* sheet = nullptr;  // null when the id is not registered
    std::string animation;
    std::int32_t step = 1;
};

// Every spritesheet the server has described, by id. Entries are added or overwritten, never
// removed, so things of earlier zones keep resolving.
class SpritesheetRegistry {
public:
    // Each sheet replaces the entry of its id, in list order.
    void merge(const std::vector<Spritesheet>& sheets);
    // The pointer stays valid until a merge overwrites that id.
    SpriteLookup lookup(const SpriteState& state) const;
    const Spritesheet* find(std::string_view id) const;

    const std::map<std::string, Spritesheet, std::less<>>& sheets() const { return m_sheets; }

private:
    std::map<std::string, Spritesheet, std::less<>> m_sheets;
};

// The animation titled `name`, else the first diagonal fallback found, else null.
const SpriteAnimation* findAnimation(const Spritesheet& sheet, std::string_view name);
// For a name ending in a diagonal direction ("walk_downright"), the two straight ones
// ("walk_right", "walk_down"); otherwise none.
std::vector<std::string> animationFallbacks(std::string_view name);

}  // namespace talmire::game
