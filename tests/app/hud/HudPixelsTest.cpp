#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/ImageUpload.h"
#include "app/NoRepeat.h"
#include "app/hud/AbilityBar.h"
#include "app/hud/BrassBar.h"
#include "app/hud/ClockHud.h"
#include "app/hud/ClockIcon.h"
#include "app/hud/HudFrameArt.h"
#include "app/hud/PlayerFrame.h"
#include "app/hud/RadarBackdrop.h"
#include "app/hud/RadarHud.h"
#include "app/hud/RadarStud.h"
#include "app/hud/SprintButton.h"
#include "app/session/ZoneArt.h"
#include "game/world/World.h"
#include "support/FakeClock.h"
#include "support/Patience.h"
#include "support/TempDir.h"
#include "support/TestWindow.h"
#include "ui/Font.h"
#include "ui/Theme.h"
#include "ui/UiRoot.h"
#include "ui/UiTestEvents.h"

namespace talmire::app {
namespace {

using talmire::testing::near;
using talmire::testing::pixelAt;
using talmire::testing::Rgba;
using talmire::testing::TestWindow;

constexpr int kWidth = 400, kHeight = 300;

// An uncompressed 32-bit TGA, top row first; the image decoder reads it whatever the file's name.
void writeTga(const std::filesystem::path& file, int w, int h, const std::function<std::uint32_t(int, int)>& rgbaAt) {
    std::filesystem::create_directories(file.parent_path());
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(w & 0xff);
    bytes[13] = static_cast<char>(w >> 8);
    bytes[14] = static_cast<char>(h & 0xff);
    bytes[15] = static_cast<char>(h >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = rgbaAt(x, y);
            bytes += {static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c), static_cast<char>(c >> 24)};
        }
    std::ofstream(file, std::ios::binary) << bytes;
}

assets::Image solid(int w, int h, std::uint32_t rgba) {
    assets::Image image{w, h, {}};
    for (int i = 0; i < w * h; ++i)
        for (int k = 0; k < 4; ++k) image.pixels.push_back(static_cast<std::uint8_t>(rgba >> (8 * k)));
    return image;
}

bool is(const assets::Image& image, int x, int y, int r, int g, int b, int tolerance = 4) {
    return near(pixelAt(image, x, y), r, g, b, tolerance);
}

std::string rgbText(const assets::Image& image, int x, int y) {
    const Rgba p = pixelAt(image, x, y);
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

// HUD widgets drawn in a real window and read back; their pictures come from a folder of art
// that a zone art reads as its override folder.
struct HudPixels : ::testing::Test {
    TestWindow window{kWidth, kHeight};
    testsupport::FakeClock clock{100000};
    testsupport::TempDir dir;
    ui::Theme theme;
    std::unique_ptr<ui::UiRoot> root;
    std::unique_ptr<ZoneArt> art;
    game::World world{&clock};
    std::vector<int> textures;

    void SetUp() override {
        ASSERT_TRUE(window.ok()) << SDL_GetError();
        theme.fieldColor = 0xff808080u;  // a bright slot face, so that the shades over it show
        root = std::make_unique<ui::UiRoot>(theme);
        root->setSize(kWidth, kHeight);
        assets::AssetStoreConfig config;
        config.overrideDir = dir / "art";
        config.cacheDir = dir / "cache";
        config.shippedDir = dir / "shipped";
        config.clock = &clock;
        config.workers = 1;
        std::filesystem::create_directories(config.overrideDir);
        art = std::make_unique<ZoneArt>(*window.renderer, config);
    }
    void TearDown() override {
        root.reset();
        for (int t : textures) window.renderer->destroyTexture(t);
    }

    HudTexture upload(std::uint32_t rgba, int w = 8, int h = 8) {
        const int t = uploadImage(*window.renderer, solid(w, h, rgba));
        textures.push_back(t);
        return {t, w, h};
    }

    assets::Image frame() {
        window.renderer->clear(0xff000000u);
        root->render(*window.renderer);
        auto image = window.renderer->readPixels(0, 0, kWidth, kHeight);
        EXPECT_TRUE(image.has_value()) << image.error();
        return image ? std::move(*image) : assets::Image{};
    }

    // Zone art updates (with real pauses for the store's worker) until `done` holds.
    bool settle(const std::function<bool()>& done) {
        return testsupport::waitUntil(done, [&] {
            art->textures().beginFrame();
            art->update(world);
        });
    }

    game::Character& addCharacter(const std::string& id, const std::string& type, double x, double y) {
        game::Character c;
        c.id = id;
        c.type = type;
        c.x = x;
        c.y = y;
        c.vital_hp = 10;
        return world.characters.emplace(id, c).first->second;
    }
};

TEST_F(HudPixels, BrassBarFillsAndLeavesAChipWhereHealthWasLost) {
    auto* player = root->rootWidget.add<PlayerFrame>(clock);
    player->art.track = upload(0xff404040u);
    player->art.fillHp = upload(0xff0000ccu);
    player->art.fillMp = upload(0xffcc0000u);
    player->art.chip = upload(0xff00ddddu);
    game::Character me;
    me.id = "me";
    me.name = "Ayla";
    me.vital_hp = 100;
    me.vital_hp_max = 100;
    me.vital_mp = 10;
    me.vital_mp_max = 40;
    player->setCharacter(&me);
    me.vital_hp = 50;
    clock.advance(10);
    player->setCharacter(&me);

    // The health bar's inner rectangle is (13, 35, 220, 20): half filled, the lost half a chip.
    auto image = frame();
    EXPECT_TRUE(is(image, 13 + 50, 45, 0xcc, 0, 0)) << rgbText(image, 63, 45);
    EXPECT_TRUE(is(image, 13 + 160, 45, 0xdd, 0xdd, 0)) << rgbText(image, 173, 45);
    // Mana at a quarter of (13, 57, 220, 16): fill to x = 68, then the track.
    EXPECT_TRUE(is(image, 13 + 50, 64, 0, 0, 0xcc)) << rgbText(image, 63, 64);
    EXPECT_TRUE(is(image, 13 + 60, 64, 0x40, 0x40, 0x40)) << rgbText(image, 73, 64);

    // 500 ms later the chip has closed on the new value.
    clock.advance(500);
    image = frame();
    EXPECT_TRUE(is(image, 13 + 160, 45, 0x40, 0x40, 0x40)) << rgbText(image, 173, 45);
    EXPECT_TRUE(is(image, 13 + 50, 45, 0xcc, 0, 0));
}

TEST_F(HudPixels, AbilityBarSweepDimmingAndPressFlash) {
    auto* bar = root->rootWidget.add<AbilityBar>(clock);
    game::AbilityDef fire, heal;
    fire.id = "a-fire";
    fire.name = "fireball";
    fire.cooldown_ms = 4000;
    heal.id = "a-heal";
    heal.name = "heal";
    world.abilities.emplace(fire.id, fire);
    world.abilities.emplace(heal.id, heal);
    world.abilityBar = {"a-fire", "a-heal", "", "unknown", ""};
    world.cooldownEnds["a-fire"] = clock.now() + 2001;
    world.myCharacterId = "me";
    game::Character& me = addCharacter("me", "player", 0, 0);
    bar->refresh(world, *art);
    EXPECT_EQ(bar->slot(1).cooldownLeftMs, 2001);
    EXPECT_EQ(bar->slot(1).cooldownTotalMs, 4000);
    EXPECT_EQ(bar->slot(4).abilityId, "unknown");
    EXPECT_EQ(bar->slot(4).cooldownTotalMs, 0);
    EXPECT_TRUE(bar->slot(0).abilityId.empty());
    EXPECT_TRUE(bar->slot(6).abilityId.empty());
    EXPECT_FALSE(bar->dimmed);

    // The bar is centred at the bottom: (52, 228); slot n at (58 + 58 (n - 1), 234), 52 square.
    auto image = frame();
    EXPECT_TRUE(is(image, 60, 240, 128, 128, 128)) << rgbText(image, 60, 240);  // above the sweep
    EXPECT_TRUE(is(image, 60, 280, 48, 48, 48)) << rgbText(image, 60, 280);     // the lower half swept
    EXPECT_TRUE(is(image, 120, 280, 128, 128, 128)) << rgbText(image, 120, 280);

    bar->markPressed(2);
    bar->markPressed(7);  // ignored
    image = frame();
    EXPECT_TRUE(is(image, 120, 280, 173, 173, 173)) << rgbText(image, 120, 280);
    clock.advance(150);
    image = frame();
    EXPECT_TRUE(is(image, 120, 280, 128, 128, 128)) << rgbText(image, 120, 280);

    me.mounted = true;
    bar->refresh(world, *art);
    EXPECT_TRUE(bar->dimmed);
    image = frame();
    EXPECT_TRUE(is(image, 120, 280, 58, 58, 58)) << rgbText(image, 120, 280);

    // Clicks: an occupied slot is used; a free slot and the margin around the slots are not.
    std::vector<int> used;
    bar->setOnSlotClicked([&](int n) { used.push_back(n); });
    for (auto [x, y] : {std::pair{60, 240}, {174 + 10, 240}, {55, 240}, {60, 231}, {110, 240}, {116, 286}, {116, 285}}) {
        root->handleEvent(ui::testing::downEvent(x, y));
        root->handleEvent(ui::testing::upEvent(x, y));
    }
    EXPECT_EQ(used, (std::vector<int>{1, 2}));
    EXPECT_EQ(bar->slotAt(58, 234), 1);
    EXPECT_EQ(bar->slotAt(110, 234), 0);
    EXPECT_EQ(bar->slotAt(290, 285), 5);
}

// The seconds left are rounded up: 2001 ms reads "3", drawn as 3000 ms of a longer cooldown at
// the same sweep reads, and unlike 2000 ms ("2").
TEST_F(HudPixels, AbilityBarCooldownShowsWholeSecondsRoundedUp) {
    auto font = ui::Font::open(std::string(TALMIRE_SOURCE_DIR) + "/assets_ui/fonts/Barlow-Regular.ttf", 18);
    ASSERT_TRUE(font) << font.error();
    ASSERT_TRUE((*font)->attach(*window.renderer));
    root->theme.font = font->get();
    auto* bar = root->rootWidget.add<AbilityBar>(clock);
    const std::pair<const char*, std::int64_t> cooldowns[] = {{"a-fire", 4000}, {"a-ice", 6000}, {"a-bolt", 4000}};
    for (const auto& [id, ms] : cooldowns) {
        game::AbilityDef ability;
        ability.id = id;
        ability.name = id;
        ability.cooldown_ms = ms;
        world.abilities.emplace(ability.id, ability);
    }
    world.abilityBar = {"a-fire", "a-ice", "a-bolt", "", ""};
    world.cooldownEnds["a-fire"] = clock.now() + 2001;
    world.cooldownEnds["a-ice"] = clock.now() + 3000;
    world.cooldownEnds["a-bolt"] = clock.now() + 2000;
    world.myCharacterId = "me";
    addCharacter("me", "player", 0, 0);
    bar->refresh(world, *art);
    ASSERT_EQ(bar->slot(1).cooldownLeftMs, 2001);

    // Slot n's square starts at (58 + 58 (n - 1), 234); the count is centred in it. Compared right
    // of the slot's own number, and away from the sweep's edge half way down.
    const assets::Image image = frame();
    const auto differing = [&](int a, int b) {
        int count = 0;
        for (int y = 236; y < 284; ++y) {
            if (y >= 258 && y <= 261) continue;
            for (int x = 21; x < 50; ++x) {
                const Rgba p = pixelAt(image, 58 + 58 * (a - 1) + x, y);
                if (!near(pixelAt(image, 58 + 58 * (b - 1) + x, y), p.r, p.g, p.b, 8)) ++count;
            }
        }
        return count;
    };
    EXPECT_EQ(differing(1, 2), 0) << "2001 ms reads as 3000 ms does";
    EXPECT_GT(differing(1, 3), 5) << "and not as 2000 ms";
    root->theme.font = nullptr;
}

TEST_F(HudPixels, AbilityIconsFollowTheAutoAttackWeapon) {
    auto* bar = root->rootWidget.add<AbilityBar>(clock);
    writeTga(dir / "art/img/icons/punch.webp", 4, 4, [](int, int) { return 0xff00ff00u; });
    writeTga(dir / "art/img/icons/sword.webp", 4, 4, [](int, int) { return 0xffff0000u; });
    game::AbilityDef melee, slash;
    melee.id = "a-melee";
    melee.name = "melee1";
    melee.image_icon = "img/icons/punch.webp";
    slash.id = "a-slash";
    slash.name = "slash";
    slash.image_icon = "img/icons/sword.webp";
    world.abilities.emplace(melee.id, melee);
    world.abilities.emplace(slash.id, slash);
    world.abilityIdsByName = {{"melee1", "a-melee"}, {"slash", "a-slash"}};
    world.abilityBar = {"a-melee", "", "", "", ""};
    ASSERT_TRUE(settle([&] {
        bar->refresh(world, *art);
        return bar->slot(1).icon != 0;
    }));
    EXPECT_EQ(bar->slot(1).iconPath, "img/icons/punch.webp");
    EXPECT_EQ(&world.effectiveAbility(melee), &world.abilities.at("a-melee"));

    // A main-hand weapon with an auto-attack ability stands in for "melee1"; without one known, "melee1".
    game::EquipmentSlot sword;
    sword.id = "w1";
    sword.item.auto_attack_ability_id = "a-slash";
    world.inventory.setEquipmentSlot("main_hand", sword);
    EXPECT_EQ(world.autoAttackAbility(), &world.abilities.at("a-slash"));
    bar->refresh(world, *art);
    EXPECT_EQ(bar->slot(1).iconPath, "img/icons/sword.webp");
    sword.item.auto_attack_ability_id = "a-gone";
    world.inventory.setEquipmentSlot("main_hand", sword);
    EXPECT_EQ(world.autoAttackAbility(), &world.abilities.at("a-melee"));
    world.abilityIdsByName.clear();
    EXPECT_EQ(world.autoAttackAbility(), nullptr);
    EXPECT_EQ(&world.effectiveAbility(melee), &melee);
}

TEST_F(HudPixels, RadarDiscBackdropDotsAndStuds) {
    auto* radar = root->rootWidget.add<RadarHud>();
    const HudTexture white = upload(0xffffffffu, 16, 16);
    radar->setArt({{}, white, white});
    int steps = 0;
    radar->setOnZoom([&](int delta) { steps += delta; });

    // A 4 x 4 ground of 8-unit tiles: green in the top-left cells, one cell without a tile.
    writeTga(dir / "art/img/ground/test_atlas.png", 16, 8,
             [](int x, int) { return x < 8 ? 0xff00c800u : 0xff0000c8u; });
    std::filesystem::create_directories(dir / "art/data/ground");
    std::ofstream(dir / "art/data/ground/test.json")
        << R"({"version":1,"width":4,"height":4,"tile_size":8,"frame_ms":0,"frames":1,
              "origin":{"x":0,"y":0,"z":0},"atlas":"img/ground/test_atlas.png","manifest_hash":"t",
              "tile_xy":{"1":[0,0],"2":[8,0]},"cells":[1,1,2,0, 1,1,2,2, 2,2,2,2, 2,2,2,2],"animated":[]})";
    game::Zone zone;
    zone.id = "z";
    zone.ground_tilemap = "data/ground/test.json";
    zone.background_color = "#336699";
    world.zones.push_back(zone);
    world.currentZoneId = "z";
    world.myCharacterId = "me";
    addCharacter("me", "player", 16, 16);
    addCharacter("other", "player", 36, 16);
    ASSERT_TRUE(settle([&] { return art->groundImage() != nullptr; }));

