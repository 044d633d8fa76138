#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "WorldSceneFixture.h"
#include "app/session/GameSession.h"
#include "app/session/ZoneArt.h"
#include "app/world/WorldScene.h"
#include "assets/HorseRideManifest.h"
#include "assets/Image.h"
#include "assets/LayerManifest.h"
#include "core/Files.h"
#include "game/world/Character.h"
#include "game/world/CharacterPoints.h"
#include "game/world/HitBoxes.h"
#include "game/world/Interaction.h"
#include "game/world/KeyboardMovement.h"
#include "game/world/World.h"
#include "render/Camera.h"
#include "render/DrawList.h"
#include "render/MountedLayers.h"
#include "render/PaperdollLayers.h"
#include "render/WorldRenderer.h"
#include "ui/BuildWorldOverlay.h"

namespace talmire::app {
namespace {

// The figures of the development server's sample world as they are drawn and moved: the own
// character's facing, horse and walking keys, and the name plate over another player.
class WorldSceneFiguresTest : public WorldSceneTest {
protected:
    void enter() {
        scene = enterWorld();
        ASSERT_NE(scene, nullptr);
        frames(10);  // the fade-in
    }

    game::World& world() { return scene->gameSession().world; }
    const game::Character& own() { return *world().myCharacter(); }

    // Holds an arrow key until the own character walks that way, lets go, and waits until the
    // walk has ended: it then stands facing `direction`.
    void face(const std::string& direction, SDL_Keycode key) {
        const std::size_t stops = receivedNamed("requestStopMovement").size();
        keyDown(key);
        ASSERT_TRUE(stepUntil([&] { return own().walk && own().spritesheet_selected == "walk_" + direction; }));
        keyUp(key);
        ASSERT_TRUE(stepUntilReceived("requestStopMovement", stops + 1));
        ASSERT_TRUE(stepUntil([&] { return !own().walk; }));
        ASSERT_EQ(own().spritesheet_selected, "idle_" + direction);
    }

    // Sends a walk like the one a click on the ground diagonally off the own character makes,
    // (sx, sy) being the signs of the way, stops it once the figure walks that way, and waits
    // until it has stopped: the character then stands facing `direction`. Two held keys are not
    // used for this: the first key's order goes out alone, the second sends nothing until it is
    // answered, and the straight walk goes on meanwhile, so where the figure turns depends on how
    // long the server takes to answer. The walk is slow (six seconds on the server's clock) and
    // stopped by the test: a walk the server ends before the scene has stepped it turns no
    // figure, and a busy machine can take longer than a walk at full speed between two frames.
    // (What a click on the ground sends is the interaction tests' to check.)
    void faceByWalk(const std::string& direction, int sx, int sy) {
        constexpr double kReach = 64;
        constexpr double kSlowSpeed = game::kWalkSpeed / 14;
        const std::size_t walks = receivedNamed("requestCharacterWalkTo").size();
        const std::size_t stops = receivedNamed("requestStopMovement").size();
        const game::WalkOrder order{{own().x + sx * kReach, own().y + sy * kReach}, kSlowSpeed, "click_movement"};
        ASSERT_TRUE(scene->gameSession().requestCharacterWalkTo(order));
        ASSERT_TRUE(stepUntilReceived("requestCharacterWalkTo", walks + 1));
        ASSERT_TRUE(stepUntil([&] { return own().walk && own().spritesheet_selected == "walk_" + direction; }));
        ASSERT_TRUE(scene->gameSession().requestStopMovement());
        ASSERT_TRUE(stepUntilReceived("requestStopMovement", stops + 1));
        ASSERT_TRUE(stepUntil([&] { return !own().walk; }));
        ASSERT_EQ(own().spritesheet_selected, "idle_" + direction);
    }

