#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "FrontEndFixture.h"
#include "app/frontend/AsyncAccountService.h"
#include "app/frontend/AsyncLoginService.h"
#include "app/frontend/CharacterCreateScene.h"
#include "app/frontend/CharacterSelectScene.h"
#include "app/world/GameSession.h"
#include "app/frontend/LoadingScene.h"
#include "app/frontend/LoginScene.h"
#include "app/frontend/UpdateRequiredScene.h"
#include "app/world/WorldScene.h"
#include "support/DevServer.h"

namespace talmire::app {
namespace {

using State = CharacterSelectScene::State;
constexpr auto kLimit = std::chrono::seconds(30);

// The character and loading scenes against the development server, with the standard web
// services and transport, driven by real SDL events.
class CharacterScenesTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        auto started = testsupport::DevServer::start();
        ASSERT_TRUE(started) << started.error();
        server = std::move(*started);
        services.config = {"custom", server->baseUrl(), server->baseUrl()};
        Services standard = Services::standard(services.config, clock, folder->path());
        services.makeAccountService = standard.makeAccountService;
        services.makeTransport = standard.makeTransport;
        services.makeAssetStoreConfig = standard.makeAssetStoreConfig;
        services.makeLoginService = [](const core::Config& config) -> std::unique_ptr<LoginService> {
            return std::make_unique<AsyncLoginService>(config);
        };
        app = makeApp();
        ASSERT_TRUE(app);
    }

