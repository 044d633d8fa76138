#include <gtest/gtest.h>

#include <algorithm>

#include "WorldSceneFixture.h"
#include "app/frontend/CharacterCreateScene.h"
#include "app/frontend/CharacterSelectScene.h"
#include "app/session/GameSession.h"
#include "app/frontend/LoadingScene.h"
#include "app/frontend/LoginScene.h"
#include "app/frontend/UpdateRequiredScene.h"
#include "app/ScreenshotHook.h"
#include "app/world/WorldScene.h"
#include "assets/Image.h"
#include "render/Renderer.h"

namespace talmire::app {
namespace {

using SelectState = CharacterSelectScene::State;

// The character and loading scenes against the development server, with the standard web
// services and transport, driven by real SDL events.
class CharacterScenesTest : public WorldSceneTest {
protected:
    CharacterSelectScene* openSelect(SelectOptions options = {}) {
        auto scene = std::make_unique<CharacterSelectScene>(services, "ayla", signIn("ayla", "correct horse"),
                                                            std::move(options));
        CharacterSelectScene* raw = scene.get();
        app->push(std::move(scene));
        step(*app);
        EXPECT_TRUE(stepUntil([&] { return raw->state() != SelectState::Loading; }));
        return raw;
    }

    void doubleClick(const ui::Widget& widget) {
        const float x = widget.rect.x + widget.rect.w / 2, y = widget.rect.y + widget.rect.h / 2;
        mouseDown(x, y, SDL_BUTTON_LEFT, 2);
        mouseUp(x, y);
    }

    // The window as the scenes draw it, read back before present shows it.
    assets::Image drawnScreen() {
        app->renderer->setTarget(0);
        app->renderer->clear(0xff000000);
        for (auto& scene : app->scenes) scene->render(*app, *app->renderer);
        const render::PixelSize size = app->renderer->logicalSize();
        auto image = app->renderer->readPixels(0, 0, size.w, size.h);
        EXPECT_TRUE(image) << image.error();
        return image ? std::move(*image) : assets::Image{};
    }

    // Pixels of a rect of the screen, row by row, as 0xBBGGRR.
    static std::vector<std::uint32_t> pixelsIn(const assets::Image& screen, const ui::Rect& rect) {
        std::vector<std::uint32_t> out;
        for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.h); ++y) {
            for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.w); ++x) {
                if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) {
                    out.push_back(0);
                    continue;
                }
                const std::uint8_t* p = &screen.pixels[(static_cast<std::size_t>(y) * screen.width + x) * 4];
                out.push_back(p[0] | p[1] << 8 | p[2] << 16);
            }
        }
        return out;
    }

    // Pixels of the starter clothing, dyed violet by the sample options: only a drawn paperdoll
    // has them; the stand-in silhouette and the card do not.
    static int clothingPixels(const std::vector<std::uint32_t>& pixels) {
        return static_cast<int>(std::ranges::count_if(pixels, [](std::uint32_t p) {
            const int r = p & 0xff, g = p >> 8 & 0xff, b = p >> 16 & 0xff;
            return b > g + 40 && r > g + 15;
        }));
    }

    // Steps frames until the preview in `rect` shows a paperdoll whose pixels differ from
    // `before` (any paperdoll when `before` is empty); its pixels, or none after the bound.
    std::vector<std::uint32_t> paperdollIn(const std::function<ui::Rect()>& rect,
                                           const std::vector<std::uint32_t>& before = {}) {
        std::vector<std::uint32_t> shown;
        const bool drawn = stepUntil([&] {
            shown = pixelsIn(drawnScreen(), rect());
            return clothingPixels(shown) > 200 && shown != before;
        });
        return drawn ? shown : std::vector<std::uint32_t>{};
    }

    // The screen as last drawn by drawnScreen, kept for people to look at.
    void keepScreen(const std::string& name) {
        auto written = writeScreenshotPng(*app->renderer, std::filesystem::path(TALMIRE_TEST_ARTEFACTS) / name);
        EXPECT_TRUE(written) << written.error();
    }
};