    // How many pixels of the own character's 64 x 48 cell, below its name plate, differ between
    // two frames drawn with the same camera.
    int changedInCell(const assets::Image& a, const assets::Image& b) {
        const render::Camera& camera = scene->overlayCamera();
        const render::Camera::Point p = camera.worldToScreen(own().x, own().y);
        int changed = 0;
        for (int y = static_cast<int>(p.y) + 10; y < static_cast<int>(p.y + 48 * camera.zoom); ++y) {
            for (int x = static_cast<int>(p.x); x < static_cast<int>(p.x + 64 * camera.zoom); ++x) {
                const Rgb u = pixel(a, x, y), v = pixel(b, x, y);
                if (std::abs(u.r - v.r) + std::abs(u.g - v.g) + std::abs(u.b - v.b) > 48) ++changed;
            }
        }
        return changed;
    }

    // The columns [first, last] in which two frames differ within a band of rows; (0, -1) when
    // nothing differs there.
    static std::pair<int, int> changedColumns(const assets::Image& a, const assets::Image& b, int top, int bottom,
                                              int left, int right) {
        int first = right + 1, last = left - 1;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                const Rgb u = pixel(a, x, y), v = pixel(b, x, y);
                if (std::abs(u.r - v.r) + std::abs(u.g - v.g) + std::abs(u.b - v.b) <= 48) continue;
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
        return first <= last ? std::pair{first, last} : std::pair{0, -1};
    }

    // The world box of the quads the last frame drew for the character `id`; none when it drew none.
    std::optional<game::Bounds> drawnBox(const std::string& id) {
        const render::DrawList& list = scene->art().worldRenderer().entityList();
        float left = std::numeric_limits<float>::infinity(), top = left, right = -left, bottom = -left;
        for (const render::DrawList::Layer layer : list.layers()) {
            if (layer.name != id) continue;
            for (int i = layer.first; i < layer.first + layer.count; ++i) {
                const render::Quad& q = list.quads()[static_cast<std::size_t>(i)];
                left = std::min(left, q.x);
                top = std::min(top, q.y);
                right = std::max(right, q.x + q.w);
                bottom = std::max(bottom, q.y + q.h);
            }
        }
        if (!(left < right && top < bottom)) return std::nullopt;
        const render::Camera& camera = scene->camera();
        const render::Camera::Point a = camera.screenToWorld(left, top), b = camera.screenToWorld(right, bottom);
        return game::Bounds{a.x, a.y, b.x - a.x, b.y - a.y};
    }