    radar->refresh(world, std::string("other"), 2, *art, *window.renderer);
    EXPECT_EQ(radar->discColour(), 0xff996633u);
    EXPECT_NE(radar->backdropTexture(), 0);
    EXPECT_EQ(radar->backdropImage().width, 4);
    EXPECT_TRUE(radar->backdropShown());
    EXPECT_EQ(radar->backdropRect(), (ui::Rect{58, 58, 32, 32}));
    EXPECT_TRUE(radar->zoomIn->disabled);
    EXPECT_FALSE(radar->zoomOut->disabled);
    ASSERT_EQ(radar->dots().size(), 2u);

    // The disc's top left is (230, 30); world (16, 16) is its middle, one pixel per unit at level 2.
    auto image = frame();
    EXPECT_TRUE(is(image, 230 + 74, 30 + 10, 0x33, 0x66, 0x99)) << rgbText(image, 304, 40);  // disc
    EXPECT_TRUE(is(image, 230 + 60, 30 + 60, 0, 0xc8, 0)) << rgbText(image, 290, 90);          // tile 1
    // SDL's software renderer, which the sanitized build draws with, places the cells of so small
    // a texture stretched eight times differently; the cell edges are checked on the GL renderer.
    SDL_RendererInfo info{};
    const bool software = SDL_GetRendererInfo(SDL_GetRenderer(window.window), &info) == 0 &&
                          std::string_view(info.name) == "software";
    if (!software) {
        EXPECT_TRUE(is(image, 230 + 78, 30 + 60, 0xc8, 0, 0)) << rgbText(image, 308, 90);        // tile 2
        EXPECT_TRUE(is(image, 230 + 86, 30 + 60, 0x33, 0x66, 0x99)) << rgbText(image, 316, 90);  // no tile
    }
    EXPECT_TRUE(is(image, 230 + 3, 30 + 3, 0, 0, 0)) << rgbText(image, 233, 33);                // outside the circle
    EXPECT_TRUE(is(image, 230 + 74, 30 + 74, 255, 255, 255));                                   // the own dot
    EXPECT_TRUE(is(image, 230 + 94, 30 + 74, 0x50, 0xa0, 0xff)) << rgbText(image, 324, 104);  // another player
    EXPECT_TRUE(is(image, 230 + 94 - 5, 30 + 74, 255, 255, 255));                               // marked
    // Studs: the plus stud greyed at level 2, the minus stud white.
    EXPECT_TRUE(is(image, 216 + 114 + 8, 8 + 161 + 8, 0x6e, 0x6e, 0x6e)) << rgbText(image, 338, 177);
    EXPECT_TRUE(is(image, 216 + 46 + 8, 8 + 161 + 8, 255, 255, 255)) << rgbText(image, 270, 177);

