#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "game/social/QuestMarker.h"
#include "render/DrawList.h"
#include "render/DrawStats.h"
#include "render/TextureRegion.h"
#include "ui/OverlayItems.h"
#include "ui/Painter.h"
#include "ui/TextWidthCache.h"

namespace talmire::render {
class Renderer;
}

namespace talmire::ui {

class Font;

// Draws name plates, bars, status-effect icons with countdown rings, quest markers, check
// marks and floating texts over the world, into one draw list layer named "overlay". The
// world scene renders it twice a frame: the bars and icons under the night darkness, the
// names and texts over it, so that names stay readable at night. Main thread only.
class WorldOverlay {
public:
    // Modes of build and render.
    static constexpr int kEverything = 0;
    static constexpr int kBarsAndIcons = 1;    // bars, effects, markers, checks
    static constexpr int kNamesAndTexts = 2;  // names, subtitles, floating texts

    // The font of every overlay text, attached to the renderer it draws with; not owned.
    Font* font;
    // The icon of a status effect, or null to draw a coloured disc instead.
    std::function<const render::TextureRegion*(std::string_view key)> iconFor;
    // The icon of a quest marker, or null to draw its glyph instead.
    std::function<const render::TextureRegion*(game::QuestMarker)> markerIcon;
    // Rebuilt on every render; its storage is kept between frames.
    render::DrawList list;

    explicit WorldOverlay(Font& font);
    WorldOverlay(const WorldOverlay&) = delete;
    WorldOverlay& operator=(const WorldOverlay&) = delete;

    // Builds, uploads the glyphs the build added and submits the list.
    render::DrawStats render(render::Renderer& renderer, const OverlayItems& items, int viewW, int viewH, int mode);
    // Fills and builds the list; any mode other than 1 and 2 draws everything.
    void build(const OverlayItems& items, int viewW, int viewH, int mode);
    // The width of a text in the overlay font, for the builder of the items; widths are kept
    // until the text or the font changes. Valid while the overlay lives.
    std::function<float(std::string_view)> measure();
    // As measure, for a builder that numbers the texts it asks every frame (TextWidthCache::widthAt);
    // a place from TextWidthCache::kMaxPlaces on stands for none.
    std::function<float(std::string_view, std::size_t)> measureAt();

private:
    void drawBars(const OverlayItems::Plate& plate);
    void drawEffect(const OverlayItems::EffectIcon& effect);
    void drawMarker(const OverlayItems::MarkerItem& marker, float half);
    void drawNames(const OverlayItems::Plate& plate, float half);
    void drawFloatingText(const OverlayItems::FloatingText& text, float half);
    // Outlined in black, centred on x, with the line's top at top.
    void drawCentredText(std::string_view text, float x, float width, float top, std::uint32_t rgba,
                         std::uint32_t outline);
    // A countdown ring's arc of `sweep` clockwise from the top (a whole turn from anywhere):
    // whole quarters as quads of ring art, the rest as drawArc's segments.
    void drawRing(float cx, float cy, float sweep, int art, float thickness, std::uint32_t rgba);
    // Draws the three ring thicknesses into the font's atlas once it is attached.
    void makeRingArt();

    Painter painter;
    TextWidthCache widths;
    // White rings of the countdown's radius, thicknesses 4, 3.5 and 1.5, in the font's atlas;
    // texture 0 where there is none (the rings then draw as segments).
    std::array<render::TextureRegion, 3> ringArt{};
    bool ringArtMade = false;
};

}  // namespace talmire::ui
