/*
 * Checks how WorldOverlay turns OverlayItems into quads on a single layer named "overlay". Mode
 * bits pick bars and icons or names and texts, and the item kinds keep a fixed order. Effect icons
 * get countdown rings built from drawArc segments, and missing icons fall back to discs or glyphs.
 * Most expected quads are made separately, through FontFixture's Painter helpers or drawArc, and
 * compared field by field. Some tests render into the test window and read the pixels back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "UiTestDrawing.h"
#include "game/social/QuestMarker.h"
#include "render/DrawList.h"
#include "render/TextureRegion.h"
#include "ui/DrawArc.h"
#include "ui/OverlayIcons.h"
#include "ui/OverlayItems.h"
#include "ui/WorldOverlay.h"

using namespace talmire::ui;
using namespace talmire::ui::testing;
using talmire::game::QuestMarker;
using talmire::render::DrawList;
using talmire::render::Quad;
using talmire::render::TextureRegion;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Compares every field exactly, uvs, rotation, pivot and blend included, which is stricter than
// sameQuadsAt's rect, colour and texture check.
bool sameQuad(const Quad& a, const Quad& b) {
    return a.texture == b.texture && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.u0 == b.u0 &&
           a.v0 == b.v0 && a.u1 == b.u1 && a.v1 == b.v1 && a.colour == b.colour && a.rotation == b.rotation &&
           a.pivotX == b.pivotX && a.pivotY == b.pivotY && a.blend == b.blend;
}

// Sizes must match as well, so one extra or missing quad fails the comparison.
bool sameQuads(const std::vector<Quad>& a, const std::vector<Quad>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!sameQuad(a[i], b[i])) return false;
    return true;
}

// Appends in the order given; callers pass the parts in the draw order they expect.
std::vector<Quad> concat(std::initializer_list<const std::vector<Quad>*> parts) {
    std::vector<Quad> all;
    for (const auto* part : parts) all.insert(all.end(), part->begin(), part->end());
    return all;
}

std::vector<Quad> arcQuads(float cx, float cy, float r, float start, float sweep, float t, std::uint32_t rgba) {
    DrawList list;
    drawArc(list, cx, cy, r, start, sweep, t, rgba);
    return list.quads();
}

// An overlay over the shipped UI font, with a loaded icon for "slow_ice" and for the
// turn-in marker.
struct OverlayFixture : FontFixture {
    std::unique_ptr<WorldOverlay> overlay;
    // Texture 5, at (64, 0), 32 by 32, in a 256 by 256 texture, so the icon's uvs work out to
    // 64/256 = 0.25 to 96/256 = 0.375 across and 0 to 32/256 = 0.125 down. The turn-in region is
    // 16 by 16 at (0, 32) in 64 by 64, giving v0 0.5, u1 0.25 and v1 0.75.
    TextureRegion iceIcon{5, 64, 0, 32, 32, 256, 256};
    TextureRegion turnInIcon{6, 0, 32, 16, 16, 64, 64};

    void SetUp() override {
        FontFixture::SetUp();
        overlay = std::make_unique<WorldOverlay>(*font);
        // Any key but "slow_ice" and any marker but TurnIn get null, which drives the disc and
        // glyph fallbacks.
        overlay->iconFor = [this](std::string_view key) -> const TextureRegion* {
            return key == "slow_ice" ? &iceIcon : nullptr;
        };
        overlay->markerIcon = [this](QuestMarker m) -> const TextureRegion* {
            return m == QuestMarker::TurnIn ? &turnInIcon : nullptr;
        };
    }

    // Overlay text is centred on its line, so the expected text y is the item's y minus half the
    // line height.
    float half() const { return lineHeight() / 2; }

    // Each call rebuilds for a 1280 by 720 screen and checks the single layer again. It returns a
    // copy, so a later build leaves earlier results alone.
    std::vector<Quad> built(const OverlayItems& items, int mode = WorldOverlay::kEverything) {
        overlay->build(items, 1280, 720, mode);
        EXPECT_EQ(overlay->list.layers().size(), 1u);
        EXPECT_EQ(overlay->list.layers().front().name, "overlay");
        return overlay->list.quads();
    }

    OverlayItems::Plate plate(std::string_view name, float x, float nameY) {
        OverlayItems::Plate p;
        p.name = name;
        p.nameColor = 0xff7cd97c;
        p.x = x;
        p.nameY = nameY;
        p.nameWidth = width(name);
        return p;
    }
};

// Each kind is built alone, and building them all together must give the same quads concatenated
// in a fixed order. That order is bars, effects, markers, checks, then names, then texts.
// kBarsAndIcons keeps the first four kinds, kNamesAndTexts the last two, and mode 7 matches
// kEverything.
TEST_F(OverlayFixture, ModesSplitTheItemsAroundTheDarknessInAFixedOrder) {
    OverlayItems bars, effects, markers, checks, names, texts;
    auto p = plate("Wolf", 300, 200);
    p.showHealth = true;
    p.healthBack = {276, 210, 48, 3};
    p.healthFill = {276, 210, 24, 3};
    p.subtitle = "<Pack>";
    p.subtitleWidth = width(p.subtitle);
    p.subtitleY = 182;
    // The same plate feeds both sets; built with kBarsAndIcons it gives only its bars, and with
    // kNamesAndTexts only its name and subtitle.
    bars.plates.push_back(p);
    names.plates.push_back(p);
    effects.effects.push_back({"slow_ice", 300, 160, 0.5f, true});
    markers.markers.push_back({QuestMarker::Available, 300, 120});
    checks.checks.push_back({500, 300});
    texts.texts.push_back({"-12", 0xff4444ff, 320, 150, width("-12"), 1});

    const auto barQuads = built(bars, WorldOverlay::kBarsAndIcons);
    const auto effectQuads = built(effects);
    const auto markerQuads = built(markers);
    const auto checkQuads = built(checks);
    const auto nameQuads = built(names, WorldOverlay::kNamesAndTexts);
    const auto textQuads = built(texts);
    for (const auto* part : {&barQuads, &effectQuads, &markerQuads, &checkQuads, &nameQuads, &textQuads})
        EXPECT_FALSE(part->empty());

    // Copying bars brings the plates along, so the names come from them too.
    OverlayItems all = bars;
    all.effects = effects.effects;
    all.markers = markers.markers;
    all.checks = checks.checks;
    all.texts = texts.texts;
    EXPECT_TRUE(sameQuads(built(all, WorldOverlay::kEverything),
                          concat({&barQuads, &effectQuads, &markerQuads, &checkQuads, &nameQuads, &textQuads})));
    EXPECT_TRUE(sameQuads(built(all, WorldOverlay::kBarsAndIcons),
                          concat({&barQuads, &effectQuads, &markerQuads, &checkQuads})));
    EXPECT_TRUE(sameQuads(built(all, WorldOverlay::kNamesAndTexts), concat({&nameQuads, &textQuads})));
    EXPECT_TRUE(sameQuads(built(all, 7), built(all, WorldOverlay::kEverything)));

    // The names: outlined in black, centred on x and on their line.
    EXPECT_EQ(findQuads(nameQuads, outlinedQuads(300 - width("Wolf") / 2, 200 - half(), "Wolf", 0xff7cd97c,
                                                 0xff000000)),
              0);
    // The name comes first, at index 0, and the subtitle comes somewhere after it.
    EXPECT_GT(findQuads(nameQuads, outlinedQuads(300 - width("<Pack>") / 2, 182 - half(), "<Pack>", 0xff7cd97c,
                                                 0xff000000)),
              0);
}

TEST_F(OverlayFixture, BarsFrameTheTargetAndSkipEmptyFills) {
    OverlayItems items;
    auto target = plate("Boar", 100, 100);
    target.showHealth = true;
    target.highlighted = true;
    target.healthBack = {50, 93, 100, 15};
    target.healthFill = {50, 93, 0, 15};
    items.plates.push_back(target);
    auto caster = plate("Mage", 400, 100);
    caster.showSecond = true;
    caster.secondBack = {352, 85, 96, 4};
    caster.secondFill = {352, 85, 48, 4};
    items.plates.push_back(caster);

    const auto quads = built(items, WorldOverlay::kBarsAndIcons);
    // Seven quads: four frame edges in 0xff4696c2 one pixel outside the target's back, then its
    // back, then the caster's back and fill. The target's fill is 0 wide, so it is skipped. The
    // top edge is the back grown by 1 on each side: (49, 92, 102, 1). The right edge sits at 50 +
    // 100 = 150.
    ASSERT_EQ(quads.size(), 7u);
    EXPECT_EQ(rectOf(quads[0]), (Rect{49, 92, 102, 1}));
    EXPECT_EQ(rectOf(quads[3]), (Rect{150, 93, 1, 15}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(quads[i].colour, 0xff4696c2u);
    EXPECT_EQ(rectOf(quads[4]), target.healthBack);
    EXPECT_EQ(quads[4].colour, 0xff00004bu);
    EXPECT_EQ(rectOf(quads[5]), caster.secondBack);
    EXPECT_EQ(quads[5].colour, 0xcc282828u);
    EXPECT_EQ(rectOf(quads[6]), caster.secondFill);
    EXPECT_EQ(quads[6].colour, 0xffb4b4b4u);

    items.plates[0].healthFill.w = 60;
    items.plates[0].highlighted = false;
    // Not highlighted, so no frame, and the fill is now 60 wide: target back and fill plus the
    // caster's two, four quads.
    const auto plain = built(items, WorldOverlay::kBarsAndIcons);
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_EQ(plain[1].colour, 0xff0000c8u);
    EXPECT_EQ(rectOf(plain[1]), (Rect{50, 93, 60, 15}));

    // Names come whatever the bars: the caster has no health bar but its name shows.
    EXPECT_GE(findQuads(built(items, WorldOverlay::kNamesAndTexts),
                        outlinedQuads(400 - width("Mage") / 2, 100 - half(), "Mage", 0xff7cd97c, 0xff000000)),
              0);
}

TEST_F(OverlayFixture, EffectIconsWithCountdownRings) {
    OverlayItems items;
    items.effects.push_back({"slow_ice", 200, 150, 0.25f, true});
    const auto quads = built(items);
    // The icon, the track as one quad of ring art, then a quarter of each progress ring.
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(quads[0].texture, 5);
    EXPECT_EQ(rectOf(quads[0]), (Rect{184, 134, 32, 32}));
    EXPECT_FLOAT_EQ(quads[0].u0, 0.25f);
    EXPECT_FLOAT_EQ(quads[0].v0, 0);
    EXPECT_FLOAT_EQ(quads[0].u1, 0.375f);
    EXPECT_FLOAT_EQ(quads[0].v1, 0.125f);
    EXPECT_EQ(quads[0].colour, 0xffffffffu);
    const Quad& track = quads[1];
    EXPECT_EQ(track.texture, font->texture());
    EXPECT_EQ(track.colour, 0x99000000u);
    EXPECT_EQ(track.x + track.w / 2, 200);  // centred on the icon
    EXPECT_EQ(track.y + track.h / 2, 150);
    EXPECT_GE(track.w, 2 * 18 + 4);
    // The quarters lie up and to the right of the centre.
    for (const Quad& q : {quads[2], quads[3]}) {
        EXPECT_EQ(rectOf(q), (Rect{200, 150 - track.h / 2, track.w / 2, track.h / 2}));
        EXPECT_EQ(q.texture, font->texture());
    }
    EXPECT_EQ(quads[2].colour, 0xe6000000u);
    EXPECT_EQ(quads[3].colour, 0xf2ffffffu);

    // A part of a quarter is drawn as segments, through the atlas too.
    items.effects = {{"slow_ice", 200, 150, 0.3f, true}};
    const auto part = built(items);
    // 0.3 is a quarter plus 0.05 of a turn, so each ring gets one quarter quad and three segments.
    // Index 0 is the icon and 1 the track. Indices 2 to 5 are the dark ring and 6 to 9 the white
    // ring. Only the white segments, indices 7 to 9, are compared with drawArc at radius 18 and
    // thickness 1.5.
    ASSERT_EQ(part.size(), 1u + 1u + 2 * (1u + 3u));
    const auto segments = arcQuads(200, 150, 18, 0, 0.05f * 2 * kPi, 1.5f, 0xf2ffffff);
    ASSERT_EQ(segments.size(), 3u);
    for (std::size_t i = 7; i < 10; ++i) {
        EXPECT_EQ(part[i].texture, font->texture());
        // Equal u0 and u1 mean each segment samples a single atlas column rather than glyph art.
        EXPECT_EQ(part[i].u0, part[i].u1);
        EXPECT_NEAR(part[i].w, segments[i - 7].w, 1e-4);
        EXPECT_NEAR(part[i].rotation, segments[i - 7].rotation, 1e-3);
    }

    items.effects = {{"slow_ice", 200, 150, 0, true}, {"slow_ice", 260, 150, 0.5f, false}};
    // Progress 0 leaves the icon and track (two quads), and a ring-less effect gives its icon
    // alone (one).
    EXPECT_EQ(built(items).size(), 1u + 1u + 1u);  // no progress: the track only; no ring: the icon only

    items.effects = {{"slow_ice", 200, 150, 7, true}};  // beyond a full turn: one full turn
    // A progress of 7 counts as one full turn: icon, track, and one quad for each ring.
    EXPECT_EQ(built(items).size(), 1u + 1u + 1u + 1u);
}

TEST_F(OverlayFixture, CountdownRingsCoverTheirSweepOnScreen) {
    // A transparent icon, so that only the rings show.
    const std::vector<std::uint8_t> clear(64 * 64 * 4, 0);
    iceIcon.texture = window.renderer->createTexture(64, 64, 0);
    ASSERT_TRUE(window.renderer->updateTexture(iceIcon.texture, 0, 0, 64, 64, clear.data(), 64 * 4));
    OverlayItems items;
    items.effects.push_back({"slow_ice", 80, 60, 0.6f, true});  // to 126 degrees past the top
    window.renderer->clear(0xff808080);
    overlay->render(*window.renderer, items, 160, 120, WorldOverlay::kBarsAndIcons);
    auto image = window.renderer->readPixels(0, 0, 160, 120);
    ASSERT_TRUE(image.has_value()) << image.error();
    // The brightest pixel near the ring's middle line at an angle (0 right, clockwise).
    const auto brightest = [&](float degrees) {
        const float a = degrees * kPi / 180;
        const int x = static_cast<int>(80 + 18 * std::cos(a)), y = static_cast<int>(60 + 18 * std::sin(a));
        int best = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) best = std::max(best, talmire::testing::pixelAt(*image, x + dx, y + dy).r);
        return best;
    };
    for (float lit : {-80.0f, 10.0f, 80.0f, 100.0f, 120.0f}) EXPECT_GT(brightest(lit), 200) << lit;
    for (float unlit : {140.0f, 170.0f, 200.0f, -100.0f}) EXPECT_LT(brightest(unlit), 140) << unlit;
    // At 180 degrees the ring is unlit, and only the 0x99 black track covers the 0x80 grey.
    EXPECT_LT(talmire::testing::pixelAt(*image, 80 - 18, 60).r, 90);  // the track alone darkens the grey
}

TEST_F(OverlayFixture, EffectsWithoutAUsableIconFallBackToDiscs) {
    struct Case {
        std::string_view key;
        std::uint32_t outer, inner;
    } cases[] = {
        {"dot_fire", 0x40288cff, 0xff288cff},  {"slow_ice", 0x40ffb464, 0xffffb464},
        {"buff_armor", 0x4050d7ff, 0xff50d7ff}, {"fear", 0x40e66eaa, 0xffe66eaa},
        {"poison", 0x33c8c8c8, 0xffc8c8c8},     {"Fear", 0x33c8c8c8, 0xffc8c8c8},
    };
    iceIcon.texture = 0;  // a failed image
    for (const auto& c : cases) {
        OverlayItems items;
        items.effects.push_back({c.key, 100, 50, 0.5f, true});
        const auto quads = built(items);
        // Each disc is drawn as 2r row quads starting at y - r, hence 14 rows of radius 7, then 8
        // of radius 4. No ring is drawn even though the ring flag is set.
        ASSERT_EQ(quads.size(), 14u + 8u) << c.key;  // rows of the 7- and 4-radius discs; no ring
        EXPECT_EQ(quads[0].colour, c.outer) << c.key;
        EXPECT_EQ(quads[0].y, 50 - 7);
        EXPECT_EQ(quads[14].colour, c.inner) << c.key;
        EXPECT_EQ(quads[14].y, 50 - 4);
    }
    iceIcon.texture = 5;
    // A zero texture height makes the icon unusable, and so does a null iconFor; both give the
    // same 22 disc quads.
    iceIcon.textureH = 0;  // nothing to normalise by
    OverlayItems items;
    items.effects.push_back({"slow_ice", 100, 50, 0.5f, true});
    EXPECT_EQ(built(items).size(), 22u);
    overlay->iconFor = nullptr;
    iceIcon.textureH = 256;
    EXPECT_EQ(built(items).size(), 22u);
}

TEST_F(OverlayFixture, QuestMarkersDrawTheirIconOrTheirGlyph) {
    struct Case {
        int value;
        const char* glyph;
        std::uint32_t colour;
    } cases[] = {
        {1, "!", 0xff00d7ff},   {2, "...", 0xff00d7ff},      {3, "?", 0xff888888},
        {4, "\u221a", 0xff00d7ff}, {5, "!", 0xff00d7ff}, {-1, "!", 0xff00d7ff},
    };
    for (const auto& c : cases) {
        OverlayItems items;
        items.markers.push_back({static_cast<QuestMarker>(c.value), 640, 100});
        const auto expected =
            outlinedQuads(640 - width(c.glyph) / 2, 100 - half(), c.glyph, c.colour, 0xff000000);
        ASSERT_FALSE(expected.empty()) << c.glyph;
        // Markers without an icon draw an outlined glyph centred on their point; value 3 gets a
        // grey "?", while 5 and -1 draw "!" like value 1.
        EXPECT_TRUE(sameQuads(built(items), expected)) << c.value;
    }
    OverlayItems items;
    items.markers.push_back({QuestMarker::TurnIn, 640, 100});
    const auto quads = built(items);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].texture, 6);
    // The 16 by 16 region is drawn 32 by 32, centred on (640, 100).
    EXPECT_EQ(rectOf(quads[0]), (Rect{624, 84, 32, 32}));
    EXPECT_FLOAT_EQ(quads[0].v0, 0.5f);
    EXPECT_FLOAT_EQ(quads[0].u1, 0.25f);
    EXPECT_FLOAT_EQ(quads[0].v1, 0.75f);
    turnInIcon.texture = 0;
    // With the icon's texture gone, TurnIn falls back to a gold "?", unlike the grey "?" of value
    // 3.
    EXPECT_TRUE(sameQuads(built(items), outlinedQuads(640 - width("?") / 2, 100 - half(), "?", 0xff00d7ff,
                                                      0xff000000)));
}

TEST(OverlayIcons, QuestMarkerIconFiles) {
    struct Case {
        int value;
        std::string_view path;
    } cases[] = {
        {0, "img/ui/icons/icon_question.webp"},          {1, "img/ui/icons/icon_exclamation.webp"},
        {2, "img/ui/icons/icon_ellipsis.webp"},          {3, "img/ui/icons/icon_question_grayscale.webp"},
        {4, "img/ui/icons/icon_checked.webp"},           {5, "img/ui/icons/icon_exclamation.webp"},
        {1000, "img/ui/icons/icon_exclamation.webp"},
    };
    // Values 5 and 1000 both map to the exclamation icon file.
    for (const auto& c : cases) EXPECT_EQ(questMarkerIconPath(static_cast<QuestMarker>(c.value)), c.path) << c.value;
}

TEST_F(OverlayFixture, ChecksAndFadingTexts) {
    OverlayItems items;
    items.checks.push_back({90, 60});
    const auto check = outlinedQuads(90 - width("\u221a") / 2, 60 - half(), "\u221a", 0xff44dd44, 0xff000000);
    // Builds the check mark: a green outlined glyph of two quads, the outline before the glyph.
    ASSERT_EQ(check.size(), 2u);  // the outline, then the glyph
    EXPECT_TRUE(sameQuads(built(items), check));

    struct Case {
        std::uint32_t colour;
        float alpha;
        std::uint32_t drawn, outline;
    } cases[] = {
        {0xff4444ff, 0.5f, 0x804444ff, 0x80000000}, {0x804444ff, 0.5f, 0x404444ff, 0x80000000},
        {0xff4444ff, 1, 0xff4444ff, 0xff000000},    {0xff4444ff, 0, 0x004444ff, 0x00000000},
        {0xff4444ff, 3, 0xff4444ff, 0xff000000},    {0xff4444ff, NAN, 0x004444ff, 0x00000000},
    };
    for (const auto& c : cases) {
        OverlayItems faded;
        faded.texts.push_back({"Level up!", c.colour, 400, 300, width("Level up!"), c.alpha});
        const auto expected =
            outlinedQuads(400 - width("Level up!") / 2, 300 - half(), "Level up!", c.drawn, c.outline);
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(sameQuads(built(faded, WorldOverlay::kNamesAndTexts), expected)) << c.alpha;
        EXPECT_TRUE(built(faded, WorldOverlay::kBarsAndIcons).empty());
    }
}

TEST_F(OverlayFixture, RenderSubmitsTheOverlayAndMeasureUsesItsFont) {
    EXPECT_EQ(overlay->measure()("Wolf"), width("Wolf"));
    OverlayItems items;
    auto p = plate("Wolf", 80, 30);
    p.showHealth = true;
    p.healthBack = {40, 60, 80, 10};
    p.healthFill = {40, 60, 40, 10};
    items.plates.push_back(p);
    items.effects.push_back({"dot_fire", 500, 500, 0, false});  // off screen: culled

    window.renderer->clear(0xff000000);
    const auto stats = overlay->render(*window.renderer, items, 160, 120, WorldOverlay::kBarsAndIcons);
    // The health back and fill are drawn. The dot_fire effect at (500, 500) lies outside the 160
    // by 120 target, so its 14 + 8 disc quads are culled.
    EXPECT_EQ(stats.quadsDrawn, 2);
    EXPECT_EQ(stats.quadsCulled, 22);
    auto pixels = window.renderer->readPixels(0, 0, 160, 120);
    ASSERT_TRUE(pixels.has_value()) << pixels.error();
    // Red sits in the low byte: the fill 0xff0000c8 reads back as red 200, and the back 0xff00004b
    // as 75.
    EXPECT_TRUE(talmire::testing::near(talmire::testing::pixelAt(*pixels, 50, 65), 200, 0, 0));
    EXPECT_TRUE(talmire::testing::near(talmire::testing::pixelAt(*pixels, 100, 65), 75, 0, 0));
}

TEST(DrawArc, SegmentsAreChordsAroundTheCircleClockwiseFromTheStart) {
    DrawList list;
    drawArc(list, 100, 80, 18, 0, 2 * kPi, 4, 0x99000000);
    const auto& full = list.quads();
    // A full turn is 48 segments, each centred on the circle at the mid-angle (i + 0.5) * step and
    // rotated 90 degrees past that angle, in degrees. Each is 2r * tan(step / 2) wide, about 2 *
    // 18 * 0.0655, or 2.36, so neighbours meet on the middle line. Each is t high, with its pivot
    // at its own centre.
    ASSERT_EQ(full.size(), 48u);
    const float step = 2 * kPi / 48;
    for (std::size_t i = 0; i < full.size(); ++i) {
        const Quad& q = full[i];
        const float a = (static_cast<float>(i) + 0.5f) * step;
        EXPECT_NEAR(q.pivotX, 100 + 18 * std::cos(a), 1e-3);
        EXPECT_NEAR(q.pivotY, 80 + 18 * std::sin(a), 1e-3);
        EXPECT_NEAR(q.w, 2 * 18 * std::tan(step / 2), 1e-4);
        EXPECT_EQ(q.h, 4);
        EXPECT_NEAR(q.x + q.w / 2, q.pivotX, 1e-4);
        EXPECT_NEAR(q.y + 2, q.pivotY, 1e-4);
        EXPECT_NEAR(q.rotation, (a + kPi / 2) * 180 / kPi, 1e-3);
        EXPECT_EQ(q.texture, 0);
        EXPECT_EQ(q.colour, 0x99000000u);
        EXPECT_EQ(q.blend, 0);
    }
    struct Case {
        float sweep;
        std::size_t segments;
    } cases[] = {{0.25f * 2 * kPi, 12}, {kPi, 24}, {0.1f, 1}, {0, 1}, {0.01f * 2 * kPi, 1}, {NAN, 0}, {INFINITY, 0}};
    for (const auto& c : cases) EXPECT_EQ(arcQuads(0, 0, 18, 0, c.sweep, 2, 0).size(), c.segments) << c.sweep;
}

}  // namespace
