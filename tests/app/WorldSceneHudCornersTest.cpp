#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "WorldSceneFixture.h"
#include "app/hud/AbilityBar.h"
#include "app/hud/BrassButton.h"
#include "app/hud/ClockHud.h"
#include "app/hud/ClockIcon.h"
#include "app/hud/FrameName.h"
#include "app/hud/PlayerFrame.h"
#include "app/hud/RadarHud.h"
#include "app/hud/RadarStud.h"
#include "app/hud/SprintButton.h"
#include "app/hud/TargetFrame.h"
#include "app/hud/WarZoneHud.h"
#include "app/hud/BrassBar.h"
#include "app/hud/VitalBar.h"
#include "app/session/GameSession.h"
#include "app/world/WorldScene.h"
#include "core/JsonFields.h"
#include "ui/Label.h"
#include "ui/Tooltip.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

ui::Rect centreOf(const ui::Widget& w) { return {w.rect.x + w.rect.w / 2, w.rect.y + w.rect.h / 2, 0, 0}; }

// The HUD corners against the development server's sample world: the own frame, the ability bar
// with its icon and tooltip, the radar over the sample ground, the clock, the war zone and the
// riding buttons on the player's own horse.
TEST_F(WorldSceneTest, HudCornersShowTheWorldAndTheRidingButtonsRide) {
    WorldScene* scene = enterWorld();
    ASSERT_NE(scene, nullptr);
    const WorldScene::Widgets w = scene->widgets();
    ASSERT_TRUE(stepUntil([&] { return w.playerFrame->visible; }));
    EXPECT_EQ(w.playerFrame->nameLabel->text, "Ayla");
    EXPECT_EQ(w.playerFrame->hpBar->text, "100 / 100");
    EXPECT_EQ(w.playerFrame->spBar->text, "60 / 60");
    EXPECT_FALSE(w.targetFrame->visible);

    // The sample world's hour 8 of month 3: a morning icon in spring, each with its tooltip.
    ASSERT_TRUE(stepUntil([&] {
        return w.clockHud->timeIconWidget->texture != 0 && w.clockHud->seasonIconWidget->texture != 0 &&
               w.abilityBar->slot(1).icon != 0 && w.radarHud->backdropTexture() != 0;
    }));
    EXPECT_EQ(w.clockHud->timeIconWidget->tooltip, "Morning (8:00)");
    EXPECT_EQ(w.clockHud->seasonIconWidget->tooltip, "Spring (1/3/12)");
    const ui::Rect timeIcon = centreOf(*w.clockHud->timeIconWidget);
    mouseMove(timeIcon.x, timeIcon.y);
    frames(2);
    ASSERT_TRUE(w.tooltip->visible);
    EXPECT_EQ(w.tooltip->lines, std::vector<std::string>{"Morning (8:00)"});

    // The ability bar: slot 1 holds the sample ability with its icon; its tooltip starts with the title.
    EXPECT_EQ(w.abilityBar->slot(1).abilityId, "strike");
    EXPECT_EQ(w.abilityBar->slot(1).iconPath, "img/icons/abilities/strike.webp");
    const ui::Rect bar = w.abilityBar->rect;
    mouseMove(bar.x + 6 + 26, bar.y + 6 + 26);
    frames(2);
    ASSERT_TRUE(w.tooltip->visible);
    ASSERT_FALSE(w.tooltip->lines.empty());
    EXPECT_EQ(w.tooltip->lines[0], "Strike");
    // A click on a free slot or on the bar's margin uses nothing.
    const std::size_t uses = receivedNamed("requestUseAbility").size();
    mouseClick(bar.x + 6 + 58 + 26, bar.y + 30);
    mouseClick(bar.x + 3, bar.y + 30);
    frames(3);
    EXPECT_EQ(receivedNamed("requestUseAbility").size(), uses);
    mouseMove(640, 300);

    // The radar: the zone's background colour on the disc, the ground inside it, the own dot in the middle.
    EXPECT_EQ(w.radarHud->discColour(), 0xff2a4a2eu);
    ASSERT_FALSE(w.radarHud->dots().empty());
    EXPECT_EQ(w.radarHud->dots().back().type, 0);
    const assets::Image frame = drawnFrame();
    const float discX = w.radarHud->rect.x + 14, discY = w.radarHud->rect.y + 22;
    const Rgb middle = pixel(frame, static_cast<int>(discX + 74), static_cast<int>(discY + 74));
    EXPECT_GT(middle.r + middle.g + middle.b, 700) << "the own dot is white";
    const Rgb ground = pixel(frame, static_cast<int>(discX + 74), static_cast<int>(discY + 100));
    // The sample ground's path, far brighter than the bare disc (46, 74, 42).
    EXPECT_GT(ground.r + ground.g + ground.b, 46 + 74 + 42 + 150) << ground.r << "," << ground.g << "," << ground.b;

    // The war zone: its holder and the locked countdown, from the server's result.
    emit("resultWarZoneState", {{"owner", "monsters"}, {"meter", 40}, {"filling_side", "players"},
                                {"contested", true}, {"lock_remaining_ms", 61000}}, true);
    ASSERT_TRUE(stepUntil([&] { return w.warZoneHud->visible && w.warZoneHud->titleLabel->text == "Held by Monsters"; }));
    EXPECT_TRUE(w.warZoneHud->contestedLabel->visible);
    EXPECT_EQ(w.warZoneHud->meterBar->text.rfind("Locked 1:0", 0), 0u) << w.warZoneHud->meterBar->text;
    EXPECT_EQ(w.warZoneHud->meterBar->fraction, 0);

    // Riding: the player's horse seats them; "Dismount" and "Sprint" appear and the meter is full.
    EXPECT_FALSE(w.dismountButton->visible);
    EXPECT_FALSE(w.sprintButton->visible);
    scene->gameSession().requestMount("horse-c-1001");
    ASSERT_TRUE(stepUntil([&] { return w.sprintButton->visible && w.sprintButton->meter > 0.99; }));
    EXPECT_TRUE(w.dismountButton->visible);
    EXPECT_TRUE(w.sprintButton->enabled);
    EXPECT_FALSE(w.sprintButton->sprinting);
    EXPECT_TRUE(w.abilityBar->dimmed);
    keepPicture(drawnFrame(), "hud-corners.png");

    mouseClick(centreOf(*w.sprintButton).x, centreOf(*w.sprintButton).y);
    ASSERT_TRUE(stepUntilReceived("requestSprint"));
    const auto sent = core::parseJson(receivedNamed("requestSprint").back()[0].get<std::string>());
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->dump(), R"({"on":true})");
    ASSERT_TRUE(stepUntil([&] { return w.sprintButton->sprinting; }));
    keepPicture(drawnFrame(), "hud-sprinting.png");

    mouseClick(centreOf(*w.dismountButton).x, centreOf(*w.dismountButton).y);
    ASSERT_TRUE(stepUntilReceived("requestDismount"));
    ASSERT_TRUE(stepUntil([&] { return !w.dismountButton->visible && !w.sprintButton->visible; }));
    EXPECT_FALSE(w.abilityBar->dimmed);
}