    // The studs and the wheel step the zoom; a greyed stud ignores its clicks.
    for (const RadarStud* stud : {radar->zoomIn, radar->zoomOut}) {
        const int x = static_cast<int>(stud->rect.x + 8), y = static_cast<int>(stud->rect.y + 8);
        root->handleEvent(ui::testing::downEvent(x, y));
        root->handleEvent(ui::testing::upEvent(x, y));
    }
    EXPECT_EQ(steps, -1);
    EXPECT_TRUE(radar->onWheel(1));
    EXPECT_TRUE(radar->onWheel(0));
    EXPECT_TRUE(radar->onWheel(-2));
    EXPECT_EQ(steps, -1);

    // Level 0 greys the minus stud; a stored level past the ends is clamped.
    radar->refresh(world, std::nullopt, -5, *art, *window.renderer);
    EXPECT_TRUE(radar->zoomOut->disabled);
    EXPECT_FALSE(radar->zoomIn->disabled);
    EXPECT_EQ(radar->dots().back(), (game::RadarDot{0, 74, 74, 0}));

    // A zone without ground: the backdrop goes; a malformed colour gives black; no own character, no dots.
    game::Zone bare;
    bare.id = "bare";
    bare.background_color = "teal";
    world.zones.push_back(bare);
    world.currentZoneId = "bare";
    art->update(world);
    radar->refresh(world, std::nullopt, 1, *art, *window.renderer);
    EXPECT_EQ(radar->backdropTexture(), 0);
    EXPECT_FALSE(radar->backdropShown());
    EXPECT_EQ(radar->discColour(), 0xff000000u);
    world.myCharacterId.clear();
    radar->refresh(world, std::nullopt, 1, *art, *window.renderer);
    EXPECT_TRUE(radar->dots().empty());
}

