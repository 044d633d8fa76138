#pragma once

#include <memory>
#include <string>

#include "app/frontend/LoginPresentation.h"
#include "app/frontend/LoginWidgets.h"
#include "app/NoRepeat.h"
#include "app/Scene.h"
#include "app/Services.h"
#include "ui/Label.h"
#include "ui/TextBlock.h"
#include "ui/UiRoot.h"

namespace talmire::app {

// Shown when the game server turns the client away as too old: the server's message, the
// versions, and "Update" (a fresh update check) or "Quit".
class UpdateRequiredScene final : public Scene {
public:
    // An empty message shows a standard one; the minimum version is shown when given.
    UpdateRequiredScene(Services& services, std::string message, std::string minimumVersion);
    ~UpdateRequiredScene() override;

    void onEnter(App& app) override;
    bool handleEvent(App& app, const SDL_Event& event) override;
    void update(App& app, double stepMs) override;
    void render(App& app, render::Renderer& renderer) override;

    ui::UiRoot& ui() { return *uiRoot; }
    const std::string& message() const { return text; }
    const ui::TextBlock& messageBlock() const { return *block; }
    const ui::Label& versionLabel() const { return *version; }
    NoRepeat<LoginAction>& updateButton() const { return *updateAction; }
    NoRepeat<LoginAction>& quitButton() const { return *quitAction; }

private:
    Services& services;
    App* app = nullptr;
    std::string text;
    std::unique_ptr<ui::UiRoot> uiRoot;
    LoginCard* card = nullptr;
    ui::TextBlock* block = nullptr;
    ui::Label* version = nullptr;
    NoRepeat<LoginAction>* updateAction = nullptr;
    NoRepeat<LoginAction>* quitAction = nullptr;
    std::unique_ptr<LoginPresentation> presentation;
    double seconds = 0;
};

}  // namespace talmire::app
