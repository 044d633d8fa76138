#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace talmire::game {

// The player's HUD layout, kept in "hud-settings.json" in the data folder and written again
// after every change the player makes.
struct HudSettings {
    bool radarVisible = true;
    int radarZoomLevel = 1;  // 0..2
    // Where the party frames were dragged to; empty until the player moves them.
    std::optional<float> partyFrameX;
    std::optional<float> partyFrameY;
    // Rows (lines) the resizable panels show; empty until the player resizes them.
    std::optional<int> inventoryRows;
    std::optional<int> abilitiesRows;
    std::optional<int> factionsRows;
    std::optional<int> journalLines;
    bool showGuildTags = true;

    bool operator==(const HudSettings&) const = default;

    // Never fails: a missing, oversized (over 8192 bytes), unreadable or malformed file gives
    // the defaults, and a member of the wrong type or out of range keeps its default.
    static HudSettings load(const std::filesystem::path& path);
    // Replaces the file with the settings (keys in alphabetical order, indented by 2, final line
    // feed); the old file stays whole until the new one is complete. An empty path saves nothing.
    static std::expected<void, std::string> save(const std::filesystem::path& path, const HudSettings& settings);
};

}  // namespace talmire::game