    WorldScene* scene = nullptr;
};

// Mounting draws the horse under the rider whichever of the eight ways the rider faces (a walk
// towards the horse mostly ends facing a diagonal): the cell the figure stood in on foot
// changes, because the horse is drawn there.
TEST_F(WorldSceneFiguresTest, TheOwnHorseIsDrawnWhicheverWayTheRiderFacesWhenMounting) {
    enter();
    // The straight ways by key, the diagonals by a walk order (faceByWalk says why).
    const struct {
        const char* direction;
        SDL_Keycode key;
        int sx, sy;
    } cases[] = {
        {"down", SDLK_DOWN, 0, 0},        {"left", SDLK_LEFT, 0, 0},          {"right", SDLK_RIGHT, 0, 0},
        {"up", SDLK_UP, 0, 0},            {"downleft", SDLK_UNKNOWN, -1, 1},  {"upright", SDLK_UNKNOWN, 1, -1},
        {"downright", SDLK_UNKNOWN, 1, 1}, {"upleft", SDLK_UNKNOWN, -1, -1},
    };
    // Each way from the start, and mounted back there: how far a walk goes before its stop
    // arrives depends on the machine's speed, and a long one ends under a farm plot, which is
    // drawn over the figure, or walks added up reach the pond or the portal.
    const double startX = own().x, startY = own().y;
    const auto backToTheStart = [&] {
        ASSERT_EQ(control("POST", "place", {{"x", startX}, {"y", startY}}).value("clients", 0), 1);
        ASSERT_TRUE(stepUntil([&] { return own().x == startX && own().y == startY && !own().walk; }));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        backToTheStart();
        if (c.key != SDLK_UNKNOWN)
            face(c.direction, c.key);
        else
            faceByWalk(c.direction, c.sx, c.sy);
        backToTheStart();
        ASSERT_EQ(own().spritesheet_selected, std::string("idle_") + c.direction);
        frames(2);
        const assets::Image onFoot = drawnFrame();

        scene->gameSession().requestMount("horse-c-1001");
        ASSERT_TRUE(stepUntil([&] { return own().mounted; }));
        int changed = 0;
        const bool drawn = stepUntil([&] { return (changed = changedInCell(onFoot, drawnFrame())) >= 100; });
        keepPicture(drawnFrame(), std::string("mounted-") + c.direction + ".png");
        EXPECT_TRUE(drawn) << changed << " pixels of the cell changed";
        EXPECT_EQ(own().spritesheet_selected, std::string("idle_") + c.direction);

        // Down again without the server's standing horse, which would stand in the next cell.
        emit("resultMountChanged", {{"character_id", "c-1001"},
                                    {"mounted", false},
                                    {"sprinting", false},
                                    {"cause", "dismount"},
                                    {"mount_spritesheet_id", ""},
                                    {"mount_ride_layers", nlohmann::json::object()}},
             true);
        ASSERT_TRUE(stepUntil([&] { return !own().mounted; }));
    }
}

// Riding east into the pond, the figure stops where the server stops the walk, at the west shore
// with the horse's hooves on the dry ground (kept as mounted-west-shore.png to look at).
TEST_F(WorldSceneFiguresTest, ARideIntoThePondFromTheWestStopsAtTheShore) {
    enter();
    scene->gameSession().requestMount("horse-c-1001");
    ASSERT_TRUE(stepUntil([&] { return own().mounted; }));
    ASSERT_EQ(control("POST", "place", {{"x", 420}, {"y", 480}}).value("clients", 0), 1);
    ASSERT_TRUE(stepUntil([&] { return own().x == 420 && own().y == 480 && !own().walk; }));

    const std::size_t stops = receivedNamed("requestCharacterWalkTo").size();
    ASSERT_TRUE(scene->gameSession().requestCharacterWalkTo({{800, 480}, game::kWalkSpeed, "click_movement"}));
    ASSERT_TRUE(stepUntilReceived("requestCharacterWalkTo", stops + 1));
    ASSERT_TRUE(stepUntil([&] { return own().walk.has_value(); }));
    ASSERT_TRUE(stepUntil([&] { return !own().walk; }));
    EXPECT_GT(own().x, 420);
    EXPECT_LT(own().x, 800) << "the water stops the ride";
    frames(4);
    keepPicture(drawnFrame(), "mounted-west-shore.png");
}

// A short tap walks a short way: the stop decided when the key is let go goes out after the
// walk it ends, and the walk ends where the server stopped it, short of the whole keyboard step
// the press ordered (which the walk would have reached had the stop been lost). The server's
// walks move on the test's clock, so the walk has got as far as the test says when the stop
// comes, however long the stop takes to get there.
TEST_F(WorldSceneFiguresTest, ATapOfAKeyEndsTheWalkWhereTheServerStoppedIt) {
    control("POST", "config", {{"logSent", true}});
    enter();
    ASSERT_EQ(control("POST", "pace-walks", {{"ms", 0}}).value("clients", 0), 1);
    const double startX = own().x;
    const std::size_t walks = receivedNamed("requestCharacterWalkTo").size();
    keyDown(SDLK_RIGHT);
    ASSERT_TRUE(stepUntilReceived("requestCharacterWalkTo", walks + 1));
    // A third of the keyboard step's time on the server.
    ASSERT_EQ(control("POST", "pace-walks", {{"ms", 200}}).value("clients", 0), 1);
    keyUp(SDLK_RIGHT);
    ASSERT_TRUE(stepUntilReceived("requestStopMovement"));
    const nlohmann::json log = received();
    std::size_t lastWalk = 0, stop = 0;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i][0] == "requestCharacterWalkTo") lastWalk = i;
        if (log[i][0] == "requestStopMovement") stop = i;
    }
    EXPECT_GT(stop, lastWalk) << log.dump();

    // Where the server's answer to the stop put the character.
    const auto stoppedAt = [&]() -> std::optional<double> {
        const nlohmann::json clients = control("GET", "clients");
        if (!clients.is_array() || clients.empty()) return std::nullopt;
        for (const auto& event : clients.back().value("sent", nlohmann::json::array())) {
            if (event.size() < 2 || event[0] != "resultMoveCharacter" || !event[1].is_string()) continue;
            const nlohmann::json moves = nlohmann::json::parse(event[1].get<std::string>(), nullptr, false);
            if (moves.is_array() && !moves.empty() && moves[0].value("reason", "") == "stop")
                return moves[0].value("x", 0.0);
        }
        return std::nullopt;
    };
    std::optional<double> stoppedX;
    ASSERT_TRUE(stepUntil([&] { return (stoppedX = stoppedAt()) && own().x == *stoppedX && !own().walk; }))
        << "at " << own().x << ", stopped at " << stoppedX.value_or(-1);
    const double moved = own().x - startX;
    EXPECT_GT(moved, 0);
    EXPECT_LT(moved, game::kKeyboardStep - 1);
    frames(10);
    EXPECT_EQ(own().x - startX, moved) << "the walk stays ended";
}

