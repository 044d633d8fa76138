#pragma once

#include <string>
#include <vector>

namespace talmire::game {

// The characters Tab steps through, and the one it picked last.
struct TabTargetCycle {
    std::vector<std::string> order;
    std::string lastPicked;
};

}  // namespace talmire::game
