/*
 * Shows the screen for a client the server turned away as too old. The constructor builds the card
 * widgets and wires both buttons. onEnter stores the App that the click handlers need, applies the
 * login look and fills in the message. render places every widget again each frame against the
 * current logical size, then lays out and draws.
 */
#include "app/frontend/UpdateRequiredScene.h"

#include <utility>

#include "app/App.h"
#include "app/frontend/UpdateScene.h"
#include "core/ServerSelection.h"
#include "render/Renderer.h"

namespace talmire::app {

UpdateRequiredScene::UpdateRequiredScene(Services& s, std::string message, std::string minimumVersion)
    : services(s),
      text(message.empty() ? "A newer version of the game is required." : std::move(message)),
      uiRoot(std::make_unique<ui::UiRoot>(ui::Theme{})) {
    card = uiRoot->rootWidget.add<LoginCard>();
    block = card->add<ui::TextBlock>();
    block->lineHeight = 24;
    std::string versionText = "Your version: " + core::clientVersion() + ".";
    // For example, a minimum version of "1.4" gives "Your version: <client version>. Required:
    // 1.4."; an empty one leaves out the second sentence.
    if (!minimumVersion.empty()) versionText += " Required: " + minimumVersion + ".";
    version = card->add<ui::Label>(std::move(versionText), 1);
    version->wrap = true;
    updateAction = card->add<NoRepeat<LoginAction>>("Update");
    quitAction = card->add<NoRepeat<LoginAction>>("Quit");
    // Both handlers do nothing until onEnter has set app. Update replaces this scene with a fresh
    // UpdateScene, whose notice reaches the login screen if that check ends without installing.
    updateAction->setOnClick([this] {
        if (app == nullptr) return;
        app->replace(std::make_unique<UpdateScene>(
            services, "No update was installed. Try again later, or get the latest version from the website."));
    });
    quitAction->setOnClick([this] {
        if (app != nullptr) app->quitRequested = true;
    });
}

UpdateRequiredScene::~UpdateRequiredScene() = default;

void UpdateRequiredScene::onEnter(App& owner) {
    app = &owner;
    presentation = applyLoginLook(owner, *uiRoot);
    playLoginTheme(owner);
    // The paragraph is set after applyLoginLook, so it takes the theme's text colour as it stands
    // after that call.
    block->setParagraphs({{text, uiRoot->theme.textColor}});
    uiRoot->setFocus(updateAction);
}

bool UpdateRequiredScene::handleEvent(App&, const SDL_Event& event) { return uiRoot->handleEvent(event); }

void UpdateRequiredScene::update(App& owner, double stepMs) { LoginPresentation::advance(owner, seconds, stepMs); }

void UpdateRequiredScene::render(App&, render::Renderer& renderer) {
    const render::PixelSize size = renderer.logicalSize();
    uiRoot->setSize(static_cast<float>(size.w), static_cast<float>(size.h));
    // Anchor 0 is kTopLeft and 1 is kTopCentre: the card is placed from the root's top left, and
    // the other widgets are centred across the card's width.
    card->anchor = 0;
    card->offset = cardRect(uiRoot->rootWidget.rect, 460, 340);
    block->anchor = 1;
    block->offset = {0, 104, 380, 96};
    version->anchor = 1;
    version->offset = {0, 208, 380, 24};
    updateAction->anchor = 1;
    // The x offsets -83 and 83 place the two 150-wide buttons symmetrically about the card's
    // centre.
    updateAction->offset = {-83, 244, 150, 40};
    quitAction->anchor = 1;
    quitAction->offset = {83, 244, 150, 40};
    uiRoot->layout();
    // The card screen is drawn before the widgets so that they appear on top of it.
    drawCardScreen(presentation.get(), renderer, card->rect, seconds, "TALMIRE", "Update required");
    uiRoot->render(renderer);
}

}  // namespace talmire::app
