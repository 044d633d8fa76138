/*
 * Tests buildWorldOverlay, which turns a game::World, a Camera, floating texts and the time now
 * into ui::OverlayItems: name plates with health and cast bars, effect icons, quest markers,
 * checks over stations, and floating texts. The fixture injects a measure function, so every text
 * width follows from its byte count, and a FakeClock for the world. Each test adds characters or
 * stations, calls build, and checks the computed screen rectangles. This pins down the layout
 * constants, culling and ordering rules.
 */
#include "ui/BuildWorldOverlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/hud/FloatingTexts.h"
#include "game/world/World.h"
#include "render/Camera.h"
#include "render/MountedLayers.h"
#include "support/FakeClock.h"

namespace talmire::render {
namespace {

// Ten pixels a byte; the camera maps world points to the same screen points on an 800 x 600 view.
class OverlayBuildTest : public ::testing::Test {
protected:
    // The camera centre at half the view size makes world and screen points match. myCharacterId
    // "me" makes the character added as "me" the player's own.
    OverlayBuildTest() {
        camera.screenWidth = 800;
        camera.screenHeight = 600;
        camera.x = 400;
        camera.y = 300;
        world.myCharacterId = "me";
    }
    // Every character starts at 50 of 100 health, so a health fill is half its back. isMe is set
    // only for "me". The reference returned points into world.characters, so tests can change
    // fields after adding; adding an id again replaces that character.
    game::Character& add(const std::string& id, std::string name, double x, double y,
                         std::string type = "npc_villager") {
        game::Character c;
        c.id = id;
        c.name = std::move(name);
        c.type = std::move(type);
        c.x = x;
        c.y = y;
        c.vital_hp = 50;
        c.vital_hp_max = 100;
        c.isMe = id == "me";
        return world.characters[id] = std::move(c);
    }
    // Linear search by name, returning nullptr when no plate was built. Tests that dereference
    // without checking assume the plate exists.
    const ui::OverlayItems::Plate* plate(std::string_view name) const {
        for (const auto& p : items.plates)
            if (p.name == name) return &p;
        return nullptr;
    }
    // Rebuilds items from the current state. target marks one character id as highlighted, and
    // tags switches guild tags on or off.
    void build(std::optional<std::string_view> target = std::nullopt, bool tags = true) {
        buildWorldOverlay(world, camera, texts, measure, target, now, items, sizes, tags);
    }

