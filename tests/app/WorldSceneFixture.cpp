/*
 * Runs the App in a test against a live development server. SetUp first calls startServer, then
 * fills the Services with the standard account and transport makers, a private asset cache, a HUD
 * settings path and makers for the real login service and world scene, and then builds the App.
 * Every frame goes through step, which waits until real time since startServer has caught up with
 * the fake clock's next position; stepUntil, enterWorld and stepUntilReceived all wait through it.
 * The input helpers build SDL events, map logical positions to window ones and push each event
 * before one frame. control, emit and received talk to the server's test endpoints, while
 * drawnFrame, pixel and keepPicture read back and save what the scenes draw. startServer must run
 * before step, because it sets both start times the pacing compares.
 */
#include "WorldSceneFixture.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "app/AsyncAccountService.h"
#include "app/AsyncLoginService.h"
#include "app/frontend/LoadingScene.h"
#include "app/session/GameSession.h"
#include "app/world/WorldScene.h"
#include "render/Camera.h"
#include "render/Renderer.h"
#include "support/Patience.h"
#include "ui/UiRoot.h"

namespace talmire::app {

void WorldSceneTest::SetUp() {
    // An ASSERT inside startServer only returns from that helper, so SetUp must check for a fatal
    // failure itself before it touches the server.
    startServer();
    if (HasFatalFailure()) return;

    services.config = {"custom", server->baseUrl(), server->baseUrl()};
    // The standard services are built only to borrow some of their makers; the login service and
    // world scene makers are replaced below.
    Services standard = Services::standard(services.config, clock, folder->path());
    services.makeAccountService = standard.makeAccountService;
    services.makeTransport = standard.makeTransport;
    // The asset cache is the test's own: in the per-user one, a file another test (or process)
    // cached would never be asked of this test's server.
    services.makeAssetStoreConfig = [make = standard.makeAssetStoreConfig, cache = folder->path() / "asset-cache"](
                                        const net::Session& session, const core::Config& config) {
        assets::AssetStoreConfig settings = make(session, config);
        settings.cacheDir = cache;
        return settings;
    };
    services.hudSettingsPath = folder->path() / "hud-settings.json";
    services.makeLoginService = [](const core::Config& config) -> std::unique_ptr<LoginService> {
        return std::make_unique<AsyncLoginService>(config);
    };
    services.makeWorldScene = [](Services& s, std::unique_ptr<GameSession> session, std::unique_ptr<ZoneArt> art) {
        return std::make_unique<WorldScene>(s, std::move(session), std::move(art));
    };
    app = makeApp();
    ASSERT_TRUE(app);
}

void WorldSceneTest::startServer() {
    FrontEndTest::SetUp();
    // Both start points are taken together: step compares real milliseconds since realStart with
    // fake milliseconds since fakeStart.
    realStart = std::chrono::steady_clock::now();
    fakeStart = clock.now();

    // Made by the build from tools/make-zone-art.js, shared by every test, read only.
    art = TALMIRE_SAMPLE_ART;
    ASSERT_TRUE(std::filesystem::is_directory(art)) << art << " is missing: build the app_tests target";
    // The server is pointed at the sample art directory; a failed start carries an error that the
    // next assertion prints.
    auto started = net::testing::LiveGameServer::start(false, {"--assets", art.string()});
    ASSERT_TRUE(started) << started.error();
    server = std::move(*started);
}

void WorldSceneTest::step(App& target, std::int64_t ms) {
    const auto realElapsed = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - realStart).count();
    };
    // Suppose the fake clock is 120 ms past fakeStart and ms is 40: wanted is 160, and the loop
    // sleeps in 1 ms slices until 160 real ms have passed. If real time is already ahead, there is
    // no sleep, so the fake clock can lag real time but never lead it.
    const std::int64_t wanted = clock.now() - fakeStart + ms;
    while (realElapsed() < wanted) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The clock advances after the wait and before the frame, so the frame sees the new time.
    clock.advance(ms);
    target.frame();
}

void WorldSceneTest::frames(int count) {
    for (int i = 0; i < count; ++i) step(*app);
}

bool WorldSceneTest::stepUntil(const std::function<bool()>& done, std::int64_t frameMs) {
    // Frames are paced, so the scene's clock never runs ahead of real time; on a loaded machine it
    // falls behind. Giving up only once the scene's clock has covered the patience too means a
    // wait for a time on that clock cannot run out first.
    const std::int64_t sceneDeadline = clock.now() + testsupport::patience().count();
    while (!done()) {
        if (clock.now() >= sceneDeadline) return false;
        step(*app, frameMs);
    }
    return true;
}

net::AccountSession WorldSceneTest::signIn(const std::string& user, std::string password) {
    AsyncLoginService signInService(services.config);
    signInService.begin(user, password);
    std::optional<net::LoginResult> result;
    testsupport::waitUntil([&] { return (result = signInService.poll()).has_value(); });
    EXPECT_TRUE(result && result->cookie) << (result ? result->message : "no answer");
    // On failure the test keeps running (EXPECT, not ASSERT) with a session whose cookie is empty.
    return {result && result->cookie ? *result->cookie : std::string()};
}

