#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "game/social/QuestMarker.h"

namespace talmire::ui {

// The icon file of a quest marker; values without an icon of their own get the
// exclamation mark.
std::string_view questMarkerIconPath(game::QuestMarker marker);

// What the overlay draws for a quest marker whose icon is not loaded.
struct MarkerGlyph {
    std::string_view text;  // UTF-8
    std::uint32_t rgba;
};
MarkerGlyph questMarkerGlyph(game::QuestMarker marker);

// Disc colours of status effects whose icon is not loaded (0xAABBGGRR).
struct EffectColor {
    std::string_view key;
    std::uint32_t rgba;
};
inline constexpr std::array<EffectColor, 4> effectFallbackColors{{
    {"slow_ice", 0xffffb464},
    {"dot_fire", 0xff288cff},
    {"buff_armor", 0xff50d7ff},
    {"fear", 0xffe66eaa},
}};
inline constexpr std::uint32_t kOtherEffectColor = 0xffc8c8c8;

// The table's colour for exactly this key, or none.
std::optional<std::uint32_t> effectFallbackColor(std::string_view key);

}  // namespace talmire::ui
