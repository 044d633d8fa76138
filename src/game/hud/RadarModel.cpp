/*
 * Maps world positions to radar pixels and gathers the dots to draw. rebuild sends each candidate
 * through radarPoint, which scales its offset from the view centre by zoom factor over tile size
 * and moves it to the radar's middle. It keeps the point only if onRadar accepts it.
 */
#include "game/hud/RadarModel.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/world/World.h"

namespace talmire::game {

namespace {

// "player" is checked first, so a player with a quest marker keeps type 1.
int characterDotType(const World& world, const Character& character) {
    if (character.type == "player") return 1;
    const auto marker = world.quests.quest_markers.find(character.id);
    if (marker != world.quests.quest_markers.end() &&
        (marker->second == QuestMarker::TurnIn || marker->second == QuestMarker::Available))
        return 2;
    if (character.type == "npc_monster") return 3;
    return 4;
}

}  // namespace

int clampRadarZoom(int level) { return std::clamp(level, 0, 2); }

// Example: level 1 with delta 5 gives 1 + 2 = 3, which is clamped to 2.
int stepRadarZoom(int level, int delta) {
    // Both come from a settings file or an event; keep the sum in range before adding.
    return clampRadarZoom(clampRadarZoom(level) + std::clamp(delta, -2, 2));
}

int radarZoomFactor(int level) {
    static constexpr std::array<int, 3> kFactors{2, 4, 8};
    return kFactors[static_cast<std::size_t>(clampRadarZoom(level))];
}

double radarTileSize(double tileSize) { return tileSize > 0 ? tileSize : 64; }

Vec2 radarPoint(const RadarView& view, Vec2 world) {
    // k is radar pixels per world unit. Example: zoom 1 (factor 4) and tile 64 give k = 0.0625, so
    // a point 128 units right of centre on a 100-pixel radar lands at x = 8 + 50 = 58.
    const double k = radarZoomFactor(view.zoomLevel) / radarTileSize(view.tileSize);
    return {(world.x - view.centreX) * k + view.size / 2, (world.y - view.centreY) * k + view.size / 2};
}

bool onRadar(const RadarView& view, Vec2 point) {
    const double r = view.size / 2;
    const double dx = point.x - r, dy = point.y - r;
    // Comparing squared distances from the centre (r, r) avoids a square root, and a point on the
    // edge itself passes.
    return r * r >= dx * dx + dy * dy;
}

std::optional<Vec2> ownRadarCentre(const World& world) { return world.ownCharacterAnchor(); }

std::optional<RadarSpan> radarChord(double diameter, int row) {
    if (row < 0 || !(diameter > row)) return std::nullopt;
    if (row >= static_cast<int>(std::min(diameter, 1e9))) return std::nullopt;
    const double r = diameter / 2;
    // Measured at the row's middle. Example: diameter 10 and row 0 give r = 5, dy = -4.5, c ≈
    // 2.18, so the span runs from 2.82 to 7.18.
    const double dy = row + 0.5 - r;
    const double c = std::sqrt(std::max(r * r - dy * dy, 0.0));
    return RadarSpan{r - c, r + c};
}

std::vector<RadarDot> RadarModel::rebuild(const World& world, const RadarView& view,
                                          const std::optional<std::string>& markedId) {
    std::vector<RadarDot> dots;
    const Character* me = world.myCharacter();
    if (me == nullptr) return dots;
    auto addDot = [&](int type, Vec2 at, bool marked) {
        const Vec2 p = radarPoint(view, at);
        if (!onRadar(view, p)) return;
        dots.push_back({type, static_cast<float>(p.x), static_cast<float>(p.y), marked ? 1 : 0});
    };
    for (const ZoneObject& object : world.zoneObjects) addDot(5, {object.x, object.y}, false);
    for (const auto& [id, station] : world.stations.stations()) addDot(6, {station.x, station.y}, false);
    for (const ZoneItem& item : world.zoneItems) {
        if (!item.forage_node_id.empty() || !item.mining_node_id.empty()) addDot(7, {item.x, item.y}, false);
    }
    for (const auto& [id, character] : world.characters) {
        // The own character is skipped here by address and added last as type 0, so it is drawn on
        // top.
        if (&character == me) continue;
        if (!character.isAlive()) continue;
        addDot(characterDotType(world, character), world.characterAnchor(character), markedId && *markedId == id);
    }
    addDot(0, world.characterAnchor(*me), markedId && *markedId == me->id);
    return dots;
}

}  // namespace talmire::game