TEST_F(HudPixels, SprintMeterStrip) {
    auto* button = root->rootWidget.add<NoRepeat<SprintButton>>(nullptr);
    button->offset = {10, 100, 96, 34};
    button->meter = 0.5;
    // The strip is (15, 126, 86, 3): 43 pixels filled.
    auto image = frame();
    EXPECT_TRUE(is(image, 20, 127, 0x96, 0xbe, 0x78)) << rgbText(image, 20, 127);
    EXPECT_FALSE(is(image, 90, 127, 0x96, 0xbe, 0x78, 30));
    button->sprinting = true;
    image = frame();
    EXPECT_TRUE(is(image, 20, 127, 0xff, 0xd6, 0x5c)) << rgbText(image, 20, 127);
    EXPECT_TRUE(is(image, 11, 101, 0xff, 0xd6, 0x5c)) << rgbText(image, 11, 101);  // the 2 px outline
    button->meter = 7;  // more than full stays inside the strip
    image = frame();
    EXPECT_TRUE(is(image, 100, 127, 0xff, 0xd6, 0x5c));
    EXPECT_FALSE(is(image, 102, 127, 0xff, 0xd6, 0x5c, 10)) << rgbText(image, 102, 127);
}

TEST_F(HudPixels, ClockIconsTooltipsLayoutsAndWheel) {
    auto* clockHud = root->rootWidget.add<ClockHud>();
    clockHud->knob = upload(0xff303030u, 32, 32);
    int steps = 0;
    clockHud->setOnZoom([&](int delta) { steps += delta; });
    writeTga(dir / "art/img/ui/icons/time-of-day_morning.webp", 8, 8, [](int, int) { return 0xff00e0e0u; });
    writeTga(dir / "art/img/ui/icons/season_spring.webp", 8, 8, [](int, int) { return 0xff00e000u; });

    // Unknown time: the wide clock shows its knobs and no icons.
    clockHud->refresh(std::nullopt, *art);
    EXPECT_TRUE(clockHud->visible);
    EXPECT_FALSE(clockHud->timeIconWidget->visible);
    EXPECT_FALSE(clockHud->seasonIconWidget->visible);

    const game::WorldTime morning{9, 3, 2, 14};
    ASSERT_TRUE(settle([&] {
        clockHud->refresh(morning, *art);
        return clockHud->timeIconWidget->texture != 0 && clockHud->seasonIconWidget->texture != 0;
    }));
    EXPECT_EQ(clockHud->timeIconWidget->tooltip, "Morning (9:00)");
    EXPECT_EQ(clockHud->seasonIconWidget->tooltip, "Spring (3/2/14)");
    // Wide: the clock at (216, 8); knobs at +6 and +138, icons at +10 and +142.
    auto image = frame();
    EXPECT_TRUE(is(image, 216 + 8, 8 + 8, 0x30, 0x30, 0x30)) << rgbText(image, 224, 16);
    EXPECT_TRUE(is(image, 216 + 20, 8 + 20, 0, 0xe0, 0)) << rgbText(image, 236, 28);
    EXPECT_TRUE(is(image, 216 + 152, 8 + 20, 0xe0, 0xe0, 0)) << rgbText(image, 368, 28);

    EXPECT_TRUE(clockHud->onWheel(1));
    EXPECT_EQ(steps, 1);

    // Compact: a small box; the wheel goes on to the parent; hidden while the time is unknown.
    clockHud->setCompact(true);
    EXPECT_EQ(clockHud->offset, (ui::Rect{-8, 8, 72, 32}));
    EXPECT_EQ(clockHud->timeIconWidget->offset, (ui::Rect{44, 4, 24, 24}));
    EXPECT_FALSE(clockHud->onWheel(1));
    EXPECT_EQ(steps, 1);
    clockHud->refresh(std::nullopt, *art);
    EXPECT_FALSE(clockHud->visible);
    EXPECT_EQ(clockHud->timeIconWidget->tooltip, "Morning (9:00)");  // kept for when it returns

    // A month without a season hides the season icon only.
    clockHud->setCompact(false);
    EXPECT_EQ(clockHud->offset, (ui::Rect{-8, 8, 176, 40}));
    clockHud->refresh(game::WorldTime{9, 3, 0, 1}, *art);
    EXPECT_TRUE(clockHud->timeIconWidget->visible);
    EXPECT_FALSE(clockHud->seasonIconWidget->visible);
}