// Another player on foot, drawn from the sample layers, has its name plate over the middle of
// its figure at the default zoom and two steps in: the drawn pixels of the figure (below the
// plate) and of the plate's health bar share a centre.
TEST_F(WorldSceneFiguresTest, ANamePlateIsCentredOverItsFigureAtEveryZoom) {
    enter();
    const nlohmann::json walker = {
        {"id", "c-walker-1"}, {"name", "Tamsin"}, {"type", "player"}, {"zone_id", "mistvale"},
        {"x", 640}, {"y", 330}, {"vital_hp", 100}, {"vital_hp_max", 100}, {"is_layered", true},
        {"spritesheet", {{"id", ""}, {"selected", "idle_down"}, {"animation_step", 1}}},
        {"layered_appearance",
         {{"body", "female"}, {"race", "human"}, {"skin", "skin_2"}, {"skinTint", "#c68642"}, {"hair", "short"},
          {"hairColor", "auburn"}, {"hairTint", "#a0461e"},
          {"layers", {{{"slot", "chest"}, {"key", "tunic_plain"}, {"tint", "#3a6eb0"}}}}}}};
    // Once first, so that the figure's images are loaded and no loading motes rise around it
    // in the frames compared.
    emit("resultAddCharacter", walker, true);
    ASSERT_TRUE(stepUntil([&] { return world().findCharacter("c-walker-1") != nullptr; }));
    frames(50);
    emit("resultRemoveCharacter", {{"character_id", "c-walker-1"}}, true);
    ASSERT_TRUE(stepUntil([&] { return world().findCharacter("c-walker-1") == nullptr; }));
    frames(20);
    for (const int zoomSteps : {0, 2}) {
        SCOPED_TRACE(zoomSteps);
        while (scene->zoom() < zoomSteps) pressKey(SDLK_PAGEUP);
        frames(3);
        const assets::Image without = drawnFrame();
        emit("resultAddCharacter", walker, true);
        ASSERT_TRUE(stepUntil([&] { return world().findCharacter("c-walker-1") != nullptr; }));
        frames(20);  // the images and the fade-in
        const assets::Image with = drawnFrame();
        keepPicture(with, "plate-over-figure-" + std::to_string(zoomSteps) + ".png");

        const render::Camera& camera = scene->overlayCamera();
        const render::Camera::Point p = camera.worldToScreen(640, 330);
        const int left = static_cast<int>(p.x) - 8, right = static_cast<int>(p.x + 64 * camera.zoom) + 8;
        const auto [figureLeft, figureRight] =
            changedColumns(without, with, static_cast<int>(p.y) + 10, static_cast<int>(p.y + 46 * camera.zoom),
                           left, right);
        // The plate's health bar, 48 pixels wide and 3 high, whose top lies 9 pixels below the name's
        // baseline, 4 above the figure's cell.
        const int barRow = static_cast<int>(std::floor(p.y + 6));
        const auto [plateLeft, plateRight] = changedColumns(without, with, barRow, barRow + 1, left - 40, right + 40);
        ASSERT_LT(figureLeft, figureRight);
        ASSERT_LT(plateLeft, plateRight);
        // Each is snapped to whole pixels on its own, and the view's middle follows the own figure's
        // middle, which need not fall on one: their middles may part by a pixel and a half.
        EXPECT_NEAR((figureLeft + figureRight) / 2.0, (plateLeft + plateRight) / 2.0, 1.5)
            << "figure " << figureLeft << ".." << figureRight << ", plate " << plateLeft << ".." << plateRight;

        emit("resultRemoveCharacter", {{"character_id", "c-walker-1"}}, true);
        ASSERT_TRUE(stepUntil([&] { return world().findCharacter("c-walker-1") == nullptr; }));
        frames(20);
    }
}

