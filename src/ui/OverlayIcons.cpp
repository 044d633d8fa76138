/*
 * Maps quest markers to an icon file and to a text-and-colour fallback, and looks up status-effect
 * fallback colours in the header's table by exact key.
 */
#include "ui/OverlayIcons.h"

namespace talmire::ui {
namespace {

constexpr std::uint32_t kGold = 0xff00d7ff;
constexpr std::uint32_t kGrey = 0xff888888;

}  // namespace

std::string_view questMarkerIconPath(game::QuestMarker marker) {
    switch (marker) {
        case game::QuestMarker::TurnIn: return "img/ui/icons/icon_question.webp";
        case game::QuestMarker::Interact: return "img/ui/icons/icon_ellipsis.webp";
        case game::QuestMarker::InProgress: return "img/ui/icons/icon_question_grayscale.webp";
        case game::QuestMarker::Completed: return "img/ui/icons/icon_checked.webp";
        // The default branch covers Available and any other value.
        default: return "img/ui/icons/icon_exclamation.webp";
    }
}

MarkerGlyph questMarkerGlyph(game::QuestMarker marker) {
    switch (marker) {
        case game::QuestMarker::TurnIn: return {"?", kGold};
        case game::QuestMarker::Interact: return {"...", kGold};
        // InProgress is the only marker drawn in grey; all the others use gold.
        case game::QuestMarker::InProgress: return {"?", kGrey};
        case game::QuestMarker::Completed: return {"\u221a", kGold};
        default: return {"!", kGold};
    }
}

std::optional<std::uint32_t> effectFallbackColor(std::string_view key) {
    // Entries are compared in order by exact, case-sensitive match, and a key not in the table
    // returns nullopt.
    for (const EffectColor& entry : effectFallbackColors)
        if (entry.key == key) return entry.rgba;
    return std::nullopt;
}

}  // namespace talmire::ui