TEST(RadarBackdrop, AverageColoursAndOnePixelPerCell) {
    // A 4 x 2 image: an opaque red pixel, a half-transparent blue one, a transparent square.
    assets::Image image{4, 2, {}};
    const std::uint32_t pixels[8] = {0xff0000ffu, 0x80ff0000u, 0, 0, 0xff0000ffu, 0xff0000ffu, 0, 0};
    for (std::uint32_t p : pixels)
        for (int k = 0; k < 4; ++k) image.pixels.push_back(static_cast<std::uint8_t>(p >> (8 * k)));
    struct Case { int x, y, size; std::uint32_t colour; } cases[] = {
        {0, 0, 1, 0xff0000ffu},
        // alpha 255 + 128 + 255 + 255 = 893: red 255 x 765 / 893, blue 255 x 128 / 893, alpha 893 / 4.
        {0, 0, 2, 0xdf2400daU},
        {2, 0, 2, 0},               // fully transparent
        {3, 1, 4, 0},               // clipped to one transparent pixel
        {-1, -1, 2, 0xff0000ffu},   // clipped to the corner pixel
        {4, 0, 2, 0},               // outside
        {0, 0, 0, 0},               // empty
    };
    for (const auto& c : cases) EXPECT_EQ(averageTileColour(image, c.x, c.y, c.size), c.colour) << c.x << "," << c.y << " " << c.size;

    assets::GroundTilemap map;
    map.width = 2;
    map.height = 2;
    map.tileSize = 2;
    map.tiles = {{1, {0, 0}}, {2, {2, 0}}};
    map.cells = {1, 0, 7, 1};  // a tile, no tile, an unknown id, and an animated cell
    map.animated = {{3, {2, 1}}};  // its first frame counts: the transparent tile
    const assets::Image backdrop = buildRadarBackdrop(map, image);
    ASSERT_EQ(backdrop.width, 2);
    ASSERT_EQ(backdrop.height, 2);
    const std::vector<std::uint8_t> expected = {0xda, 0x00, 0x24, 0xdf, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(backdrop.pixels, expected);
    map.width = 0;
    EXPECT_TRUE(buildRadarBackdrop(map, image).pixels.empty());
}

}  // namespace
}  // namespace talmire::app