// Every figure of the sample world leaves room above it for the plate the client draws at the
// top of its frame (a rider's higher, over the horse): the health bar under the name ends above
// the figure's topmost drawn pixel, people standing and riding in each facing, the horse, the wolf
// and the figures of one image. Measured with the client's own placement of plates and layers on
// the sample art, at zoom 1, where a figure has the fewest pixels under its plate.
TEST_F(WorldSceneFiguresTest, EveryFigureLeavesRoomAboveItForItsPlate) {
    enter();
    const auto text = [&](const std::string& path) {
        auto read = core::readFileBytes(art / path);
        EXPECT_TRUE(read) << path;
        return read.value_or("");
    };
    std::map<std::string, assets::Image> images;
    // The first row of the w x h rectangle at (x, y) of the image with a drawn pixel; h when none has.
    const auto firstDrawnRow = [&](const std::string& path, double x, double y, double w, double h) {
        if (!images.contains(path)) {
            auto decoded = assets::decodeImage(text(path));
            EXPECT_TRUE(decoded) << path;
            images[path] = decoded.value_or(assets::Image{});
        }
        const assets::Image& image = images[path];
        for (int row = 0; row < static_cast<int>(h); ++row) {
            for (int col = 0; col < static_cast<int>(w); ++col) {
                const int px = static_cast<int>(x) + col, py = static_cast<int>(y) + row;
                if (px >= image.width || py >= image.height) continue;
                if (image.pixels[(static_cast<std::size_t>(py) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(px)) * 4 + 3] > 0)
                    return static_cast<double>(row);
            }
        }
        return h;
    };
    constexpr double kNone = std::numeric_limits<double>::infinity();
    const auto topOf = [&](const std::vector<render::PaperdollLayer>& layers) {
        double top = kNone;
        for (const auto& l : layers) {
            const double row = firstDrawnRow(l.source.image, l.frame.x, l.frame.y, l.frame.w, l.frame.h);
            if (row < l.frame.h) top = std::min(top, l.y + row);
        }
        return top;
    };
    const auto manifest = assets::readLayerManifest(text("img/characters/layers/manifest.json"));
    ASSERT_TRUE(manifest) << manifest.error();

    const render::Camera camera;  // world units are screen pixels
    std::set<std::string> kinds;
    for (const auto* entry : world().characters.inOrder()) {
        const game::Character& c = entry->second;
        if (c.is_dead || !(c.vital_hp > 0)) continue;  // a body has no bar
        SCOPED_TRACE(c.id);
        const game::Spritesheet* sheet = world().spritesheets.find(c.spritesheet_id);
        const game::Spritesheet* mountSheet = c.mounted ? world().spritesheets.find(c.mount_spritesheet_id) : nullptr;
        const auto plate = render::buildNamePlate(c, sheet, camera, 0, 0, false, false, mountSheet, false);
        ASSERT_TRUE(plate.showHealth);
        const double barBottom = plate.healthBack.y + plate.healthBack.h;

        std::map<std::string, double> tops;  // by facing or animation
        if (c.usesPaperdoll() && c.mounted) {
            ASSERT_NE(mountSheet, nullptr);
            const auto ride = assets::readHorseRideManifest(text(c.mount_ride_layers.meta));
            ASSERT_TRUE(ride) << ride.error();
            const std::vector<game::ColliderShape> riderShapes = sheet != nullptr ? sheet->colliders : std::vector<game::ColliderShape>{};
            for (const std::string dir : {"down", "left", "right", "up"}) {
                tops[dir] = topOf(render::mountedLayers(*c.layered_appearance, *manifest, *ride, c.mount_ride_layers, *mountSheet,
                                                        riderShapes, "idle_" + dir, 1, c.x, c.y, false));
            }
            kinds.insert("riding");
        } else if (c.usesPaperdoll()) {
            for (const std::string dir : {"down", "left", "right", "up"})
                tops[dir] = topOf(render::paperdollLayers(*c.layered_appearance, *manifest, "idle_" + dir, 1, c.x, c.y));
            kinds.insert("standing");
        } else if (sheet != nullptr && !sheet->animations.empty()) {
            for (const auto& animation : sheet->animations) {
                if (!animation.title.starts_with("idle_") && !animation.title.starts_with("walk_")) continue;
                // A sheet without an image of its own frames the character's picture.
                const std::string& image = !animation.image_path.empty() ? animation.image_path
                                           : !sheet->image_path.empty()  ? sheet->image_path
                                                                         : c.image_filepath;
                for (const auto& f : animation.steps) {
                    const double row = firstDrawnRow(image, f.x, f.y, f.width, f.height);
                    if (row < f.height) tops[animation.title] = std::min(tops.contains(animation.title) ? tops[animation.title] : kNone, c.y + row);
                }
            }
            kinds.insert(sheet->id);
        } else {
            tops["image"] = c.y + firstDrawnRow(c.image_filepath, 0, 0, 4096, 4096);
            kinds.insert("image");
        }
        ASSERT_FALSE(tops.empty());
        for (const auto& [way, top] : tops) {
            ASSERT_LT(top, kNone) << way << ": nothing drawn";
            EXPECT_GE(top, barBottom + 1) << way << ": the figure's top at " << top - c.y << " from its position, the bar's bottom at "
                                          << barBottom - c.y;
        }
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"horse_bay", "person_plain", "riding", "standing", "wolf_grey"}));
}

