#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/sprites/Vec2.h"

namespace talmire::game {

class World;

// What the radar looks at: the world point at its middle, its diameter in pixels, the zoom
// level and the ground's tile size in world units (0 or less means 64).
struct RadarView {
    double centreX = 0;
    double centreY = 0;
    double size = 0;
    int zoomLevel = 0;
    double tileSize = 0;
};

// One coloured dot in radar pixels, (0, 0) at the radar's top-left corner.
// Types: 0 the own character, 1 another player, 2 an NPC with a quest to give or turn in,
// 3 a monster, 4 any other character, 5 a zone object, 6 a crafting station or farm plot,
// 7 a forage or mining node.
struct RadarDot {
    int type = 0;
    float x = 0;
    float y = 0;
    int marked = 0;  // non-zero for the selected target

    friend bool operator==(const RadarDot&, const RadarDot&) = default;
};

// The part of one pixel row that lies inside the circle, in pixels from its left edge.
struct RadarSpan {
    double left = 0;
    double right = 0;
};

// Zoom levels are 0..2; level 0 shows the most.
int clampRadarZoom(int level);
int stepRadarZoom(int level, int delta);
// Radar pixels per ground tile: 2, 4 or 8.
int radarZoomFactor(int level);
double radarTileSize(double tileSize);
Vec2 radarPoint(const RadarView& view, Vec2 world);
// Inside or on the radar's circle.
bool onRadar(const RadarView& view, Vec2 point);
// The own character's anchor; none without an own character.
std::optional<Vec2> ownRadarCentre(const World& world);
// None for a row outside 0 .. diameter - 1.
std::optional<RadarSpan> radarChord(double diameter, int row);

// The dots on the radar in drawing order: zone objects, stations, gathering nodes, the other
// characters (the dead left out), and the own character last.
struct RadarModel {
    static std::vector<RadarDot> rebuild(const World& world, const RadarView& view,
                                         const std::optional<std::string>& markedId);
};

}  // namespace talmire::game