std::unique_ptr<GameSession> WorldSceneTest::connectingSession(bool connect) {
    AsyncAccountService accounts(services.config, signIn("ayla", "correct horse"));
    accounts.begin({AccountRequestKind::SelectCharacter, "c-1001", nullptr});
    std::optional<AccountDone> done;
    testsupport::waitUntil([&] { return (done = accounts.poll()).has_value(); });
    EXPECT_TRUE(done && done->reply.ok);
    // The session is read only after the select request has answered.
    net::AccountSession account = accounts.session();
    net::Session session = net::makeSession(account.cookie, server->baseUrl(), "dev", services.config);
    auto game = std::make_unique<GameSession>(services.makeTransport(), clock, "ayla", "c-1001", account,
                                              std::move(session));
    // With connect false, a test gets the session before it connects.
    if (connect) game->connect();
    return game;
}

LoadingScene* WorldSceneTest::openLoading(std::unique_ptr<GameSession> session) {
    auto scene = std::make_unique<LoadingScene>(services, std::move(session));
    // The raw pointer is taken before ownership moves to the App, and it stays valid only while
    // the App keeps the scene.
    LoadingScene* raw = scene.get();
    app->push(std::move(scene));
    step(*app);
    return raw;
}

WorldScene* WorldSceneTest::enterWorld() {
    openLoading(connectingSession());
    // top<WorldScene> stays null until the loading scene has handed over to a world scene.
    if (!stepUntil([&] { return top<WorldScene>() != nullptr; })) return nullptr;
    return top<WorldScene>();
}

void WorldSceneTest::toWindow(float x, float y, int& wx, int& wy) const {
    // Without a renderer, the logical position is truncated and used as is; for example, 200.7
    // becomes 200.
    int outX = static_cast<int>(x), outY = static_cast<int>(y);
    if (SDL_Renderer* sdl = SDL_GetRenderer(app->window)) SDL_RenderLogicalToWindow(sdl, x, y, &outX, &outY);
    wx = outX;
    wy = outY;
}

void WorldSceneTest::push(SDL_Event event) {
    // SDL_PushEvent copies the event into SDL's queue, and the frame that step runs then reads it.
    SDL_PushEvent(&event);
    step(*app);
}

SDL_Event WorldSceneTest::keyDownEvent(SDL_Keycode sym, Uint16 mod, bool repeat) const {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(app->window);
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = sym;
    // The scancode is derived from the keycode, so handlers that read either field agree.
    event.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    event.key.keysym.mod = mod;
    return event;
}

void WorldSceneTest::keyDown(SDL_Keycode sym, Uint16 mod, bool repeat) { push(keyDownEvent(sym, mod, repeat)); }

SDL_Event WorldSceneTest::keyUpEvent(SDL_Keycode sym, Uint16 mod) const {
    SDL_Event event{};
    event.type = SDL_KEYUP;
    event.key.windowID = SDL_GetWindowID(app->window);
    event.key.state = SDL_RELEASED;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    event.key.keysym.mod = mod;
    return event;
}

void WorldSceneTest::keyUp(SDL_Keycode sym, Uint16 mod) { push(keyUpEvent(sym, mod)); }

void WorldSceneTest::pressKey(SDL_Keycode sym, Uint16 mod) {
    keyDown(sym, mod);
    keyUp(sym, mod);
}

void WorldSceneTest::typeText(const std::string& text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = SDL_GetWindowID(app->window);
    // SDL_strlcpy truncates the text to the fixed buffer and always terminates it.
    SDL_strlcpy(event.text.text, text.c_str(), sizeof event.text.text);
    push(event);
}

void WorldSceneTest::mouseMove(float x, float y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SDL_GetWindowID(app->window);
    toWindow(x, y, event.motion.x, event.motion.y);
    push(event);
}

void WorldSceneTest::mouseDown(float x, float y, Uint8 button, Uint8 clicks) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = SDL_GetWindowID(app->window);
    event.button.button = button;
    event.button.state = SDL_PRESSED;
    event.button.clicks = clicks;
    toWindow(x, y, event.button.x, event.button.y);
    push(event);
}

void WorldSceneTest::mouseUp(float x, float y, Uint8 button) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONUP;
    event.button.windowID = SDL_GetWindowID(app->window);
    event.button.button = button;
    event.button.state = SDL_RELEASED;
    // The release always reports one click, whatever count the press carried.
    event.button.clicks = 1;
    toWindow(x, y, event.button.x, event.button.y);
    push(event);
}

void WorldSceneTest::mouseClick(float x, float y, Uint8 button, Uint8 clicks) {
    // Motion comes first, so the pointer is already over the target when the button goes down.
    mouseMove(x, y);
    mouseDown(x, y, button, clicks);
    mouseUp(x, y, button);
}