// Every figure of the sample world stands on its feet and is framed as it is drawn: its sheet has
// a collider, its feet, at the bottom of the box the figure is drawn in, and the frame the client
// measures it by (its hit box, the middle the camera follows and effects aim at)
// holds the box the figure was drawn in this frame with the same middle; a figure drawn from a
// picture is framed by exactly that picture.
TEST_F(WorldSceneFiguresTest, EveryFigureStandsOnItsFeetInAFrameAroundItsDrawing) {
    enter();
    ASSERT_TRUE(stepUntil([&] {
        return world().findCharacter("npc-merchant-1") && world().findCharacter("npc-sage-1") &&
               world().findCharacter("horse-c-1001");
    }));
    frames(20);  // every picture loaded and faded in
    drawnFrame();
    std::set<std::string> checked;
    for (const auto* entry : world().characters.inOrder()) {
        const game::Character& c = entry->second;
        SCOPED_TRACE(c.id);
        const game::Spritesheet* sheet = world().spritesheets.find(c.spritesheet_id);
        ASSERT_NE(sheet, nullptr) << "sheet '" << c.spritesheet_id << "'";
        ASSERT_FALSE(sheet->colliders.empty());
        const auto frame = game::currentFrame(c, sheet);
        ASSERT_TRUE(frame);
        if (c.mounted) continue;  // a rider is drawn with the horse under her
        const auto drawn = drawnBox(c.id);
        ASSERT_TRUE(drawn);
        const game::Bounds framed = game::characterSpriteBox(c, sheet);
        EXPECT_NEAR(framed.x + framed.w / 2, drawn->x + drawn->w / 2, 0.5);
        EXPECT_NEAR(framed.y + framed.h / 2, drawn->y + drawn->h / 2, 0.5);
        EXPECT_LE(drawn->w, framed.w + 0.5);
        EXPECT_NEAR(framed.h, drawn->h, 0.5);
        if (sheet->image_path.empty() && !c.usesPaperdoll()) {
            const auto bytes = core::readFileBytes(art / c.image_filepath);
            ASSERT_TRUE(bytes) << c.image_filepath;
            const auto picture = assets::decodeImage(*bytes);
            ASSERT_TRUE(picture);
            EXPECT_EQ(frame->width, picture->width);
            EXPECT_EQ(frame->height, picture->height);
        }
        // The feet: the collider's bottom edge at the bottom of the box the figure is drawn in, or
        // a row or two above it where the picture leaves blank rows below the feet; its middle
        // within the drawing.
        const game::Vec2 feet = game::feetPoint(c, sheet);
        EXPECT_LE(feet.y, drawn->y + drawn->h + 0.5);
        EXPECT_GE(feet.y, drawn->y + drawn->h - 2.5);
        EXPECT_GT(feet.x, drawn->x);
        EXPECT_LT(feet.x, drawn->x + drawn->w);
        checked.insert(c.id);
    }
    for (const char* id : {"c-1001", "npc-wolf-1", "npc-wolf-2", "npc-merchant-1", "npc-sage-1", "horse-c-1001"})
        EXPECT_TRUE(checked.contains(id)) << id;
}

