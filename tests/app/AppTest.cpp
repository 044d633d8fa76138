/*
 * Drives the App's frame loop through its fixture. Helpers push synthetic SDL window, key and user
 * events onto the queue; each test advances the fixture clock, calls frame() or run(), then checks
 * the RecordingScene counters and the shared log. The tests fix when queued scene operations take
 * effect: at frame start, after each fixed step, between events, and again within an onEnter. They
 * also fix how many fixed steps a frame runs, which events the App keeps from the scene, and the
 * order scenes end at tear-down.
 */
#include "app/App.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include "AppFixture.h"

// SDL2 opens a D-Bus connection for input methods and never shuts libdbus down.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace talmire::app {
namespace {

// SDL_PushEvent copies the event into SDL's queue, so a stack local is enough; the next frame()
// reads it from there.
void pushWindowEvent(Uint8 kind, Sint32 data1 = 0, Sint32 data2 = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    SDL_PushEvent(&event);
}

void pushKey(SDL_Keycode key, Uint16 mod, Uint8 repeat) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    event.key.repeat = repeat;
    SDL_PushEvent(&event);
}

// The code lets a test tell two user events apart in a scene's recorded events.
void pushUserEvent(Sint32 code) {
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    event.user.code = code;
    SDL_PushEvent(&event);
}

// Drops render lines so that order checks cover only enter, exit, update and event entries,
// whatever the renders per frame.
std::vector<std::string> withoutRenders(const std::vector<std::string>& log) {
    std::vector<std::string> kept;
    for (const auto& line : log)
        if (!line.ends_with(" render")) kept.push_back(line);
    return kept;
}

TEST_F(AppTest, FixedStepsPerFrame) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    RecordingScene* scene = pushScene(*app, "a");
    struct Case {
        std::int64_t elapsed;
        int steps;
    } cases[] = {{0, 0}, {50, 1}, {17, 1}, {400, 5}, {10, 0}, {-300, 0}, {100, 3}};
    std::uint64_t ticks = app->tickCount;
    for (const auto& c : cases) {
        const int before = scene->updates;
        clock.advance(c.elapsed);
        EXPECT_TRUE(app->frame());
        EXPECT_EQ(scene->updates - before, c.steps) << c.elapsed;
        ticks += c.steps;
        EXPECT_EQ(app->tickCount, ticks);
    }
    EXPECT_DOUBLE_EQ(scene->lastStepMs, 1000.0 / 30);
    EXPECT_GE(scene->renders, 7);
}

TEST_F(AppTest, SceneOperationsApplyAtTheFramesFixedPoints) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    RecordingScene* first = pushScene(*app, "a");
    EXPECT_TRUE(log.empty()) << "queued operations wait for the frame";

    // The first step replaces the scene: the next step of the same frame goes to its successor.
    first->onUpdateDo = [this](App& app) {
        auto next = std::make_unique<RecordingScene>("b", log);
        // A scene that queues in its onEnter sees it applied in the same call.
        next->onEnterDo = [this](App& app) { app.push(std::make_unique<RecordingScene>("c", log)); };
        app.replace(std::move(next));
    };
    // Three steps: the first goes to a, then the replace and c's push are applied, so the other
    // two go to c alone; every scene then renders, bottom first.
    clock.advance(100);
    app->frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a enter", "a update", "a exit", "a destroyed", "b enter", "c enter",
                                             "c update", "c update", "b render", "c render"}));
    ASSERT_EQ(app->scenes.size(), 2u);
}

TEST_F(AppTest, ASceneReplacedDuringAnEventLivesUntilTheNextPoint) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    RecordingScene* first = pushScene(*app, "a");
    app->frame();
    log.clear();
    // The line logged after replace() shows the old scene outlives the call; it is exited and
    // destroyed only before the second event, which reaches b alone.
    first->onEventDo = [this, first](App& app, const SDL_Event&) {
        app.replace(std::make_unique<RecordingScene>("b", log));
        first->log->push_back("a still alive");
    };
    pushUserEvent(1);
    pushUserEvent(2);
    app->frame();
    EXPECT_EQ(withoutRenders(log),
              (std::vector<std::string>{"a event", "a still alive", "a exit", "a destroyed", "b enter", "b event"}));
    auto* second = dynamic_cast<RecordingScene*>(app->scenes.back().get());
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->events.size(), 1u);
    EXPECT_EQ(second->events[0].user.code, 2);
}

TEST_F(AppTest, PopAndReplaceOnAnEmptyStack) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    // A Pop queued on an empty stack; the log shows it is ignored and that the Replace, with
    // nothing under it, acts as a push.
    app->pendingOps.push_back({SceneOpKind::Pop, nullptr});
    app->replace(std::make_unique<RecordingScene>("a", log));
    app->applySceneOps();
    EXPECT_EQ(log, (std::vector<std::string>{"a enter"}));
    app->pendingOps.push_back({SceneOpKind::Pop, nullptr});
    app->applySceneOps();
    EXPECT_EQ(log, (std::vector<std::string>{"a enter", "a exit", "a destroyed"}));
    EXPECT_TRUE(app->scenes.empty());
}