    testsupport::FakeClock clock{0};
    game::World world{&clock};
    Camera camera;
    game::FloatingTexts texts;
    MeasureText measure = [](std::string_view text, std::size_t) { return 10.0f * static_cast<float>(text.size()); };
    StationImageSize sizes;
    std::int64_t now = 10'000;
    ui::OverlayItems items;
};

// Abel at x 100 gets a plate centred at 132. The name box is 104 wide even though "Abel" measures
// only 40, while a 15-byte name measures 150 and gets 158 = 150 + 8. The health back is 48 wide
// centred under the name (108 to 156), and its fill is half that because of 50 / 100 health.
TEST_F(OverlayBuildTest, PlateGeometryAndBars) {
    add("a", "Abel", 100, 200);
    add("b", "Bartholomew-Jon", 300, 200);
    build();
    const auto* abel = plate("Abel");
    ASSERT_NE(abel, nullptr);
    EXPECT_FLOAT_EQ(abel->x, 132) << "centred on a 64-wide sprite";
    EXPECT_FLOAT_EQ(abel->nameY, 196);
    EXPECT_EQ(abel->nameBox, (ui::Rect{80, 185, 104, 19})) << "96 + 8 wide";
    EXPECT_TRUE(abel->showHealth);
    EXPECT_EQ(abel->healthBack, (ui::Rect{108, 205, 48, 3}));
    EXPECT_EQ(abel->healthFill, (ui::Rect{108, 205, 24, 3}));
    EXPECT_FALSE(abel->highlighted);
    EXPECT_EQ(plate("Bartholomew-Jon")->nameBox.w, 158);

    // Highlighting a target enlarges its health bar to the box width less 8, 104 - 8 = 96, and to
    // most of the box's height.
    build("a");
    abel = plate("Abel");
    EXPECT_TRUE(abel->highlighted);
    EXPECT_EQ(abel->healthBack, (ui::Rect{132 - 48, 189, 96, 15})) << "the target's bar fills the box less 8";
}

// The player's own dead character takes the dead colour. Party members take the party colour
// whatever their type, even a monster. Other players get the player colour. A monster with
// disposition "neutral" is neutral, other monsters are hostile, and a merchant is friendly.
TEST_F(OverlayBuildTest, NameColours) {
    struct Case {
        const char* id;
        const char* type;
        const char* disposition;
        bool dead;
        std::uint32_t colour;
    } cases[] = {
        {"me", "player", "", true, kPlateDead},          {"me", "player", "", false, kPlatePlayer},
        {"friend", "player", "", false, kPlateParty},    {"stranger", "player", "", false, kPlatePlayer},
        {"cow", "npc_monster", "neutral", false, kPlateNeutral},
        {"orc", "npc_monster", "", false, kPlateMonster}, {"smith", "npc_merchant", "", false, kPlateFriendly},
        {"mate", "npc_monster", "", false, kPlateParty},
    };
    // The party lists "friend" and "mate" by id; this is what makes those two take the party
    // colour.
    world.party = game::Party{"p", "me", {{"friend", "Friend", "z"}, {"mate", "Mate", "z"}}};
    for (const auto& c : cases) {
        // Clearing the characters first leaves exactly one plate per case.
        world.characters.clear();
        auto& character = add(c.id, c.id, 100, 100, c.type);
        character.disposition = c.disposition;
        if (c.dead) character.vital_hp = 0;
        build();
        ASSERT_EQ(items.plates.size(), 1u);
        EXPECT_EQ(items.plates[0].nameColor, c.colour) << c.id << " " << c.type;
    }
}

// The guild tag is shown as "<OWL>", 5 bytes and so 50 wide, 18 above the name. The cast bar sits
// above the tag at nameY - 33 and is 4 tall. Its fill is 24 of 96, a quarter, for a cast begun 250
// before now. Effect icons rise 37 above the tag.
TEST_F(OverlayBuildTest, CastBarGuildTagAndTheDead) {
    auto& mage = add("mage", "Mage", 100, 200, "player");
    mage.guild_tag = "OWL";
    mage.cast = game::CastState{"bolt", true, now - 250, 1000, 1, false, 0};
    world.effects.apply("mage", {"slow_ice", "Slow", 0, 0, false, 0, 0}, now);
    build();
    auto* p = plate("Mage");
    EXPECT_EQ(p->subtitle, "<OWL>");
    EXPECT_FLOAT_EQ(p->subtitleWidth, 50);
    EXPECT_FLOAT_EQ(p->subtitleY, 196 - 18);
    EXPECT_TRUE(p->showSecond);
    EXPECT_EQ(p->secondBack, (ui::Rect{132 - 48, 196 - 33, 96, 4}));
    EXPECT_FLOAT_EQ(p->secondFill.w, 24);
    ASSERT_EQ(items.effects.size(), 1u);
    EXPECT_FLOAT_EQ(items.effects[0].y, 196 - 18 - 37) << "icons sit over the tag";

    // With tags off the subtitle is empty, and the cast bar drops 18 to nameY - 15.
    build(std::nullopt, false);
    p = plate("Mage");
    EXPECT_TRUE(p->subtitle.empty());
    EXPECT_FLOAT_EQ(p->secondBack.y, 196 - 15);

    // A melee cast shows no bar, and a dead character loses its health bar, its cast bar and its
    // effect icons.
    mage.cast->isMelee = true;
    build();
    EXPECT_FALSE(plate("Mage")->showSecond);

    mage.is_dead = true;
    build();
    p = plate("Mage");
    EXPECT_FALSE(p->showHealth);
    EXPECT_FALSE(p->showSecond);
    EXPECT_TRUE(items.effects.empty());
}

// With no effects the marker takes the icons' height, 296 - 37. Two icons sit 18 either side of
// the plate centre 332, in the order they were applied, and the marker lifts a further 36 above
// them.
TEST_F(OverlayBuildTest, QuestMarkerAboveTwoEffectIcons) {
    add("giver", "Gil", 300, 300, "npc_questgiver");
    world.quests.quest_markers["giver"] = game::QuestMarker::Available;
    build();
    ASSERT_EQ(items.markers.size(), 1u);
    EXPECT_FLOAT_EQ(items.markers[0].y, 296 - 37) << "no effects: at the icons' height";

    world.effects.apply("giver", {"buff_armor", "Armor", 5, 10000, true, 0, 0}, now - 7500);
    world.effects.apply("giver", {"fear", "Fear", 0, 0, false, 0, 0}, now);
    build();
    ASSERT_EQ(items.effects.size(), 2u);
    const float centre = 332;
    EXPECT_FLOAT_EQ(items.effects[0].x, centre - 18);
    EXPECT_FLOAT_EQ(items.effects[1].x, centre + 18);
    EXPECT_FLOAT_EQ(items.effects[0].y, 296 - 37);
    EXPECT_EQ(items.effects[0].key, "buff_armor");
    EXPECT_TRUE(items.effects[0].showRing);
    // The armour effect was applied 7500 before now with 10000 given, and shows a ring at 0.25,
    // the part of 10000 not yet spent. Fear has no ring and reports 1.
    EXPECT_FLOAT_EQ(items.effects[0].progress, 0.25f);
    EXPECT_FALSE(items.effects[1].showRing);
    EXPECT_FLOAT_EQ(items.effects[1].progress, 1);
    ASSERT_EQ(items.markers.size(), 1u);
    EXPECT_FLOAT_EQ(items.markers[0].y, 296 - 37 - 36);
    EXPECT_EQ(items.markers[0].kind, game::QuestMarker::Available);
}

// Effects and markers are met in id order alongside the characters: targets and markers of ids
// that stand nowhere (before, between and after the characters') are passed over, a dead
// character's effects are not drawn, and a marker shows over quest givers alone.
TEST_F(OverlayBuildTest, EffectsAndMarkersReachTheirOwnCharacters) {
    // Characters a to f stand at x 100 to 600, with plate centres 132 to 632. Effects on "0", "bb"
    // and "z" and the markers on "0", "cc" and "zz" have no character. Dead d's effect is dropped.
    // Only b and e are quest givers with markers: a has a marker but is a villager, and c is a
    // giver with none.
    add("a", "A", 100, 300).guild_tag = "TAG";
    add("b", "B", 200, 300, "npc_questgiver");
    add("c", "C", 300, 300, "npc_questgiver");
    add("d", "D", 400, 300).vital_hp = 0;
    add("e", "E", 500, 300, "npc_questgiver");
    add("f", "F", 600, 300);
    for (const char* target : {"0", "b", "bb", "d", "f", "z"})
        world.effects.apply(target, {"slow_ice", "Slow", 0, 0, false, 0, 0}, now);
    world.effects.apply("b", {"fear", "Fear", 0, 0, false, 0, 0}, now);
    world.effects.apply("e", {"buff_armor", "Armor", 5, 0, true, 0, 0}, now);
    world.quests.quest_markers["0"] = game::QuestMarker::Completed;
    world.quests.quest_markers["a"] = game::QuestMarker::Interact;
    world.quests.quest_markers["b"] = game::QuestMarker::Available;
    world.quests.quest_markers["cc"] = game::QuestMarker::InProgress;
    world.quests.quest_markers["e"] = game::QuestMarker::TurnIn;
    world.quests.quest_markers["zz"] = game::QuestMarker::Completed;
    build();

    struct Icon {
        std::string_view key;
        float x;
    };
    // b's two icons flank 232 in the order they were applied; single icons sit on their centres.
    const std::vector<Icon> icons = {{"slow_ice", 232 - 18}, {"fear", 232 + 18}, {"buff_armor", 532}, {"slow_ice", 632}};
    ASSERT_EQ(items.effects.size(), icons.size());
    for (std::size_t i = 0; i < icons.size(); ++i) {
        EXPECT_EQ(items.effects[i].key, icons[i].key) << i;
        EXPECT_FLOAT_EQ(items.effects[i].x, icons[i].x) << i;
    }
    ASSERT_EQ(items.markers.size(), 2u);
    EXPECT_EQ(items.markers[0].kind, game::QuestMarker::Available);
    EXPECT_FLOAT_EQ(items.markers[0].x, 232);
    EXPECT_EQ(items.markers[1].kind, game::QuestMarker::TurnIn);
    EXPECT_FLOAT_EQ(items.markers[1].x, 532);
}

// Only stations owned by "me" and on screen get a check. A farm plot counts at stage 3 but not 2,
// and alchemy at stage 2 but not 3, so a2 gets none. Checks come in station-id order: "a1" before
// "p1". Each check is lifted 16 pixels plus a per-kind amount, 40 or 36 with the default sizes.
TEST_F(OverlayBuildTest, ReadyStationsOfThePlayerOnly) {
    const auto station = [&](const char* id, game::StationKind kind, const char* owner, int stage, double x) {
        game::Station s;
        s.id = id;
        s.kind = kind;
        s.character_id = owner;
        s.x = x;
        s.y = 100;
        s.growth_stage = stage;
        // Both stage fields are set, so each kind reads its own one.
        s.brew_stage = stage;
        world.stations.add(s, "");
    };
    station("p1", game::StationKind::FarmPlot, "me", 3, 100);
    station("p2", game::StationKind::FarmPlot, "me", 2, 200);
    station("p3", game::StationKind::FarmPlot, "other", 3, 300);
    station("a1", game::StationKind::Alchemy, "me", 2, 400);
    station("a2", game::StationKind::Alchemy, "me", 3, 500);
    station("far", game::StationKind::FarmPlot, "me", 3, 5000);
    build();
    ASSERT_EQ(items.checks.size(), 2u);
    EXPECT_FLOAT_EQ(items.checks[0].x, 400) << "station-id order";
    EXPECT_FLOAT_EQ(items.checks[0].y, 100 - 40 - 16);
    EXPECT_FLOAT_EQ(items.checks[1].x, 100);
    EXPECT_FLOAT_EQ(items.checks[1].y, 100 - 36 - 16);
    // When sizes reports a 50 by 20 image, the lift becomes 10, half the height, plus 16.
    sizes = [](const game::Station&) { return ImageSize{50, 20}; };
    build();
    EXPECT_FLOAT_EQ(items.checks[1].y, 100 - 10 - 16);
}

// The rise follows 75 x (1 - r x r), with r 0.4 at 900 (63) and 0.2 at 1200 (72). The text at 1200
// is half faded, and the one at 1500 is gone. The off-screen text is skipped. "+1 Ore", which
// starts near "+5", is stacked 22 above it. Width is 2 bytes x 10 = 20, and x is the jittered
// start truncated.
TEST_F(OverlayBuildTest, FloatingTextsRiseFadeAndTakeTheirKindsColour) {
    texts.add(1, "+5", {200, 300}, now - 900);
    texts.add(7, "+3g", {500, 300}, now - 1200);
    texts.add(99, "late", {600, 300}, now - 1500);
    texts.add(0, "off", {5000, 300}, now - 100);
    texts.add(6, "+1 Ore", {210, 310}, now - 900);
    build();
    ASSERT_EQ(items.texts.size(), 3u);
    const auto& first = items.texts[0];
    EXPECT_EQ(first.text, "+5");
    EXPECT_EQ(first.color, 0xffffaa44u);
    EXPECT_FLOAT_EQ(first.alpha, 1);
    EXPECT_FLOAT_EQ(first.y, 300 - 63) << "75 x (1 - 0.4 x 0.4)";
    EXPECT_FLOAT_EQ(first.width, 20);
    EXPECT_FLOAT_EQ(first.x, std::trunc(200 + texts.entries()[0].xJitter));
    EXPECT_NEAR(items.texts[1].alpha, 0.5, 1e-6);
    EXPECT_FLOAT_EQ(items.texts[1].y, 300 - 72);
    EXPECT_FLOAT_EQ(items.texts[2].y, std::trunc(310 - 63 - 22)) << "stacked over the first, which is near";
    EXPECT_EQ(items.texts[2].color, 0xff66dd66u);

    // floatingTextColor maps each kind from 0 to 13 to a fixed colour; kinds 1 and 6 above use
    // entries 1 and 6.
    const std::uint32_t colours[] = {0xff4444ff, 0xffffaa44, 0xff2266ff, 0xff00d7ff, 0xffff66b2,
                                     0xff999999, 0xff66dd66, 0xff00d7ff, 0xff66dd66, 0xff3399ff,
                                     0xffffff88, 0xffe0e0e0, 0xff2020e8, 0xff4444ff};
    for (int kind = 0; kind < 14; ++kind) EXPECT_EQ(floatingTextColor(kind), colours[kind]) << kind;
}

// An axis-aligned solid collider rectangle, with typeGiven set.
game::ColliderShape solidRect(double x, double y, double width, double height) {
    game::ColliderShape rect;
    rect.typeGiven = true;
    rect.x = x;
    rect.y = y;
    rect.width = width;
    rect.height = height;
    return rect;
}

// At zoom 2 the plate centres on the frame of the shown step, step 2 being 50 wide: 400 + 25 x 2 =
// 450. A mounted rider drawn from a sheet keeps its plate height. Only a layered rider is lifted,
// by (dy - 8) x 2, where dy comes from footAnchorOffset of the body's and horse's colliders.
TEST_F(OverlayBuildTest, RiderPlateLiftsByTheMountsFoot) {
    game::Spritesheet body;
    body.id = "body";
    body.colliders.push_back(solidRect(0, 30, 20, 10));
    body.animations.push_back({"idle_down", "", {{1, 0, 0, 40, 60}, {2, 0, 0, 50, 60}}});
    game::Spritesheet horse;
    horse.id = "horse";
    horse.colliders.push_back(solidRect(0, 0, 60, 20));
    world.spritesheets.merge({body, horse});
    camera.zoom = 2;
    auto& rider = add("rider", "Rider", 400, 300, "player");
    rider.spritesheet_id = "body";
    rider.spritesheet_selected = "idle_down";
    rider.animation_step = 2;
    build();
    const float standing = plate("Rider")->nameY;
    EXPECT_FLOAT_EQ(plate("Rider")->x, 400 + 50 * 0.5f * 2) << "the shown step's frame width, zoomed";

    rider.mounted = true;
    rider.mount_spritesheet_id = "horse";
    build();
    EXPECT_FLOAT_EQ(plate("Rider")->nameY, standing) << "a sheet-drawn rider is not lifted";
    rider.is_layered = true;
    rider.layered_appearance = game::LayeredAppearance{};
    build();
    const double dy = footAnchorOffset(body.colliders, horse.colliders).dy;
    EXPECT_FLOAT_EQ(plate("Rider")->nameY, standing + static_cast<float>((dy - 8) * 2));
}

// A plate is kept when its box overlaps the 800 x 600 view. Edge's box ends at -6 and is dropped,
// Touch's ends at 4 and is kept. Wide measures 800, so its 808 box centred at -268 reaches x 136.
// Plates come in id order. Horizontal culling needs widths, so off-side names and texts are
// measured. Those above or below the view, including High's tag, are rejected without measuring.
TEST_F(OverlayBuildTest, OffScreenPlatesAreLeftOutAndTextsBelowOrAboveAreNotMeasured) {
    add("near", "Near", 100, 100);
    add("left", "Left", -300, 100);
    add("below", "Below", 100, 700);
    add("edge", "Edge", -90, 100);    // the box's right edge at -90 + 32 + 52 = -6
    add("touch", "Touch", -80, 100);  // ... at 4
    add("over", "Over", 100, 570);    // the box's top at 570 - 4 - 11 = 555, on screen
    const std::string wide(80, 'W');
    add("wide", wide, -300, 100);  // centred at -268, but 808 wide: reaches in from the left
    add("high", "High", 100, -100).guild_tag = "TAG";
    texts.add(0, "above", {100, -500}, now - 100);
    texts.add(0, "beside", {-500, 300}, now - 100);
    std::vector<std::string> measured;
    measure = [&](std::string_view text, std::size_t) {
        measured.emplace_back(text);
        return 10.0f * static_cast<float>(text.size());
    };
    build();
    std::vector<std::string_view> names;
    for (const auto& p : items.plates) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string_view>{"Near", "Over", "Touch", wide}));
    EXPECT_FLOAT_EQ(plate(wide)->nameWidth, 800);
    EXPECT_TRUE(items.texts.empty());
    std::ranges::sort(measured);
    EXPECT_EQ(measured, (std::vector<std::string>{"Edge", "Left", "Near", "Over", "Touch", wide, "beside"}));
}

}  // namespace
}  // namespace talmire::render