// A click on open ground walks the own figure there: the camera follows the middle of the figure
// as drawn, so the walk brings that middle to the ground point that was under the pointer. Spell
// and hit effects meet the own figure and the trader on their bodies, above their feet.
TEST_F(WorldSceneFiguresTest, AClickWalkBringsTheFiguresMiddleToTheClickedGround) {
    enter();
    // South of the start, on the path between the trader and the pond.
    const auto ground = screenPointWhere(*scene, {470, 560}, [&](game::Vec2 p) {
        return !scene->interactionAt(p) && !scene->characterAt(p, {});
    });
    ASSERT_TRUE(ground);
    const render::Camera::Point clicked = scene->overlayCamera().screenToWorld(ground->x, ground->y);
    const std::size_t walks = receivedNamed("requestCharacterWalkTo").size();
    mouseClick(ground->x, ground->y);
    ASSERT_TRUE(stepUntilReceived("requestCharacterWalkTo", walks + 1));
    const nlohmann::json sent = nlohmann::json::parse(lastPayload("requestCharacterWalkTo"))[0];
    const game::Vec2 to{sent["x"].get<double>(), sent["y"].get<double>()};
    ASSERT_TRUE(stepUntil([&] { return !own().walk && std::hypot(own().x - to.x, own().y - to.y) < 1; }))
        << "at " << own().x << ", " << own().y << ", sent to " << to.x << ", " << to.y;
    frames(3);
    keepPicture(drawnFrame(), "click-walk.png");

    const auto figure = drawnBox(own().id);
    ASSERT_TRUE(figure);
    const double zoom = scene->overlayCamera().zoom;
    const double offX = (figure->x + figure->w / 2 - clicked.x) * zoom;
    const double offY = (figure->y + figure->h / 2 - clicked.y) * zoom;
    EXPECT_LE(std::hypot(offX, offY), 3.0) << "the figure's middle " << offX << ", " << offY
                                           << " pixels off the clicked point";

    for (const std::string& id : {own().id, std::string("npc-merchant-1")}) {
        SCOPED_TRACE(id);
        const game::Character* c = world().findCharacter(id);
        ASSERT_NE(c, nullptr);
        const auto drawn = drawnBox(id);
        ASSERT_TRUE(drawn);
        const game::Spritesheet* sheet = world().spritesheets.find(c->spritesheet_id);
        const game::Vec2 anchor = game::characterAnchor(*c, sheet);
        const double feetTop = anchor.y - (game::feetPoint(*c, sheet).y - anchor.y);
        const game::Vec2 effect = world().effectPoint(*c);
        EXPECT_TRUE(game::boxContains(*drawn, effect)) << effect.x << ", " << effect.y;
        EXPECT_LT(effect.y, feetTop) << "above the feet";
    }
}

}  // namespace
}  // namespace talmire::app