TEST_F(AppTest, AltEnterTogglesFullScreenWithoutReachingTheScene) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    RecordingScene* scene = pushScene(*app, "a");
    app->frame();
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
        Uint8 repeat;
        bool reachesScene;
    } cases[] = {
        {SDLK_RETURN, KMOD_LALT, 0, false},
        {SDLK_KP_ENTER, KMOD_RALT, 0, false},
        {SDLK_RETURN, KMOD_LALT, 1, true},  // a repeat
        {SDLK_RETURN, KMOD_NONE, 0, true},
        {SDLK_KP_ENTER, KMOD_LCTRL, 0, true},
        {SDLK_a, KMOD_LALT, 0, true},
    };
    // Only a fresh Alt+Return or Alt+keypad Enter is kept from the scene; a repeat, no modifier,
    // Ctrl, or Alt with another key all pass through.
    for (const auto& c : cases) {
        scene->events.clear();
        pushKey(c.key, c.mod, c.repeat);
        app->frame();
        int keys = 0;
        // Only key-down events count, so other events the frame delivers do not skew the result.
        for (const auto& event : scene->events) keys += event.type == SDL_KEYDOWN;
        EXPECT_EQ(keys, c.reachesScene ? 1 : 0) << c.key << " " << c.mod << " " << int(c.repeat);
    }
}

TEST_F(AppTest, QuitAndCloseEndTheLoopAfterARenderedFrame) {
    for (const bool viaClose : {false, true}) {
        log.clear();
        auto app = makeApp();
        ASSERT_TRUE(app);
        RecordingScene* scene = pushScene(*app, "a");
        app->frame();
        scene->events.clear();
        const int renders = scene->renders;
        if (viaClose) {
            pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
        } else {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        // Time for several steps is given, so zero updates shows the quitting frame skips stepping
        // rather than lacking time.
        clock.advance(100);
        app->run();  // returns after this one frame
        EXPECT_TRUE(app->quitRequested);
        for (const auto& event : scene->events) {
            EXPECT_NE(event.type, SDL_QUIT);
            EXPECT_FALSE(event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
        }
        EXPECT_EQ(scene->updates, 0) << "no fixed step runs in the quitting frame";
        EXPECT_EQ(scene->renders, renders + 1) << "the quitting frame still renders";
    }
}

TEST_F(AppTest, WindowStateFollowsTheWindowEventsWhichStillReachTheScene) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    RecordingScene* scene = pushScene(*app, "a");
    app->frame();

    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    app->frame();
    EXPECT_TRUE(app->windowHidden);
    EXPECT_TRUE(app->sound->windowHidden);
    EXPECT_TRUE(app->focusLost);
    int windowEvents = 0;
    for (const auto& event : scene->events) windowEvents += event.type == SDL_WINDOWEVENT;
    EXPECT_GE(windowEvents, 2);

    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    app->frame();
    EXPECT_FALSE(app->windowHidden);
    EXPECT_FALSE(app->sound->windowHidden);
    EXPECT_FALSE(app->focusLost);

    // A size an event claims is not taken on trust: the layout follows the drawable area.
    pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1600, 900);
    // The event claims 1600 x 900 while the window is still 1280 x 720, so the layout keeps the
    // window's size.
    app->frame();
    EXPECT_EQ(app->renderer->logicalSize(), (render::PixelSize{1280, 720}));
    SDL_SetWindowSize(app->window, 1600, 900);
    app->frame();
    EXPECT_EQ(app->renderer->logicalSize(), (render::PixelSize{1600, 900}));
}

TEST_F(AppTest, AnEmptyStackStillTicksAndPresents) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    pushUserEvent(7);
    clock.advance(100);
    // With no scene, 100 ms still runs three fixed steps, and the user event is dropped.
    EXPECT_TRUE(app->frame());
    EXPECT_EQ(app->tickCount, 3u);
}

TEST_F(AppTest, TearDownExitsTopFirstAndDropsQueuedScenesUntouched) {
    {
        auto app = makeApp();
        ASSERT_TRUE(app);
        pushScene(*app, "bottom");
        pushScene(*app, "middle");
        pushScene(*app, "top");
        app->applySceneOps();
        pushScene(*app, "queued");
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"top exit", "top destroyed", "middle exit", "middle destroyed",
                                             "bottom exit", "bottom destroyed", "queued destroyed"}));
}

TEST_F(AppTest, CreationFailsOnMissingUiAssetsAndCleansUp) {
    AppConfig broken = config();
    broken.assetsDir = folder->path() / "no-such-folder";
    auto failed = createApp(broken);
    ASSERT_FALSE(failed);
    // rfind from position 0 matches only at the start, so this checks that the message begins with
    // the label and directory.
    EXPECT_EQ(failed.error().rfind("UI assets (" + broken.assetsDir.string() + "): ", 0), 0u) << failed.error();
    // SDL was shut down again, so a second App starts from scratch.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_TRUE(makeApp());
}

TEST_F(AppTest, SmallWindowsAreRaisedToTheMinimumSize) {
    AppConfig small = config();
    small.width = 640;
    small.height = 480;
    auto created = createApp(small);
    ASSERT_TRUE(created) << created.error();
    int w = 0, h = 0;
    SDL_GetWindowSize((*created)->window, &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
}

}  // namespace
}  // namespace talmire::app
