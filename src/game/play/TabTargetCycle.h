#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace talmire::game {

class World;
struct Character;

// The characters Tab steps through, and the one it picked last.
struct TabTargetCycle {
    std::vector<std::string> order;
    std::string lastPicked;
};

// The next Tab target among the tab-targetable characters on screen, nearest to the own
// character first (equal distances by id). A cycle in progress keeps its order, takes in
// newcomers after the current target by distance and wraps; none when there is no candidate.
std::optional<std::string> nextTabTarget(TabTargetCycle& cycle, const World& world,
                                         const std::optional<std::string>& current,
                                         const std::function<bool(const Character&)>& onScreen);

}  // namespace talmire::game
