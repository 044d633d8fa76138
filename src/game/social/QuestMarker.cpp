/*
 * Finds the QuestMarker for a server status text by searching five fixed text and marker pairs in
 * order; unmatched text gives none.
 */
#include "game/social/QuestMarker.h"

#include <array>
#include <utility>

namespace talmire::game {
namespace {

constexpr std::array<std::pair<std::string_view, QuestMarker>, 5> kStatusTexts{{
    {"turn_in", QuestMarker::TurnIn},
    {"available", QuestMarker::Available},
    {"interact", QuestMarker::Interact},
    {"in_progress", QuestMarker::InProgress},
    {"completed", QuestMarker::Completed},
}};

}  // namespace

std::optional<QuestMarker> parseQuestMarker(std::string_view statusText) {
    for (const auto& [text, marker] : kStatusTexts)
        if (text == statusText) return marker;
    return std::nullopt;
}

}  // namespace talmire::game
