#include "game/hud/HudSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include "core/Files.h"
#include "core/JsonFields.h"
#include "core/SettingsFile.h"

namespace talmire::game {
namespace {

using core::json;

constexpr std::uintmax_t kMaxFileSize = 8192;
constexpr std::int64_t kMaxRows = 200;

// A number stored without a fraction, as a 64-bit value; an unsigned one beyond the signed range
// only ever meets an upper clamp, so it reads as the largest signed value.
std::optional<std::int64_t> integerOf(const json& value) {
    if (value.is_number_unsigned()) {
        const std::uint64_t u = value.get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

// Any number that a float can hold; none for one that is not finite or lies beyond the float range.
std::optional<float> floatOf(const json& value) {
    if (!value.is_number()) return std::nullopt;
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(d);
}

// Below `least`: empty; above 200: 200.
void readRows(const json& document, const char* key, std::int64_t least, std::optional<int>& member) {
    const json* field = core::findField(document, key);
    if (field == nullptr) return;
    const std::optional<std::int64_t> n = integerOf(*field);
    if (!n) return;
    if (*n < least) {
        member.reset();
        return;
    }
    member = static_cast<int>(std::min(*n, kMaxRows));
}

void readBool(const json& document, const char* key, bool& member) {
    if (const json* field = core::findField(document, key); field != nullptr && field->is_boolean())
        member = field->get<bool>();
}

}  // namespace

HudSettings HudSettings::load(const std::filesystem::path& path) {
    const HudSettings defaults;
    const auto document = core::readSettingsObject(path, kMaxFileSize);
    if (!document) return defaults;

    HudSettings settings;
    readBool(*document, "radar_visible", settings.radarVisible);
    if (const json* field = core::findField(*document, "radar_zoom_level"))
        if (const auto level = integerOf(*field)) settings.radarZoomLevel = static_cast<int>(std::clamp<std::int64_t>(*level, 0, 2));
    if (const json* field = core::findField(*document, "party_frame_x")) settings.partyFrameX = floatOf(*field);
    if (const json* field = core::findField(*document, "party_frame_y")) settings.partyFrameY = floatOf(*field);
    readRows(*document, "inventory_rows", 2, settings.inventoryRows);
    readRows(*document, "abilities_rows", 3, settings.abilitiesRows);
    readRows(*document, "factions_rows", 2, settings.factionsRows);
    readRows(*document, "journal_lines", 5, settings.journalLines);
    readBool(*document, "show_guild_tags", settings.showGuildTags);
    return settings;
}

std::expected<void, std::string> HudSettings::save(const std::filesystem::path& path, const HudSettings& settings) {
    if (path.empty()) return {};
    if (path.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) return std::unexpected("Cannot create the HUD settings directory.");
    }

    // An object keeps its keys sorted, which is the file's order.
    json document = json::object();
    document["radar_visible"] = settings.radarVisible;
    document["radar_zoom_level"] = std::clamp(settings.radarZoomLevel, 0, 2);
    document["show_guild_tags"] = settings.showGuildTags;
    if (settings.partyFrameX) document["party_frame_x"] = static_cast<double>(*settings.partyFrameX);
    if (settings.partyFrameY) document["party_frame_y"] = static_cast<double>(*settings.partyFrameY);
    if (settings.inventoryRows) document["inventory_rows"] = *settings.inventoryRows;
    if (settings.abilitiesRows) document["abilities_rows"] = *settings.abilitiesRows;
    if (settings.factionsRows) document["factions_rows"] = *settings.factionsRows;
    if (settings.journalLines) document["journal_lines"] = *settings.journalLines;
    const std::string text = document.dump(2) + "\n";

    // Written beside the file and renamed over it, so a crash while saving never costs the layout.
    if (!core::writeFileDurably(path, text)) return std::unexpected("Cannot save the HUD settings.");
    return {};
}

}  // namespace talmire::game