TEST_F(CharacterScenesTest, TheListIsShownAndADoubleClickEntersTheWorld) {
    CharacterSelectScene* scene = openSelect();
    ASSERT_EQ(scene->state(), SelectState::Ready) << scene->status().text;
    const auto& characters = scene->characterList();
    ASSERT_GE(characters.size(), 2u);
    EXPECT_EQ(characters[0].name, "Ayla");
    // Every slot up to the account's maximum shows; the ones past the list are empty.
    ASSERT_GT(scene->slotsInUse(), characters.size());
    EXPECT_EQ(scene->slot(0).character, &characters[0]);
    EXPECT_EQ(scene->slot(characters.size()).character, nullptr);
    EXPECT_TRUE(scene->slot(0).selected);
    EXPECT_TRUE(scene->deleteButtonWidget().visible);

    // The characters' slots show their own paperdolls: Ayla's auburn-haired elf and Brisk's
    // black-haired man are not one figure.
    const auto slotPreview = [&](std::size_t i) {
        return [&, i] {
            const ui::Rect r = scene->slot(i).rect;
            return ui::Rect{r.x + 12, r.y + 12, r.w - 24, r.h - 100};
        };
    };
    const auto ayla = paperdollIn(slotPreview(0));
    ASSERT_FALSE(ayla.empty()) << "the first slot never showed a paperdoll";
    const auto brisk = paperdollIn(slotPreview(1));
    ASSERT_FALSE(brisk.empty()) << "the second slot never showed a paperdoll";
    EXPECT_NE(ayla, brisk);
    keepScreen("character-select.png");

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
    ASSERT_EQ(scene->state(), SelectState::Ready);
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
    EXPECT_EQ(scene->state(), SelectState::Ready);

    type(*app, "not it");
    key(*app, SDLK_RETURN);
    EXPECT_TRUE(prompt.password->text.empty());
    ASSERT_TRUE(stepUntil([&] { return scene->state() == SelectState::Ready; }));
    ASSERT_EQ(prompt.status->paragraphs.size(), 1u);
    EXPECT_EQ(prompt.status->paragraphs[0].text, "That password is not right. Nothing was deleted.");
    EXPECT_TRUE(prompt.visible);

    type(*app, "correct horse");
    click(*app, *prompt.deleteForever);
    ASSERT_TRUE(stepUntil([&] { return scene->state() == SelectState::Ready && scene->characterList().size() < before; }));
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
    ASSERT_EQ(select->state(), SelectState::Ready);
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

    // The preview follows the hair colour: the next colour changes the hair, and only the hair.
    const auto previewRect = [&] { return create->previewRect(); };
    const auto black = paperdollIn(previewRect);
    ASSERT_FALSE(black.empty()) << "the preview never showed a paperdoll";
    click(*app, *create->nextButton(4));
    const auto brown = paperdollIn(previewRect, black);
    ASSERT_FALSE(brown.empty()) << "the preview did not change with the hair colour";
    keepScreen("character-create.png");
    const int width = static_cast<int>(previewRect().w);
    const auto rowOf = [&](std::size_t i) { return static_cast<int>(i) / width; };
    int changed = 0, lowestChange = -1, clothesTop = -1;
    for (std::size_t i = 0; i < black.size(); ++i) {
        if (clothesTop < 0 && clothingPixels({black[i]}) == 1) clothesTop = rowOf(i);
        if (black[i] == brown[i]) continue;
        ++changed;
        lowestChange = std::max(lowestChange, rowOf(i));
    }
    EXPECT_GT(changed, 500);
    EXPECT_EQ(clothingPixels(black), clothingPixels(brown)) << "the clothing kept its colour";
    EXPECT_LT(lowestChange, clothesTop) << "only the hair, above the clothes, changed";
    click(*app, *create->name());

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
    ASSERT_TRUE(stepUntil([&] { return back->state() == SelectState::Ready; }));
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
// in the world with the art ready. The wait starts again when the zone's ground arrives after
// the characters, so the count is taken once the zone is known and its art ready.
TEST_F(CharacterScenesTest, LoadingHandsOverAfterFiveSecondsWithoutTheWorldTime) {
    // The server never answers the world time, so the loading scene can only hand over by
    // waiting it out.
    control("POST", "config", {{"silent", {"requestWorldState:WorldTime"}}});
    LoadingScene* scene = openLoading(connectingSession());
    ASSERT_TRUE(stepUntil([&] {
        return scene->gameSession() != nullptr && scene->gameSession()->world.currentZone() != nullptr &&
               scene->readyTime().has_value();
    }));
    ASSERT_FALSE(scene->gameSession()->world.worldTime.has_value());
    const std::int64_t readyAt = *scene->readyTime();
    EXPECT_EQ(scene->status().text, "Loading the world...");
    while (top<LoadingScene>() != nullptr && clock.now() - readyAt < LoadingScene::kHandOverWaitMs - 40) {
        step(*app, 40);
        ASSERT_EQ(top<WorldScene>(), nullptr) << "handed over after " << clock.now() - readyAt << " ms";
    }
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
    // The session is on the server once it bootstraps; on a fast run the loading scene may
    // already have handed it to the world, which ends the session the same way.
    const auto connectedPastLoading = [&] {
        if (top<WorldScene>() != nullptr) return true;
        auto* loading = top<LoadingScene>();
        return loading != nullptr && loading->gameSession() != nullptr &&
               loading->gameSession()->connection.state() == net::GameConnection::State::Bootstrapping;
    };
    openLoading(connectingSession());
    ASSERT_TRUE(stepUntil(connectedPastLoading));
    control("POST", "replace", {{"reason", "elsewhere"}, {"message", "Signed in elsewhere."}});
    ASSERT_TRUE(stepUntil([&] { return top<CharacterSelectScene>() != nullptr; }));
    CharacterSelectScene* select = top<CharacterSelectScene>();
    EXPECT_EQ(select->selectOptions().notice, "Signed in elsewhere.");
    EXPECT_TRUE(select->selectOptions().stayOnEmptyList);
    EXPECT_FALSE(select->selectOptions().releaseFirst);

    // SelectState 5 with "update_required": the update-required screen.
    app->replace(std::make_unique<LoadingScene>(services, connectingSession()));
    step(*app);
    ASSERT_TRUE(stepUntil(connectedPastLoading));
    control("POST", "redirect",
            {{"url", ""}, {"reason", "update_required"}, {"message", "Update now."}, {"min_version", "9.9.9"}});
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
        auto scripted = server->devServer().respond({{"method", "GET"}, {"path", "/api/characters"}, {"status", 200},
                                         {"headers", {{"Content-Type", "application/json"}}}, {"body", body.dump()}});
        ASSERT_TRUE(scripted) << scripted.error();
        CharacterSelectScene* scene = openSelect();
        ASSERT_EQ(scene->state(), SelectState::Ready) << scene->status().text;
        EXPECT_EQ(scene->slotsInUse(), kCap) << c.max;
        EXPECT_THROW(scene->slot(kCap), std::out_of_range) << "no slot widget past the cap";
        EXPECT_EQ(scene->slot(0).character->name, c.characters[0]["name"].get<std::string>());
        EXPECT_EQ(scene->selectedSlot(), 0);
    }
}

