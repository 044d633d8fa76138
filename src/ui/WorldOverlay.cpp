/*
 * Fills a draw list every frame with the overlay's bars, effect icons, markers and texts, then
 * submits it to the renderer. render calls build, which makes the ring art once the font's atlas
 * has a texture, clears the list, draws the groups the mode asks for and builds the list at the
 * view size. Bars, icons and texts go through the painter, which writes into the same list.
 * Countdown rings add quads of ring art to the list directly and finish partial quarters with
 * drawArc segments. Text widths come from the TextWidthCache behind measure and measureAt.
 */
#include "ui/WorldOverlay.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "render/Renderer.h"
#include "ui/DrawArc.h"
#include "ui/Font.h"
#include "ui/OverlayIcons.h"

namespace talmire::ui {
namespace {

constexpr std::uint32_t kWhite = 0xffffffff;
constexpr std::uint32_t kBlack = 0xff000000;
constexpr std::uint32_t kTargetFrame = 0xff4696c2;
constexpr std::uint32_t kHealthBack = 0xff00004b;
constexpr std::uint32_t kHealthFill = 0xff0000c8;
constexpr std::uint32_t kSecondBack = 0xcc282828;
constexpr std::uint32_t kSecondFill = 0xffb4b4b4;
constexpr std::uint32_t kCheckColour = 0xff44dd44;
constexpr std::string_view kCheckGlyph = "\u221a";

constexpr float kIconSize = 32;
constexpr float kRingRadius = 18;
constexpr std::uint32_t kRingTrack = 0x99000000;
constexpr std::uint32_t kRingShadow = 0xe6000000;
constexpr std::uint32_t kRingLight = 0xf2ffffff;
constexpr float kTurn = 2 * std::numbers::pi_v<float>;

constexpr float kRingThickness[3] = {4, 3.5f, 1.5f};
constexpr float kQuarter = kTurn / 4;
// Sweeps within this of a whole number of quarters count as that number.
constexpr float kSweepSlack = 1e-4f;

// Replaces the top byte, which the colours here use as alpha, with alpha; callers pass values up
// to 255.
std::uint32_t withAlpha(std::uint32_t rgba, std::uint32_t alpha) { return (rgba & 0x00ffffffu) | (alpha << 24); }

// A region that can be drawn: a texture with a size to normalise by.
bool usable(const render::TextureRegion* region) {
    // Texture sizes of at least 1 keep the uv divisions in drawEffect and drawMarker from dividing
    // by zero.
    return region != nullptr && region->texture != 0 && region->textureW >= 1 && region->textureH >= 1;
}

Rect iconBox(float x, float y) { return Rect{x - kIconSize / 2, y - kIconSize / 2, kIconSize, kIconSize}; }

}  // namespace

// list is declared before painter, so it is constructed before the painter that takes it.
WorldOverlay::WorldOverlay(Font& f) : font(&f), painter(list) { painter.fillThrough(font); }

std::function<float(std::string_view)> WorldOverlay::measure() {
    // The function captures this, so it must not be called after the overlay is gone; widths stay
    // cached in widths across frames.
    return [this](std::string_view text) { return widths.width(*font, text); };
}

std::function<float(std::string_view, std::size_t)> WorldOverlay::measureAt() {
    return [this](std::string_view text, std::size_t place) { return widths.widthAt(*font, place, text); };
}

render::DrawStats WorldOverlay::render(render::Renderer& renderer, const OverlayItems& items, int viewW, int viewH,
                                       int mode) {
    build(items, viewW, viewH, mode);
    return renderer.submit(list);
}

void WorldOverlay::makeRingArt() {
    // Until the font has a texture there is no atlas to add to, so each build retries. After the
    // first attempt, a ring that addImage refused keeps texture 0, and drawRing then uses drawArc
    // for it.
    if (ringArtMade || font->texture() == 0) return;
    ringArtMade = true;
    // Even sides, so that the ring's centre is a pixel corner and the quarters are whole pixels.
    const int side = 2 * static_cast<int>(std::ceil(kRingRadius + kRingThickness[0] / 2)) + 2;
    const float centre = static_cast<float>(side) / 2;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * 4);
    for (int k = 0; k < 3; ++k) {
        // A pixel is covered when its centre lies in the band, as the segments are rasterised.
        const float inner = kRingRadius - kRingThickness[k] / 2, outer = kRingRadius + kRingThickness[k] / 2;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                // Distance from the pixel's centre, not its corner, to the ring centre.
                const float d = std::hypot(static_cast<float>(x) + 0.5f - centre, static_cast<float>(y) + 0.5f - centre);
                std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * side + x) * 4;
                // White, so that the quad colour alone sets the ring's tint.
                p[0] = p[1] = p[2] = 255;
                p[3] = d >= inner && d < outer ? 255 : 0;
            }
        }
        // Each thickness gets its own region; one that is refused leaves that ring's texture at 0.
        if (const auto region = font->addImage(side, side, pixels.data())) ringArt[k] = *region;
    }
}

