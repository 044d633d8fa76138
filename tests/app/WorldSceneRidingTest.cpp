#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "WorldSceneFixture.h"
#include "app/world/GameSession.h"
#include "app/world/WorldScene.h"
#include "game/world/Character.h"
#include "game/world/KeyboardMovement.h"
#include "game/world/World.h"
#include "render/Camera.h"
#include "render/MountedLayers.h"

namespace talmire::app {
namespace {

// The own character against the development server's sample world: its facing, its horse and
// its walking keys.
class WorldSceneRidingTest : public WorldSceneTest {
protected:
    void enter() {
        scene = enterWorld();
        ASSERT_NE(scene, nullptr);
        frames(10);  // the fade-in
    }

    game::World& world() { return scene->gameSession().world; }
    const game::Character& own() { return *world().myCharacter(); }

    // Holds one or two arrow keys until the own character walks that way, lets go, and waits
    // until the walk has ended: it then stands facing `direction`.
    void face(const std::string& direction, SDL_Keycode key, SDL_Keycode second) {
        const std::size_t stops = receivedNamed("requestStopMovement").size();
        keyDown(key);
        if (second != SDLK_UNKNOWN) keyDown(second);
        ASSERT_TRUE(stepUntil([&] { return own().walk && own().spritesheet_selected == "walk_" + direction; }));
        keyUp(key);
        if (second != SDLK_UNKNOWN) keyUp(second);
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

    WorldScene* scene = nullptr;
};

// Mounting draws the horse under the rider whichever of the eight ways the rider faces (a walk
// towards the horse mostly ends facing a diagonal): the cell the figure stood in on foot
// changes, because the horse is drawn there.
TEST_F(WorldSceneRidingTest, TheOwnHorseIsDrawnWhicheverWayTheRiderFacesWhenMounting) {
    enter();
    const struct {
        const char* direction;
        SDL_Keycode key;
        SDL_Keycode second;
    } cases[] = {
        {"down", SDLK_DOWN, SDLK_UNKNOWN},    {"left", SDLK_LEFT, SDLK_UNKNOWN},
        {"right", SDLK_RIGHT, SDLK_UNKNOWN},  {"up", SDLK_UP, SDLK_UNKNOWN},
        {"downleft", SDLK_DOWN, SDLK_LEFT},   {"upright", SDLK_UP, SDLK_RIGHT},
        {"downright", SDLK_DOWN, SDLK_RIGHT}, {"upleft", SDLK_UP, SDLK_LEFT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        face(c.direction, c.key, c.second);
        frames(2);
        const assets::Image onFoot = drawnFrame();

        scene->gameSession().requestMount("horse-c-1001");
        ASSERT_TRUE(stepUntil([&] { return own().mounted; }));
        int changed = 0;
        const bool drawn = stepUntil([&] { return (changed = changedInCell(onFoot, drawnFrame())) >= 100; },
                                     std::chrono::seconds(10));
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

// A short tap walks a short way: the stop decided when the key is let go goes out after the
// walk it ends, and the walk ends where the server stopped it, short of the whole keyboard step
// the press ordered (which the walk would have reached had the stop been lost).
TEST_F(WorldSceneRidingTest, ATapOfAKeyEndsTheWalkWhereTheServerStoppedIt) {
    enter();
    const double startX = own().x;
    const std::size_t walks = receivedNamed("requestCharacterWalkTo").size();
    keyDown(SDLK_RIGHT);
    ASSERT_TRUE(stepUntilReceived("requestCharacterWalkTo", walks + 1));
    keyUp(SDLK_RIGHT);
    ASSERT_TRUE(stepUntilReceived("requestStopMovement"));
    const nlohmann::json log = received();
    std::size_t lastWalk = 0, stop = 0;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i][0] == "requestCharacterWalkTo") lastWalk = i;
        if (log[i][0] == "requestStopMovement") stop = i;
    }
    EXPECT_GT(stop, lastWalk) << log.dump();

    ASSERT_TRUE(stepUntil([&] { return !own().walk; }));
    const double moved = own().x - startX;
    EXPECT_GT(moved, 0);
    EXPECT_LT(moved, game::kKeyboardStep - 1);
    frames(10);
    EXPECT_EQ(own().x - startX, moved) << "the walk stays ended";
}

}  // namespace
}  // namespace talmire::app
