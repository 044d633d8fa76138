#pragma once

#include <array>
#include <memory>
#include <string>

#include "app/frontend/LoginPresentation.h"
#include "app/LoginService.h"
#include "app/frontend/LoginWidgets.h"
#include "app/NoRepeat.h"
#include "app/Scene.h"
#include "app/Services.h"
#include "core/ServerSelection.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/UiRoot.h"

namespace talmire::app {

// Where the player picks the server, types user name and password and signs in to the web
// service. The login runs in the background through the services' login service; while it
// runs only "Quit" takes input. On success the client manifest is fetched and the scene hands
// over to the character screens.
class LoginScene final : public Scene {
public:
    // The user name fills its field; the notice is the first status text.
    LoginScene(Services& services, std::string userName, std::string notice);
    ~LoginScene() override;

    void onEnter(App& app) override;
    void onExit(App&) override {}
    bool handleEvent(App& app, const SDL_Event& event) override;
    void update(App& app, double stepMs) override;
    void render(App& app, render::Renderer& renderer) override;

    // Read by tests and by the presentation: the widgets and state as the player sees them.
    ui::UiRoot& ui() { return *uiRoot; }
    LoginCard& card() const { return *cardWidget; }
    ui::Button& serverButton() const { return *serverButtonWidget; }
    ui::Label& serverHint() const { return *serverHintWidget; }
    ui::TextField& serverUrlField() const { return *serverUrl; }
    ui::TextField& userField() const { return *userNameField; }
    ui::TextField& passwordField() const { return *password; }
    LoginAction& loginButton() const { return *logIn; }
    ui::Label& status() const { return *statusLabel; }
    LoginLink& createAccountLink() const { return *createAccount; }
    LoginLink& forgotPasswordLink() const { return *forgotPassword; }
    ui::Panel& serverList() const { return *serverListPanel; }
    ui::Button& presetButton(int preset) const { return *presetButtons.at(static_cast<std::size_t>(preset)); }
    LoginAction& pauseButton() const { return *pause; }
    NoRepeat<LoginAction>& musicButton() const { return *music; }
    NoRepeat<LoginAction>& quitButton() const { return *quit; }
    ui::Label& versionLabel() const { return *version; }
    const core::ServerSettings& serverSettings() const { return settings; }
    bool atmospherePaused() const { return paused; }
    double animationSeconds() const { return seconds; }

private:
    void submit();
    bool applyServerChoice();
    void showServerChoice();
    void openWebPage(const std::string& path);
    void onLoginResult(App& app, net::LoginResult& result);
    void layoutCard();
    void updateMusicLabel();
    void choosePreset(int preset);
    bool loginRunning();
    void setStatus(std::string text);

    std::unique_ptr<LoginPresentation> presentation;
    double seconds = 0;
    bool paused = false;
    App* app = nullptr;
    Services& services;
    std::unique_ptr<LoginService> loginService;
    std::string loginUser;
    core::ServerSettings settings;
    std::unique_ptr<ui::UiRoot> uiRoot;

    LoginCard* cardWidget = nullptr;
    ui::Button* serverButtonWidget = nullptr;
    ui::Label* serverHintWidget = nullptr;
    ui::TextField* serverUrl = nullptr;
    ui::TextField* userNameField = nullptr;
    ui::TextField* password = nullptr;
    LoginAction* logIn = nullptr;
    ui::Label* statusLabel = nullptr;
    LoginLink* createAccount = nullptr;
    LoginLink* forgotPassword = nullptr;
    ui::Panel* serverListPanel = nullptr;
    std::array<ui::Button*, 3> presetButtons{};
    LoginAction* pause = nullptr;
    NoRepeat<LoginAction>* music = nullptr;
    NoRepeat<LoginAction>* quit = nullptr;
    ui::Label* version = nullptr;
};

}  // namespace talmire::app