void WorldOverlay::drawRing(float cx, float cy, float sweep, int art, float thickness, std::uint32_t rgba) {
    const render::TextureRegion& ring = ringArt[art];
    const auto texel = font->solidTexel();
    // drawArc gets the font's solid texel when one exists, else an empty SolidTexel.
    const SolidTexel solid = texel ? SolidTexel{font->texture(), texel->first, texel->second} : SolidTexel{};
    if (ring.texture == 0) {
        // Without art, a full turn starts at angle 0 and a partial sweep starts at -kQuarter, the
        // top.
        drawArc(list, cx, cy, kRingRadius, sweep >= kTurn ? 0 : -kQuarter, sweep, thickness, rgba, solid);
        return;
    }
    // For the 42-pixel art, half is 21, and each quarter is a 21 by 21 sub-rectangle offset by
    // (sx, sy) from the ring's top-left, which is placed at the centre minus half.
    const float half = static_cast<float>(ring.w) / 2;
    const auto quad = [&](float sx, float sy, float w, float h) {
        render::Quad q = ring.quad(sx, sy, w, h, cx - half + sx, cy - half + sy);
        q.colour = rgba;
        list.add(q);
    };
    if (sweep >= kTurn - kSweepSlack) {
        quad(0, 0, static_cast<float>(ring.w), static_cast<float>(ring.h));
        return;
    }
    // Quarters clockwise from the top: top-right, bottom-right, bottom-left.
    static constexpr float kCorner[3][2] = {{1, 0}, {1, 1}, {0, 1}};
    // Example: progress 0.6 gives a sweep of 2.4 quarters, so two quads are drawn and the
    // remaining 0.4 quarter goes to drawArc from -kQuarter + 2 * kQuarter. The slack lets a sweep
    // a hair under a whole quarter count as one. The cap of 3 holds because a full turn returned
    // above.
    const int quarters = std::min(3, static_cast<int>(sweep / kQuarter + kSweepSlack));
    for (int k = 0; k < quarters; ++k) quad(kCorner[k][0] * half, kCorner[k][1] * half, half, half);
    const float rest = sweep - static_cast<float>(quarters) * kQuarter;
    if (rest > kSweepSlack)
        drawArc(list, cx, cy, kRingRadius, -kQuarter + static_cast<float>(quarters) * kQuarter, rest, thickness, rgba,
                solid);
}

void WorldOverlay::build(const OverlayItems& items, int viewW, int viewH, int mode) {
    makeRingArt();
    list.clear();
    list.beginLayer(0, "overlay");
    painter.opacity = 1;
    // Texts are positioned by a centre y and drawn from top = y - half.
    const float half = static_cast<float>(font->lineHeight()) / 2;
    // Modes 1 and 2 each skip one group. Any other value draws both, bars first, so names lie on
    // top.
    if (mode != kNamesAndTexts) {
        for (const auto& plate : items.plates) drawBars(plate);
        for (const auto& effect : items.effects) drawEffect(effect);
        for (const auto& marker : items.markers) drawMarker(marker, half);
        for (const auto& check : items.checks)
            drawCentredText(kCheckGlyph, check.x, font->measure(kCheckGlyph).w, check.y - half, kCheckColour, kBlack);
    }
    if (mode != kBarsAndIcons) {
        for (const auto& plate : items.plates) drawNames(plate, half);
        for (const auto& text : items.texts) drawFloatingText(text, half);
    }
    list.build(static_cast<float>(viewW), static_cast<float>(viewH));
}

void WorldOverlay::drawBars(const OverlayItems::Plate& plate) {
    if (plate.showHealth) {
        const Rect& back = plate.healthBack;
        // The frame sits one pixel outside the health background on every side.
        if (plate.highlighted) painter.strokeRect({back.x - 1, back.y - 1, back.w + 2, back.h + 2}, kTargetFrame, 1);
        painter.fillRect(back, kHealthBack);
        // w > 0 also skips a negative or NaN fill width.
        if (plate.healthFill.w > 0) painter.fillRect(plate.healthFill, kHealthFill);
    }
    if (plate.showSecond) {
        painter.fillRect(plate.secondBack, kSecondBack);
        if (plate.secondFill.w > 0) painter.fillRect(plate.secondFill, kSecondFill);
    }
}