// The wheel over the wide clock and the radar's studs step the radar's zoom, which the settings
// file follows; the compact clock leaves the wheel alone.
TEST_F(WorldSceneTest, ClockWheelAndRadarStudsStepTheRadarZoom) {
    WorldScene* scene = enterWorld();
    ASSERT_NE(scene, nullptr);
    const WorldScene::Widgets w = scene->widgets();
    frames(2);
    const int start = scene->hud().radarZoomLevel;
    const auto savedLevel = [&] {
        std::ifstream in(services.hudSettingsPath);
        const auto json = nlohmann::json::parse(in, nullptr, false);
        return json.is_object() && json.contains("radar_zoom_level") ? json["radar_zoom_level"].get<int>() : -1;
    };

    const ui::Rect clockCentre = centreOf(*w.clockHud);
    wheel(clockCentre.x, clockCentre.y, -1);
    EXPECT_EQ(scene->hud().radarZoomLevel, std::max(start - 1, 0));
    wheel(clockCentre.x, clockCentre.y, -1);
    wheel(clockCentre.x, clockCentre.y, -1);
    EXPECT_EQ(scene->hud().radarZoomLevel, 0);
    EXPECT_EQ(savedLevel(), 0);
    frames(2);
    EXPECT_TRUE(w.radarHud->zoomOut->disabled);

    // The studs: plus twice reaches 2 and greys itself; a third click is ignored.
    for (int i = 0; i < 3; ++i) {
        const ui::Rect plus = centreOf(*w.radarHud->zoomIn);
        mouseClick(plus.x, plus.y);
        frames(1);
    }
    EXPECT_EQ(scene->hud().radarZoomLevel, 2);
    EXPECT_EQ(savedLevel(), 2);
    EXPECT_TRUE(w.radarHud->zoomIn->disabled);
    const ui::Rect minus = centreOf(*w.radarHud->zoomOut);
    mouseClick(minus.x, minus.y);
    EXPECT_EQ(scene->hud().radarZoomLevel, 1);
    EXPECT_EQ(savedLevel(), 1);

    // Compact, the clock does not take the wheel: the radar's zoom stays.
    pressKey(SDLK_m);
    EXPECT_FALSE(w.radarHud->visible);
    w.clockHud->setCompact(true);
    frames(1);
    const ui::Rect compact = centreOf(*w.clockHud);
    wheel(compact.x, compact.y, 1);
    wheel(compact.x, compact.y, -1);
    EXPECT_EQ(scene->hud().radarZoomLevel, 1);
    EXPECT_EQ(savedLevel(), 1);
}

}  // namespace
}  // namespace talmire::app