void WorldSceneTest::wheel(float x, float y, float dy) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = SDL_GetWindowID(app->window);
    // The integer field truncates toward zero (-1.5 becomes -1), while preciseY keeps -1.5.
    event.wheel.y = static_cast<Sint32>(dy);
    event.wheel.preciseY = dy;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    // The wheel carries window coordinates; the App maps them to logical ones itself.
    toWindow(x, y, event.wheel.mouseX, event.wheel.mouseY);
    push(event);
}

void WorldSceneTest::focusLost() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(app->window);
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(event);
}

std::optional<WorldSceneTest::ScreenPoint> WorldSceneTest::screenPointWhere(
    WorldScene& scene, game::Vec2 near, const std::function<bool(game::Vec2)>& wanted) {
    const render::Camera& camera = scene.overlayCamera();
    const render::Camera::Point centre = camera.worldToScreen(near.x, near.y);
    // The search goes outwards in square rings with a step of 2: radius 0 tests only the centre,
    // radius 2 tests 8 points and radius 4 tests 16, up to 200 pixels away.
    for (int radius = 0; radius <= 200; radius += 2) {
        for (int dy = -radius; dy <= radius; dy += 2) {
            for (int dx = -radius; dx <= radius; dx += 2) {
                // Points inside the ring were tested at a smaller radius, so only its edge is
                // checked.
                if (std::max(std::abs(dx), std::abs(dy)) != radius) continue;
                // Rounding makes the returned point the exact whole pixel that was tested.
                const float sx = std::round(static_cast<float>(centre.x) + static_cast<float>(dx));
                const float sy = std::round(static_cast<float>(centre.y) + static_cast<float>(dy));
                // Points covered by a widget are skipped.
                if (scene.uiRoot().widgetAt(sx, sy) != nullptr) continue;
                const render::Camera::Point p = camera.screenToWorld(sx, sy);
                if (wanted({p.x, p.y})) return ScreenPoint{sx, sy};
            }
        }
    }
    return std::nullopt;
}

nlohmann::json WorldSceneTest::control(const std::string& method, const std::string& path, const nlohmann::json& body) {
    return server->control(method, path, body);
}

void WorldSceneTest::emit(const std::string& name, const nlohmann::json& payload, bool asText) {
    control("POST", "emit", {{"name", name}, {"payload", payload}, {"asText", asText}});
}

nlohmann::json WorldSceneTest::received() {
    const nlohmann::json clients = control("GET", "clients");
    // A non-array answer or no clients gives an empty log.
    if (!clients.is_array() || clients.empty()) return nlohmann::json::array();
    // Only the most recently connected client counts, which after a reconnect is the new
    // connection.
    const nlohmann::json& last = clients.back();
    return last.contains("received") ? last["received"] : nlohmann::json::array();
}

std::vector<nlohmann::json> WorldSceneTest::receivedNamed(const std::string& name) {
    std::vector<nlohmann::json> found;
    for (const auto& event : received()) {
        if (!event.is_array() || event.empty() || event[0] != name) continue;
        // The name is dropped and the arguments are kept: ["chat","hi",3] becomes ["hi",3].
        found.emplace_back(event.begin() + 1, event.end());
    }
    return found;
}

std::string WorldSceneTest::lastPayload(const std::string& name) {
    const auto sent = receivedNamed(name);
    // The last event's first argument is expected to be a JSON string; get<std::string> throws on
    // any other type.
    return sent.empty() ? std::string() : sent.back()[0].get<std::string>();
}

bool WorldSceneTest::stepUntilReceived(const std::string& name, std::size_t count) {
    // The count covers the client's whole log, so it must include any earlier events of that name.
    return stepUntil([&] { return receivedNamed(name).size() >= count; });
}

assets::Image WorldSceneTest::drawnFrame(const std::function<void(render::Renderer&)>& over) {
    render::Renderer& renderer = *app->renderer;
    renderer.setTarget(0);
    renderer.clear(0xff000000);
    // The scenes are drawn from the bottom of the stack to the top, over a cleared target.
    for (auto& scene : app->scenes) scene->render(*app, renderer);
    if (over) over(renderer);
    const auto size = renderer.logicalSize();
    auto image = renderer.readPixels(0, 0, size.w, size.h);
    EXPECT_TRUE(image) << (image ? "" : image.error());
    // A failed read gives an empty image after recording the failure.
    return image ? std::move(*image) : assets::Image{};
}

WorldSceneTest::Rgb WorldSceneTest::pixel(const assets::Image& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return {};
    // Pixels are 4 bytes each, in rows: with width 1280, (10, 2) starts at (2*1280+10)*4 = 10280.
    // The fourth byte is ignored.
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

void WorldSceneTest::keepPicture(const assets::Image& image, const std::string& fileName) {
    const auto folderPath = std::filesystem::path(TALMIRE_TEST_ARTEFACTS);
    std::error_code error;
    // The error_code overload never throws; a folder that could not be made shows up as a failed
    // write below.
    std::filesystem::create_directories(folderPath, error);
    const auto file = folderPath / fileName;
    // The row stride is width*4, matching the 4-byte pixels that pixel reads.
    const int written = stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4);
    EXPECT_NE(written, 0) << file;
}

}  // namespace talmire::app
