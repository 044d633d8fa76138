#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FrontEndFixture.h"
#include "assets/Image.h"
#include "game/sprites/Vec2.h"
#include "net/Session.h"
#include "net/LiveGameServer.h"
#include "render/Renderer.h"

namespace talmire::app {

class GameSession;
class LoadingScene;
class WorldScene;

// The App in a hidden window against the development server, which serves the sample art of
// tools/make-zone-art.js: a player signed in and brought into the world through the real
// loading scene, real SDL events pushed into the App, results emitted through the server's
// test controls, the server's log of what the client sent, and the drawn frame read back.
//
// Every frame is paced: the fake clock never runs ahead of real time, because the server's pings
// come in real time and a clock racing ahead would declare the connection lost. Waits are for
// observable results (stepUntil), never for fixed times.
class WorldSceneTest : public FrontEndTest {
public:
    struct Rgb {
        int r = 0, g = 0, b = 0;
    };
    struct ScreenPoint {
        float x = 0, y = 0;
    };

protected:
    void SetUp() override;
    // The first half of SetUp: the test's folder, the pacing's start, the sample art and the
    // server serving it; SetUp then makes the App.
    void startServer();

    // Paced: waits until real time has caught up with the fake clock's step, then runs a frame.
    void step(App& app, std::int64_t ms = 40) override;
    // Runs `count` paced frames.
    void frames(int count);
    // Runs frames of `frameMs` until `done` holds; false once the suite's patience has passed on
    // the scene's clock, and so in real time too. Longer frames make a wait for many seconds on
    // the scene's clock take fewer frames.
    bool stepUntil(const std::function<bool()>& done, std::int64_t frameMs = 40);

    // Signing in and entering the world.
    net::AccountSession signIn(const std::string& user, std::string password);
    // A session selected on the server for Ayla's first character ("c-1001"), connecting.
    std::unique_ptr<GameSession> connectingSession(bool connect = true);
    LoadingScene* openLoading(std::unique_ptr<GameSession> session);
    // Loads into the world and returns the world scene once it is on top (null on a time-out).
    WorldScene* enterWorld();
    template <class T>
    T* top() {
        return app->scenes.empty() ? nullptr : dynamic_cast<T*>(app->scenes.back().get());
    }

    // Real SDL events through SDL_PushEvent, each followed by one frame. Positions are in
    // logical units; they are mapped to the window the way the App maps them back.
    void keyDown(SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false);
    void keyUp(SDL_Keycode sym, Uint16 mod = KMOD_NONE);
    // Down and up.
    void pressKey(SDL_Keycode sym, Uint16 mod = KMOD_NONE);
    void typeText(const std::string& text);
    void mouseMove(float x, float y);
    void mouseDown(float x, float y, Uint8 button = SDL_BUTTON_LEFT, Uint8 clicks = 1);
    void mouseUp(float x, float y, Uint8 button = SDL_BUTTON_LEFT);
    // Motion there, then down and up.
    void mouseClick(float x, float y, Uint8 button = SDL_BUTTON_LEFT, Uint8 clicks = 1);
    // dy > 0 scrolls away from the player (up).
    void wheel(float x, float y, float dy);
    void focusLost();

    // A whole screen point, clear of every widget of the scene, whose world point satisfies
    // `wanted`: searched outwards from the screen point of `near`.
    static std::optional<ScreenPoint> screenPointWhere(WorldScene& scene, game::Vec2 near,
                                                       const std::function<bool(game::Vec2)>& wanted);

    // The server's test controls, /__test/game/<path>.
    nlohmann::json control(const std::string& method, const std::string& path, const nlohmann::json& body = nullptr);
    // A result to every connected client: the payload as a JSON value, or as its JSON text.
    void emit(const std::string& name, const nlohmann::json& payload, bool asText = false);
    // What the server received from the last client that connected: [[name, args...], ...].
    nlohmann::json received();
    // The received events of that name, each as its argument list.
    std::vector<nlohmann::json> receivedNamed(const std::string& name);
    // The JSON text of the last event of that name the server received; empty when none came.
    std::string lastPayload(const std::string& name);
    // Runs frames until the server has received `count` events of that name.
    bool stepUntilReceived(const std::string& name, std::size_t count = 1);

    // The scene stack drawn again into the window (not presented), then `over` when given, and
    // read back: logical size.
    assets::Image drawnFrame(const std::function<void(render::Renderer&)>& over = {});
    static Rgb pixel(const assets::Image& image, int x, int y);
    // Writes the image as a PNG to TALMIRE_TEST_ARTEFACTS, where it is kept for people to look at.
    static void keepPicture(const assets::Image& image, const std::string& fileName);

    std::filesystem::path art;
    std::unique_ptr<net::testing::LiveGameServer> server;
    std::unique_ptr<App> app;

private:
    void push(SDL_Event event);
    SDL_Event keyDownEvent(SDL_Keycode sym, Uint16 mod, bool repeat) const;
    SDL_Event keyUpEvent(SDL_Keycode sym, Uint16 mod) const;
    void toWindow(float x, float y, int& wx, int& wy) const;

    std::chrono::steady_clock::time_point realStart;
    std::int64_t fakeStart = 0;
};

}  // namespace talmire::app