void WorldOverlay::drawEffect(const OverlayItems::EffectIcon& effect) {
    // An unset iconFor is treated like a null icon.
    const render::TextureRegion* region = iconFor ? iconFor(effect.key) : nullptr;
    if (!usable(region)) {
        const auto known = effectFallbackColor(effect.key);
        const std::uint32_t colour = known.value_or(kOtherEffectColor);
        // A known effect gets a halo of alpha 0x40; kOtherEffectColor gets 0x33. Both lie under a
        // solid inner disc of radius 4.
        painter.fillDisc(effect.x, effect.y, 7, withAlpha(colour, known ? 0x40 : 0x33));
        painter.fillDisc(effect.x, effect.y, 4, colour);
        return;
    }
    const float tw = static_cast<float>(region->textureW);
    const float th = static_cast<float>(region->textureH);
    // The region's pixel rectangle divided by the texture size gives the uv corners.
    painter.drawImage(region->texture, iconBox(effect.x, effect.y), static_cast<float>(region->x) / tw,
                      static_cast<float>(region->y) / th, static_cast<float>(region->x + region->w) / tw,
                      static_cast<float>(region->y + region->h) / th, kWhite);
    if (!effect.showRing) return;
    drawRing(effect.x, effect.y, kTurn, 0, kRingThickness[0], kRingTrack);
    // !(progress > 0) also catches NaN, leaving only the track ring.
    if (!(effect.progress > 0)) return;
    const float sweep = std::min(effect.progress, 1.0f) * kTurn;
    // Shadow, then light, over the same sweep; the thinner light is added later and so draws on
    // top.
    drawRing(effect.x, effect.y, sweep, 1, kRingThickness[1], kRingShadow);
    drawRing(effect.x, effect.y, sweep, 2, kRingThickness[2], kRingLight);
}

void WorldOverlay::drawMarker(const OverlayItems::MarkerItem& marker, float half) {
    const render::TextureRegion* region = markerIcon ? markerIcon(marker.kind) : nullptr;
    if (usable(region)) {
        const float tw = static_cast<float>(region->textureW);
        const float th = static_cast<float>(region->textureH);
        painter.drawImage(region->texture, iconBox(marker.x, marker.y), static_cast<float>(region->x) / tw,
                          static_cast<float>(region->y) / th, static_cast<float>(region->x + region->w) / tw,
                          static_cast<float>(region->y + region->h) / th, kWhite);
        return;
    }
    const MarkerGlyph glyph = questMarkerGlyph(marker.kind);
    // Without a usable icon, the marker's glyph is drawn, centred like a text line.
    drawCentredText(glyph.text, marker.x, font->measure(glyph.text).w, marker.y - half, glyph.rgba, kBlack);
}

void WorldOverlay::drawNames(const OverlayItems::Plate& plate, float half) {
    drawCentredText(plate.name, plate.x, plate.nameWidth, plate.nameY - half, plate.nameColor, kBlack);
    if (!plate.subtitle.empty())
        drawCentredText(plate.subtitle, plate.x, plate.subtitleWidth, plate.subtitleY - half, plate.nameColor, kBlack);
}

void WorldOverlay::drawFloatingText(const OverlayItems::FloatingText& text, float half) {
    // NaN counts as fully faded.
    const float alpha = text.alpha > 0 ? std::min(text.alpha, 1.0f) : 0.0f;
    const auto outlineAlpha = static_cast<std::uint32_t>(std::lround(255 * alpha));
    // Example: alpha 0.5 with a colour whose top byte is 255 gives lround(127.5) = 128 for both
    // text and outline.
    const auto textAlpha = static_cast<std::uint32_t>(std::lround(static_cast<float>(text.color >> 24) * alpha));
    drawCentredText(text.text, text.x, text.width, text.y - half, withAlpha(text.color, textAlpha),
                    withAlpha(kBlack, outlineAlpha));
}

void WorldOverlay::drawCentredText(std::string_view text, float x, float width, float top, std::uint32_t rgba,
                                   std::uint32_t outline) {
    // The width is passed in rather than measured, so callers can use widths already cached.
    painter.drawTextOutlined(*font, x - width / 2, top, text, rgba, outline);
}

}  // namespace talmire::ui