    // Steps frames (with a little real time for the background work) until `done` holds.
    // The fake clock never runs ahead of real time here: the server's pings come in real time,
    // and a clock racing ahead would declare the connection lost on a busy machine.
    bool stepUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kLimit;
        auto last = std::chrono::steady_clock::now();
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const auto now = std::chrono::steady_clock::now();
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
            last = now;
            step(*app, std::clamp<std::int64_t>(elapsed, 1, 40));
        }
        return true;
    }

    net::AccountSession signIn(const std::string& user, std::string password) {
        AsyncLoginService login(services.config);
        login.begin(user, password);
        std::optional<net::LoginResult> result;
        const auto deadline = std::chrono::steady_clock::now() + kLimit;
        while (!(result = login.poll()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(result && result->cookie) << (result ? result->message : "no answer");
        return {result && result->cookie ? *result->cookie : std::string()};
    }

    CharacterSelectScene* openSelect(SelectOptions options = {}) {
        auto scene = std::make_unique<CharacterSelectScene>(services, "ayla", signIn("ayla", "correct horse"),
                                                            std::move(options));
        CharacterSelectScene* raw = scene.get();
        app->push(std::move(scene));
        step(*app);
        EXPECT_TRUE(stepUntil([&] { return raw->state() != State::Loading; }));
        return raw;
    }

    // A session selected on the server for Ayla's first character, connecting.
    std::unique_ptr<GameSession> connectingSession(bool connect = true) {
        AsyncAccountService accounts(services.config, signIn("ayla", "correct horse"));
        accounts.begin({AccountRequestKind::SelectCharacter, "c-1001", nullptr});
        std::optional<AccountDone> done;
        const auto deadline = std::chrono::steady_clock::now() + kLimit;
        while (!(done = accounts.poll()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(done && done->reply.ok);
        net::AccountSession account = accounts.session();
        net::Session session = net::makeSession(account.cookie, server->baseUrl(), "dev", services.config);
        auto game = std::make_unique<GameSession>(services.makeTransport(), clock, "ayla", "c-1001", account,
                                                  std::move(session));
        if (connect) game->connect();
        return game;
    }

    LoadingScene* openLoading(std::unique_ptr<GameSession> session) {
        auto scene = std::make_unique<LoadingScene>(services, std::move(session));
        LoadingScene* raw = scene.get();
        app->push(std::move(scene));
        step(*app);
        return raw;
    }

    template <class T>
    T* top() {
        return app->scenes.empty() ? nullptr : dynamic_cast<T*>(app->scenes.back().get());
    }

    void doubleClick(const ui::Widget& widget) {
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.windowID = SDL_GetWindowID(app->window);
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = SDL_PRESSED;
        event.button.clicks = 2;
        event.button.x = static_cast<int>(widget.rect.x + widget.rect.w / 2);
        event.button.y = static_cast<int>(widget.rect.y + widget.rect.h / 2);
        SDL_PushEvent(&event);
        step(*app);
        event.type = SDL_MOUSEBUTTONUP;
        event.button.state = SDL_RELEASED;
        SDL_PushEvent(&event);
        step(*app);
    }

    std::unique_ptr<testsupport::DevServer> server;
    std::unique_ptr<App> app;
};

TEST_F(CharacterScenesTest, TheListIsShownAndADoubleClickEntersTheWorld) {
    CharacterSelectScene* scene = openSelect();
    ASSERT_EQ(scene->state(), State::Ready) << scene->status().text;
    const auto& characters = scene->characterList();
    ASSERT_GE(characters.size(), 2u);
    EXPECT_EQ(characters[0].name, "Ayla");
    // Every slot up to the account's maximum shows; the ones past the list are empty.
    ASSERT_GT(scene->slotsInUse(), characters.size());
    EXPECT_EQ(scene->slot(0).character, &characters[0]);
    EXPECT_EQ(scene->slot(characters.size()).character, nullptr);
    EXPECT_TRUE(scene->slot(0).selected);
    EXPECT_TRUE(scene->deleteButtonWidget().visible);

    // Arrow keys wrap over the slots.
    key(*app, SDLK_LEFT);
    EXPECT_EQ(scene->selectedSlot(), static_cast<std::int32_t>(scene->slotsInUse() - 1));
    key(*app, SDLK_RIGHT);
    EXPECT_EQ(scene->selectedSlot(), 0);

    doubleClick(scene->slot(0));
    ASSERT_TRUE(stepUntil([&] { return top<LoadingScene>() != nullptr; }));
    LoadingScene* loading = top<LoadingScene>();
    EXPECT_EQ(loading->gameSession()->characterId, "c-1001");
    ASSERT_TRUE(stepUntil([&] { return top<WorldScene>() != nullptr; }));
    EXPECT_EQ(top<WorldScene>()->gameSession().connection.state(), net::GameConnection::State::InWorld);
}

TEST_F(CharacterScenesTest, DeletingAsksForThePasswordAndRefusesAWrongOne) {
    CharacterSelectScene* scene = openSelect();
    ASSERT_EQ(scene->state(), State::Ready);
    const std::size_t before = scene->characterList().size();
    click(*app, scene->slot(1));
    ASSERT_EQ(scene->selectedSlot(), 1);
    const std::string name = scene->characterList()[1].name;
    click(*app, scene->deleteButtonWidget());
    DeleteCharacterPrompt& prompt = scene->deletePromptWidget();
    ASSERT_TRUE(prompt.visible);
    EXPECT_EQ(prompt.title->text, "Delete " + name + "?");

    // An empty password sends nothing.
    key(*app, SDLK_RETURN);
    ASSERT_EQ(prompt.status->paragraphs.size(), 1u);
    EXPECT_EQ(prompt.status->paragraphs[0].text, "Enter your password.");
    EXPECT_EQ(scene->state(), State::Ready);

    type(*app, "not it");
    key(*app, SDLK_RETURN);
    EXPECT_TRUE(prompt.password->text.empty());
    ASSERT_TRUE(stepUntil([&] { return scene->state() == State::Ready; }));
    ASSERT_EQ(prompt.status->paragraphs.size(), 1u);
    EXPECT_EQ(prompt.status->paragraphs[0].text, "That password is not right. Nothing was deleted.");
    EXPECT_TRUE(prompt.visible);

    type(*app, "correct horse");
    click(*app, *prompt.deleteForever);
    ASSERT_TRUE(stepUntil([&] { return scene->state() == State::Ready && scene->characterList().size() < before; }));
    EXPECT_FALSE(prompt.visible);
    EXPECT_EQ(scene->status().text, name + " was deleted.");
    EXPECT_EQ(scene->selectedSlot(), 0);
    for (const auto& character : scene->characterList()) EXPECT_NE(character.name, name);
}

TEST_F(CharacterScenesTest, EscapeLogsOutWithTheUserName) {
    openSelect();
    key(*app, SDLK_ESCAPE);
    step(*app);
    auto* login = top<LoginScene>();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->userField().text, "ayla");
}

TEST_F(CharacterScenesTest, CreatingChecksTheFormShowsTheServersFieldErrorsAndSelectsTheNewCharacter) {
    CharacterSelectScene* select = openSelect();
    ASSERT_EQ(select->state(), State::Ready);
    const std::size_t empty = select->characterList().size();
    ASSERT_LT(empty, select->slotsInUse());
    click(*app, select->slot(empty));
    step(*app);
    ASSERT_NE(top<CharacterCreateScene>(), nullptr);
    CharacterCreateScene* create = top<CharacterCreateScene>();
    ASSERT_TRUE(stepUntil([&] { return create->state() != CharacterCreateScene::State::LoadingOptions; }));
    ASSERT_EQ(create->state(), CharacterCreateScene::State::Editing) << create->status().text;
    EXPECT_EQ(create->valueLabel(0)->text, "Male");
    EXPECT_EQ(create->statsLeft()->text, "27 left");

    // The checks before sending: nothing goes out.
    type(*app, "9lives");
    click(*app, create->createButtonWidget());
    EXPECT_EQ(create->state(), CharacterCreateScene::State::Editing);
    EXPECT_EQ(create->nameError()->text, "Start with a letter; use letters, numbers, spaces and underscores.");
    EXPECT_EQ(create->statsError()->text, "Spend all stat points (27 left).");
    EXPECT_EQ(create->skillsError()->text, "Spend all skill points (6 left).");

    // Spend every point; "+" stops at the maximum and when nothing is left.
    for (int i = 0; i < 11; ++i) click(*app, *create->statPlusButtons()[0]);
    EXPECT_EQ(create->createForm()->stat_values[0], 18);
    for (int i = 0; i < 10; ++i) click(*app, *create->statPlusButtons()[1]);
    for (int i = 0; i < 8; ++i) click(*app, *create->statPlusButtons()[2]);
    EXPECT_EQ(create->statsLeft()->text, "0 left");
    EXPECT_EQ(create->createForm()->stat_values[2], 15);
    for (int i = 0; i < 5; ++i) click(*app, *create->skillPlusButtons()[0]);
    click(*app, *create->skillPlusButtons()[1]);

    // A name the server refuses: its field code is shown under the name.
    create->name()->setText("Ayla");
    click(*app, create->createButtonWidget());
    EXPECT_EQ(create->statsError()->text, "");
    ASSERT_TRUE(stepUntil([&] { return create->state() == CharacterCreateScene::State::Editing; }));
    EXPECT_EQ(create->status().text, "Some details need fixing.");
    EXPECT_EQ(create->nameError()->text, "That name is already taken.");

    // Turning the preview: left from "down" is "right".
    click(*app, *create->turnLeft());
    EXPECT_EQ(create->facingIndex(), 3);

    create->name()->setText("  Nova ");
    click(*app, create->createButtonWidget());
    ASSERT_TRUE(stepUntil([&] { return top<CharacterSelectScene>() != nullptr; }));
    CharacterSelectScene* back = top<CharacterSelectScene>();
    ASSERT_TRUE(stepUntil([&] { return back->state() == State::Ready; }));
    ASSERT_GE(back->selectedSlot(), 0);
    EXPECT_EQ(back->characterList()[static_cast<std::size_t>(back->selectedSlot())].name, "Nova");
}

TEST_F(CharacterScenesTest, LoadingHandsOverOnTheWorldTime) {
    LoadingScene* scene = openLoading(connectingSession());
    EXPECT_EQ(scene->status().text, "Connecting...");
    ASSERT_TRUE(stepUntil([&] { return top<WorldScene>() != nullptr; }));
    EXPECT_TRUE(top<WorldScene>()->gameSession().world.worldTime.has_value());
}

// A server that never sends the world time: the hand-over comes 5 s after the connection was
// in the world with the art ready.
TEST_F(CharacterScenesTest, LoadingHandsOverAfterFiveSecondsWithoutTheWorldTime) {
    LoadingScene* scene = openLoading(connectingSession());
    const auto forgetTime = [&] {
        if (auto* loading = top<LoadingScene>(); loading != nullptr && loading->gameSession() != nullptr)
            loading->gameSession()->world.worldTime.reset();
    };
    ASSERT_TRUE(stepUntil([&] {
        forgetTime();
        return scene->readyTime().has_value();
    }));
    const std::int64_t readyAt = *scene->readyTime();
    EXPECT_EQ(scene->status().text, "Loading the world...");
    while (top<LoadingScene>() != nullptr && clock.now() - readyAt < LoadingScene::kHandOverWaitMs - 40) {
        forgetTime();
        step(*app, 40);
        ASSERT_EQ(top<WorldScene>(), nullptr) << "handed over after " << clock.now() - readyAt << " ms";
    }
    forgetTime();
    step(*app, 80);
    EXPECT_NE(top<WorldScene>(), nullptr);
}

TEST_F(CharacterScenesTest, LoadingLeavesWhenTheConnectionEnds) {
    // Idle: a session that never connects goes back to the login screen with the end text.
    openLoading(connectingSession(false));
    step(*app);
    auto* login = top<LoginScene>();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->userField().text, "ayla");
    EXPECT_EQ(login->status().text, "Your session ended. Please log in again.");
}

TEST_F(CharacterScenesTest, LoadingFollowsTheServersRedirectAndReplacement) {
    openLoading(connectingSession());
    ASSERT_TRUE(stepUntil([&] {
        auto* loading = top<LoadingScene>();
        return loading != nullptr && loading->gameSession() != nullptr &&
               loading->gameSession()->connection.state() == net::GameConnection::State::Bootstrapping;
    }));
    auto sent = server->call("POST", "/__test/game/replace", R"({"reason": "elsewhere", "message": "Signed in elsewhere."})",
                             "application/json");
    ASSERT_TRUE(sent && sent->status == 200);
    ASSERT_TRUE(stepUntil([&] { return top<CharacterSelectScene>() != nullptr; }));
    CharacterSelectScene* select = top<CharacterSelectScene>();
    EXPECT_EQ(select->selectOptions().notice, "Signed in elsewhere.");
    EXPECT_TRUE(select->selectOptions().stayOnEmptyList);
    EXPECT_FALSE(select->selectOptions().releaseFirst);

    // State 5 with "update_required": the update-required screen.
    app->replace(std::make_unique<LoadingScene>(services, connectingSession()));
    step(*app);
    ASSERT_TRUE(stepUntil([&] {
        auto* loading = top<LoadingScene>();
        return loading != nullptr && loading->gameSession() != nullptr &&
               loading->gameSession()->connection.state() == net::GameConnection::State::Bootstrapping;
    }));
    sent = server->call("POST", "/__test/game/redirect",
                        R"({"url": "", "reason": "update_required", "message": "Update now.", "min_version": "9.9.9"})",
                        "application/json");
    ASSERT_TRUE(sent && sent->status == 200);
    EXPECT_TRUE(stepUntil([&] { return top<UpdateRequiredScene>() != nullptr; }));
}

// Neither a hostile maximum nor a hostile list can make more slots than the cap.
TEST_F(CharacterScenesTest, TheSlotCountIsCapped) {
    constexpr auto kCap = static_cast<std::size_t>(CharacterSelectScene::kSlotCap);
    nlohmann::json many = nlohmann::json::array();
    for (std::size_t i = 0; i < kCap + 50; ++i)
        many.push_back({{"id", "c-" + std::to_string(i)}, {"name", "N" + std::to_string(i)}});
    const struct {
        std::int64_t max;
        nlohmann::json characters;
    } cases[] = {
        {2000000000, {{{"id", "c-1"}, {"name", "One"}}}},
        {2, many},
    };
    for (const auto& c : cases) {
        const nlohmann::json body = {{"ok", true}, {"max", c.max}, {"count", c.characters.size()},
                                     {"connect", {{"socket_url", ""}, {"asset_version", "dev-1"}}},
                                     {"characters", c.characters}};
        auto scripted = server->respond({{"method", "GET"}, {"path", "/api/characters"}, {"status", 200},
                                         {"headers", {{"Content-Type", "application/json"}}}, {"body", body.dump()}});
        ASSERT_TRUE(scripted) << scripted.error();
        CharacterSelectScene* scene = openSelect();
        ASSERT_EQ(scene->state(), State::Ready) << scene->status().text;
        EXPECT_EQ(scene->slotsInUse(), kCap) << c.max;
        EXPECT_THROW(scene->slot(kCap), std::out_of_range) << "no slot widget past the cap";
        EXPECT_EQ(scene->slot(0).character->name, c.characters[0]["name"].get<std::string>());
        EXPECT_EQ(scene->selectedSlot(), 0);
    }
}

// The server's kick during loading goes back to the login screen with its message.
TEST_F(CharacterScenesTest, LoadingReturnsToTheLoginScreenWhenKicked) {
    openLoading(connectingSession());
    ASSERT_TRUE(stepUntil([&] {
        auto* loading = top<LoadingScene>();
        return loading != nullptr && loading->gameSession() != nullptr &&
               loading->gameSession()->connection.state() == net::GameConnection::State::Bootstrapping;
    }));
    auto sent = server->call("POST", "/__test/game/redirect",
                             R"({"url": "", "reason": "kicked", "message": "Kicked by a moderator."})",
                             "application/json");
    ASSERT_TRUE(sent && sent->status == 200);
    ASSERT_TRUE(stepUntil([&] { return top<LoginScene>() != nullptr; }));
    EXPECT_EQ(top<LoginScene>()->status().text, "Kicked by a moderator.");
    EXPECT_EQ(top<LoginScene>()->userField().text, "ayla");
}

}  // namespace
}  // namespace talmire::app
