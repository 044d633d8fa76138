#include <gtest/gtest.h>

#include <cstdlib>

#include "WorldSceneFixture.h"
#include "app/session/GameSession.h"
#include "app/hud/ConfirmPrompt.h"
#include "app/hud/EscMenu.h"
#include "app/hud/MainMenu.h"
#include "app/hud/NoticeBanner.h"
#include "app/world/WorldScene.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

// The sample ground's four tile colours (grass, dark grass, path, water), drawn with a little
// noise, and the zone's background colour, which shows where no ground is drawn.
bool isGround(WorldSceneTest::Rgb c) {
    const WorldSceneTest::Rgb tiles[] = {{88, 140, 64}, {66, 116, 52}, {170, 146, 98}, {58, 104, 160}};
    for (const auto& t : tiles)
        if (std::abs(c.r - t.r) <= 24 && std::abs(c.g - t.g) <= 24 && std::abs(c.b - t.b) <= 24) return true;
    return false;
}

TEST_F(WorldSceneTest, EnteringTheWorldDrawsTheGroundAndAppliesEmittedResults) {
    WorldScene* scene = enterWorld();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->gameSession().connection.state(), net::GameConnection::State::InWorld);

    // The ground arrives a few frames after the hand-over; around the player it covers the view
    // (away from the chat window at the bottom left).
    assets::Image frame;
    ASSERT_TRUE(stepUntil([&] {
        frame = drawnFrame();
        return isGround(pixel(frame, 560, 300)) && isGround(pixel(frame, 960, 160));
    })) << "pixel " << pixel(frame, 560, 300).r << "," << pixel(frame, 560, 300).g << "," << pixel(frame, 560, 300).b;
    keepPicture(frame, "world-entry.png");

    // What the client asked for on the way in is in the server's log.
    bool askedForZones = false;
    for (const auto& args : receivedNamed("requestWorldState")) askedForZones |= !args.empty() && args[0] == "Zones";
    EXPECT_TRUE(askedForZones);

    // A result emitted as a value and one as JSON text both reach the world model.
    const game::World& world = scene->gameSession().world;
    emit("resultWorldState_WorldTime", {{"hour", 21}, {"year", 1}, {"month", 3}, {"day", 12}});
    ASSERT_TRUE(stepUntil([&] { return world.worldTime && world.worldTime->hour == 21; }));
    emit("resultWorldState_WorldTime", {{"hour", 2}, {"year", 1}, {"month", 3}, {"day", 13}}, true);
    ASSERT_TRUE(stepUntil([&] { return world.worldTime && world.worldTime->hour == 2; }));
}

TEST_F(WorldSceneTest, PushedEventsReachTheTopSceneInLogicalUnits) {
    RecordingScene* scene = pushScene(*app, "probe");
    step(*app);

    keyDown(SDLK_w, KMOD_LSHIFT, true);
    keyUp(SDLK_w, KMOD_LSHIFT);
    typeText("hi");
    mouseClick(200, 150, SDL_BUTTON_RIGHT, 2);
    wheel(640, 360, -1.5f);

    std::vector<SDL_Event> seen;
    for (const SDL_Event& e : scene->events)
        if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT || e.type == SDL_MOUSEMOTION ||
            e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEWHEEL)
            seen.push_back(e);
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen[0].type, SDL_KEYDOWN);
    EXPECT_EQ(seen[0].key.keysym.sym, SDLK_w);
    EXPECT_EQ(seen[0].key.repeat, 1);
    EXPECT_TRUE(seen[0].key.keysym.mod & KMOD_LSHIFT);
    EXPECT_EQ(seen[1].type, SDL_KEYUP);
    EXPECT_EQ(seen[2].type, SDL_TEXTINPUT);
    EXPECT_STREQ(seen[2].text.text, "hi");
    EXPECT_EQ(seen[3].type, SDL_MOUSEMOTION);
    EXPECT_EQ(seen[3].motion.x, 200);
    EXPECT_EQ(seen[3].motion.y, 150);
    EXPECT_EQ(seen[4].type, SDL_MOUSEBUTTONDOWN);
    EXPECT_EQ(seen[4].button.button, SDL_BUTTON_RIGHT);
    EXPECT_EQ(seen[4].button.clicks, 2);
    EXPECT_EQ(seen[5].type, SDL_MOUSEBUTTONUP);
    EXPECT_EQ(seen[5].button.x, 200);
    EXPECT_EQ(seen[6].type, SDL_MOUSEWHEEL);
    EXPECT_EQ(seen[6].wheel.preciseY, -1.5f);
    EXPECT_EQ(seen[6].wheel.mouseX, 640);
    EXPECT_EQ(seen[6].wheel.mouseY, 360);
}

