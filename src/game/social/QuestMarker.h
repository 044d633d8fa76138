#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace talmire::game {

// The marker that stands over a quest NPC. The server names each value by a status text:
// "turn_in", "available", "interact", "in_progress", "completed". Values outside the five
// can still arrive in a marker, and whoever draws one must cope with them.
enum class QuestMarker : std::int32_t {
    TurnIn = 0,
    Available = 1,
    Interact = 2,
    InProgress = 3,
    Completed = 4,
};

// The marker whose status text equals the whole text, byte for byte; none for any other text.
std::optional<QuestMarker> parseQuestMarker(std::string_view statusText);

}  // namespace talmire::game