// The card keeps its width and place from the empty screen shown while loading to the list, for
// any number of slots that fits one row: the title drawn on it does not move.
TEST_F(CharacterScenesTest, TheCardKeepsItsPlaceWhenTheListArrives) {
    for (const std::int64_t max : {1, 3, 4, 5}) {
        SCOPED_TRACE(max);
        const nlohmann::json body = {{"ok", true}, {"max", max}, {"count", 1},
                                     {"connect", {{"socket_url", ""}, {"asset_version", "dev-1"}}},
                                     {"characters", {{{"id", "c-1"}, {"name", "One"}}}}};
        auto scripted = server->devServer().respond({{"method", "GET"}, {"path", "/api/characters"}, {"status", 200},
                                         {"headers", {{"Content-Type", "application/json"}}}, {"body", body.dump()}});
        ASSERT_TRUE(scripted) << scripted.error();
        auto made = std::make_unique<CharacterSelectScene>(services, "ayla", signIn("ayla", "correct horse"),
                                                           SelectOptions{});
        CharacterSelectScene* scene = made.get();
        app->push(std::move(made));
        app->applySceneOps();
        ASSERT_EQ(scene->state(), SelectState::Loading);
        // The status line spans the card, centred on it.
        const ui::Rect loading = scene->status().rect;
        ASSERT_TRUE(stepUntil([&] { return scene->state() == SelectState::Ready; })) << scene->status().text;
        step(*app);
        EXPECT_EQ(scene->slotsInUse(), static_cast<std::size_t>(max));
        EXPECT_EQ(scene->status().rect, loading);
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
    control("POST", "redirect", {{"url", ""}, {"reason", "kicked"}, {"message", "Kicked by a moderator."}});
    ASSERT_TRUE(stepUntil([&] { return top<LoginScene>() != nullptr; }));
    EXPECT_EQ(top<LoginScene>()->status().text, "Kicked by a moderator.");
    EXPECT_EQ(top<LoginScene>()->userField().text, "ayla");
}

}  // namespace
}  // namespace talmire::app