// The HUD widgets drawn with the application's theme over the world; the main menu's rows take
// their pictures from the zone art once they have loaded.
TEST_F(WorldSceneTest, HudWidgetsDrawOverTheWorld) {
    WorldScene* scene = enterWorld();
    ASSERT_NE(scene, nullptr);
    ui::UiRoot root(app->uiAssets->theme());
    root.setSize(1280, 720);
    auto* banner = root.rootWidget.add<NoticeBanner>(clock);
    auto* menu = root.rootWidget.add<MainMenu>(38.0f);
    auto* prompt = root.rootWidget.add<ConfirmPrompt>();
    bool inventoryOpen = true;
    menu->setEntries({
        {"Character", "P", "img/ui/ui_character_mockup.png", nullptr, nullptr},
        {"Inventory", "I", "img/ui/ui_inventory_mockup.png", [&] { return inventoryOpen; }, nullptr},
        {"Equipment", "C", "", nullptr, nullptr},
        {"Abilities", "K", "img/ui/ui_abilities_mockup.png", nullptr, nullptr},
        {"Journal", "J", "img/ui/ui_questlog_mockup.png", nullptr, nullptr},
        {"Radar", "M", "", [] { return false; }, nullptr},
    });
    menu->refresh(scene->art());  // hidden: nothing
    EXPECT_FALSE(menu->rows[1]->selected);
    menu->visible = true;
    ASSERT_TRUE(stepUntil([&] {
        menu->refresh(scene->art());
        return menu->rows[0]->icon.texture != 0 && menu->rows[4]->icon.texture != 0;
    }));
    EXPECT_TRUE(menu->rows[1]->selected);
    EXPECT_FALSE(menu->rows[5]->selected);
    EXPECT_EQ(menu->rows[2]->icon.texture, 0);
    inventoryOpen = false;
    menu->refresh(scene->art());
    EXPECT_FALSE(menu->rows[1]->selected);
    inventoryOpen = true;
    menu->refresh(scene->art());

    banner->show("Too far away.");
    prompt->show(ConfirmPurpose::StudyItem, "Study Map of the Marsh? The scroll will be used up.", "Study", "inv-1", nullptr);
    const auto frame = drawnFrame([&](render::Renderer& renderer) { root.render(renderer); });
    keepPicture(frame, "hud-widgets.png");

    // The banner's panel colour over the world; the selected row's fill; a row picture's skin tone.
    const Rgb bannerFill = pixel(frame, 390, 20);
    EXPECT_FALSE(isGround(bannerFill));
    const Rgb selected = pixel(frame, menu->rows[1]->rect.x + 100, menu->rows[1]->rect.y + 3);
    EXPECT_NEAR(selected.r, 0x60, 12);
    EXPECT_NEAR(selected.g, 0x4e, 12);
    EXPECT_NEAR(selected.b, 0x36, 12);

    banner->visible = false;
    prompt->dismiss();
    menu->visible = false;
    auto* escMenu = root.rootWidget.add<EscMenu>();
    escMenu->setAudioSettings({0.8f, false, 0.4f, true, false});
    escMenu->setGuildTagsShown(false);
    escMenu->open();
    keepPicture(drawnFrame([&](render::Renderer& renderer) { root.render(renderer); }), "escape-menu.png");
    EXPECT_EQ(root.focus(), escMenu->fullscreenButton);
}

}  // namespace
}  // namespace talmire::app
