/*
 * Keeps and draws the radar: a round disc in the zone's background colour, the clipped part of the
 * ground backdrop, coloured dots, the ring and two zoom studs. refresh must run before draw each
 * update. It rebuilds the backdrop texture only when the zone art's generation, tilemap load count
 * or tilemap and ground presence changed. It then works out the disc colour, the stud states, the
 * dots and the part of the backdrop inside the disc's view, and draw only reads what refresh left.
 */
#include "app/hud/RadarHud.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "app/hud/RadarBackdrop.h"
#include "app/hud/RadarStud.h"
#include "app/session/ZoneArt.h"
#include "game/world/World.h"
#include "render/HexColor.h"
#include "render/Renderer.h"
#include "ui/Painter.h"

namespace talmire::app {

namespace {

// The disc's offset inside the widget and its diameter in pixels; draw walks rows 0 to 147.
constexpr float kDiscX = 14, kDiscY = 22, kDiscSize = 148;

// Type 4 and any unlisted type share the default colour.
std::uint32_t dotColour(int type) {
    switch (type) {
        case 0: return 0xffffffffu;
        case 1: return 0xffffa050u;
        case 2: return 0xff3cd2ffu;
        case 3: return 0xff323ce6u;
        case 5: return 0xff969696u;
        case 6: return 0xff3c6eaau;
        case 7: return 0xff5ac85au;
        default: return 0xffff96c8u;
    }
}

// Half away from zero, as the stud positions are given.
float roundAway(double v) { return static_cast<float>(std::round(v)); }

}  // namespace

// The side columns start one row down and are two rows shorter so corners are not filled twice: an
// 8x8 rect gives two 8x1 rows and two 1x6 columns.
void outlineRect(ui::Painter& painter, const ui::Rect& r, std::uint32_t colour) {
    painter.fillRect({r.x, r.y, r.w, 1}, colour);
    painter.fillRect({r.x, r.y + r.h - 1, r.w, 1}, colour);
    painter.fillRect({r.x, r.y + 1, 1, r.h - 2}, colour);
    painter.fillRect({r.x + r.w - 1, r.y + 1, 1, r.h - 2}, colour);
}

RadarHud::RadarHud() {
    anchor = 2;
    offset = kPlace;
    // The studs sit on a circle of radius 81 around (88, 96), 25 degrees either side of straight
    // down: dx = round(34.23) = 34 and y = round(169.41) - 8 = 161.
    const double angle = 25.0 * std::numbers::pi / 180.0;
    const float dx = roundAway(81 * std::sin(angle));
    const float y = roundAway(96 + 81 * std::cos(angle)) - 8;
    zoomOut = add<RadarStud>();
    // Zoom out goes on the left at x = 88 - 34 - 8 = 46; the 8 centres the 16-pixel stud on its
    // point.
    zoomOut->offset = {88 - dx - 8, y, 16, 16};
    // Clicks go through onZoom only if a handler has been set.
    zoomOut->setOnClick([this] {
        if (onZoom) onZoom(-1);
    });
    zoomIn = add<RadarStud>();
    zoomIn->offset = {88 + dx - 8, y, 16, 16};
    zoomIn->setOnClick([this] {
        if (onZoom) onZoom(+1);
    });
}

// The renderer is only set by refresh, so a radar never refreshed has no texture and destroys
// nothing.
RadarHud::~RadarHud() { clearBackdrop(); }

void RadarHud::setOnZoom(std::function<void(int delta)> handler) { onZoom = std::move(handler); }

void RadarHud::setArt(const RadarArt& art) {
    ring = art.ring;
    plusArt = art.plus;
    minusArt = art.minus;
    // The pictures are kept both on this widget and on the studs that draw them.
    zoomIn->image = art.plus;
    zoomOut->image = art.minus;
}

void RadarHud::clearBackdrop() {
    // backdrop only becomes nonzero inside refresh, after the renderer has been set.
    if (backdrop != 0 && renderer != nullptr) renderer->destroyTexture(backdrop);
    backdrop = 0;
    backdropPicture = {};
}

void RadarHud::refresh(const game::World& world, const std::optional<std::string>& markedId, int zoomLevel,
                       ZoneArt& art, render::Renderer& newRenderer) {
    // Kept so clearBackdrop and the destructor free the texture through the same renderer.
    renderer = &newRenderer;
    const assets::GroundTilemap* tilemap = art.tilemap();
    const assets::Image* ground = tilemap != nullptr ? art.groundImage() : nullptr;
    // The first call always rebuilds because backdropChecked starts false. The key is recorded
    // before building, so an empty image or a failed upload is not retried until the art changes.
    if (!backdropChecked || backdropGeneration != art.generation() || backdropLoads != art.tilemapLoadCount() ||
        backdropHadTilemap != (tilemap != nullptr) || backdropHadGround != (ground != nullptr)) {
        backdropChecked = true;
        backdropGeneration = art.generation();
        backdropLoads = art.tilemapLoadCount();
        backdropHadTilemap = tilemap != nullptr;
        backdropHadGround = ground != nullptr;
        clearBackdrop();
        if (tilemap != nullptr && ground != nullptr) {
            assets::Image image = buildRadarBackdrop(*tilemap, *ground);
            // An empty image from a tilemap without cells gets no texture, and an upload returning
            // 0 leaves the backdrop cleared.
            if (!image.pixels.empty()) {
                if (const int texture = uploadImage(*renderer, image); texture != 0) {
                    backdrop = texture;
                    backdropPicture = std::move(image);
                }
            }
        }
    }

    const game::Zone* zone = world.currentZone();
    const std::optional<std::uint32_t> colour = zone != nullptr ? render::parseHexColor(zone->background_color) : std::nullopt;
    // Alpha is forced opaque whatever was parsed; no zone or an unparsable colour gives opaque
    // black.
    disc = colour.value_or(0xff000000u) | 0xff000000u;

    const int level = game::clampRadarZoom(zoomLevel);
    // Zoom levels are clamped to 0 through 2, and each stud is disabled at its end of that range.
    zoomOut->disabled = level == 0;
    zoomIn->disabled = level == 2;

    // Cleared before the early return so that without a centre the disc shows no dots and no
    // backdrop.
    radarDots.clear();
    backdropVisible = false;
    const std::optional<game::Vec2> centre = game::ownRadarCentre(world);
    if (!centre) return;
    const game::RadarView view{centre->x, centre->y, kDiscSize, level,
                               game::radarTileSize(tilemap != nullptr ? tilemap->tileSize : 0)};
    radarDots = game::RadarModel::rebuild(world, view, markedId);

    if (backdrop == 0 || tilemap == nullptr) return;
    const double z = game::radarZoomFactor(level);
    // half is the view's reach from its centre in map units: 74 pixels times tileSize / z, e.g. 74
    // * 32 / 2 = 1184; the view square is then clipped to the tilemap's extent.
    const double half = (kDiscSize / 2) * view.tileSize / z;
    const double ox = tilemap->originX, oy = tilemap->originY, t = tilemap->tileSize;
    const double fullW = tilemap->width * t, fullH = tilemap->height * t;
    const double x0 = std::max(ox, centre->x - half), x1 = std::min(ox + fullW, centre->x + half);
    const double y0 = std::max(oy, centre->y - half), y1 = std::min(oy + fullH, centre->y + half);
    // The view misses the map entirely, so the backdrop stays hidden.
    if (!(x0 < x1 && y0 < y1)) return;
    // The clipped map rectangle's corners, mapped into disc pixels, give where the backdrop is
    // drawn.
    const game::Vec2 p0 = game::radarPoint(view, {x0, y0}), p1 = game::radarPoint(view, {x1, y1});
    backdropArea = {static_cast<float>(p0.x), static_cast<float>(p0.y), static_cast<float>(p1.x - p0.x),
                    static_cast<float>(p1.y - p0.y)};
    // The texture has one pixel per cell, so texture coordinates are the clipped edges as
    // fractions of the full map: x0 a quarter of the map width from the origin gives u0 = 0.25.
    backdropU0 = static_cast<float>((x0 - ox) / fullW);
    backdropV0 = static_cast<float>((y0 - oy) / fullH);
    backdropU1 = static_cast<float>((x1 - ox) / fullW);
    backdropV1 = static_cast<float>((y1 - oy) / fullH);
    backdropVisible = true;
}

bool RadarHud::onWheel(float dy) {
    // Wheel up zooms in, and any nonzero amount is one step. The wheel is always consumed, even
    // with no handler.
    if (dy != 0 && onZoom) onZoom(dy > 0 ? +1 : -1);
    return true;
}

void RadarHud::draw(ui::Painter& painter, const ui::Theme&) const {
    const float X = rect.x + kDiscX, Y = rect.y + kDiscY;
    const bool withBackdrop = backdropVisible && backdrop != 0 && backdropArea.w > 0 && backdropArea.h > 0;
    // Every row's fill, then every row's backdrop: the rows do not overlap, so the disc draws
    // the same in two batches rather than two a row.
    for (int i = 0; i < static_cast<int>(kDiscSize); ++i) {
        // radarChord gives each row's span inside the circle; rows with no span are skipped.
        if (const auto span = game::radarChord(kDiscSize, i)) {
            const float left = static_cast<float>(span->left), right = static_cast<float>(span->right);
            painter.fillRect({X + left, Y + static_cast<float>(i), right - left, 1}, disc);
        }
    }
    for (int i = 0; i < static_cast<int>(kDiscSize) && withBackdrop; ++i) {
        const auto span = game::radarChord(kDiscSize, i);
        if (!span) continue;
        const float left = static_cast<float>(span->left), right = static_cast<float>(span->right);
        const float row = static_cast<float>(i);
        const ui::Rect& b = backdropArea;
        // Each row's span is intersected with the backdrop area, so the image is cut to the disc's
        // round edge one row at a time.
        const float cx0 = std::max(left, b.x), cx1 = std::min(right, b.x + b.w);
        const float cy0 = std::max(row, b.y), cy1 = std::min(row + 1, b.y + b.h);
        if (!(cx0 < cx1 && cy0 < cy1)) continue;
        // u and v interpolate linearly from the backdrop area's edges to its texture coordinates,
        // so each cut piece samples the matching part of the texture.
        const auto u = [&](float x) { return backdropU0 + (x - b.x) / b.w * (backdropU1 - backdropU0); };
        const auto v = [&](float y) { return backdropV0 + (y - b.y) / b.h * (backdropV1 - backdropV0); };
        painter.drawImage(backdrop, {X + cx0, Y + cy0, cx1 - cx0, cy1 - cy0}, u(cx0), v(cy0), u(cx1), v(cy1),
                          0xffffffffu);
    }
    for (const game::RadarDot& dot : radarDots) {
        const std::uint32_t colour = dotColour(dot.type);
        // A 4x4 square centred on the dot; types 0 and 2 add an 8x8 outline, and a marked dot gets
        // a white 10x10 outline outside that.
        painter.fillRect({X + dot.x - 2, Y + dot.y - 2, 4, 4}, colour);
        if (dot.type == 0 || dot.type == 2) outlineRect(painter, {X + dot.x - 4, Y + dot.y - 4, 8, 8}, colour);
        if (dot.marked != 0) outlineRect(painter, {X + dot.x - 5, Y + dot.y - 5, 10, 10}, 0xffffffffu);
    }
    // The ring is stretched over the whole widget and drawn last, over the dots.
    if (ring.texture != 0) painter.drawImage(ring.texture, rect, 0, 0, 1, 1, 0xffffffffu);
}

}  // namespace talmire::app
