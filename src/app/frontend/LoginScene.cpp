/*
 * Runs the login screen: server choice, username and password fields, links, and the atmosphere,
 * music and quit controls, all laid out on a card that the shared presentation paints behind. The
 * server choice lives in settings; applyServerChoice validates it, rebuilds the login service when
 * the server changes, and saves it before any login or web link. submit starts an asynchronous
 * login, update polls it, and onLoginResult either reports the error or replaces the scene with
 * character select. While a login runs, every input is swallowed except what reaches the quit
 * button, and the password field is wiped whenever the server changes or a result arrives.
 */
#include "app/frontend/LoginScene.h"

#include <algorithm>
#include <utility>

#include "app/App.h"
#include "app/frontend/LoginWidgets.h"
#include "core/Log.h"
#include "render/Renderer.h"
#include "ui/Panel.h"

namespace talmire::app {
namespace {

constexpr std::array<const char*, 3> kPresetNames{"Public", "Local development", "Custom"};

// Half-open: a point on the right or bottom edge is outside.
bool inside(const ui::Rect& r, float x, float y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }


}  // namespace

LoginScene::LoginScene(Services& s, std::string userName, std::string notice)
    : services(s),
      loginService(s.makeLoginService(s.config)),
      settings(core::serverSettingsFromConfig(s.config)),
      uiRoot(std::make_unique<ui::UiRoot>(ui::Theme{})) {
    ui::Widget& root = uiRoot->rootWidget;
    cardWidget = root.add<LoginCard>();
    LoginCard& c = *cardWidget;
    placed(c.add<ui::Label>("Server", 0), kTopLeft, {40, 164, 240, 22});
    // The card's widgets carry fixed offsets within the 400 x 650 card that layoutCard places.
    serverButtonWidget = placed(c.add<ui::Button>(""), kTopCentre, {0, 188, 320, 42});
    serverHintWidget = placed(c.add<ui::Label>("", 1), kTopCentre, {0, 233, 360, 24});
    serverUrl = placed(c.add<ui::TextField>(), kTopCentre, {0, 260, 320, 30});
    serverUrl->maxLength = 2048;
    serverUrl->setText(settings.url);
    placed(c.add<ui::Label>("Username", 0), kTopLeft, {40, 300, 240, 22});
    userNameField = placed(c.add<ui::TextField>(), kTopCentre, {0, 326, 320, 42});
    userNameField->maxLength = 64;
    userNameField->setText(std::move(userName));
    placed(c.add<ui::Label>("Password", 0), kTopLeft, {40, 378, 240, 22});
    password = placed(c.add<ui::TextField>(), kTopCentre, {0, 404, 320, 42});
    password->masked = true;
    password->maxLength = 128;
    logIn = placed(c.add<LoginAction>("Log in"), kTopCentre, {0, 478, 320, 46});
    statusLabel = placed(c.add<ui::Label>(std::move(notice), 1), kTopCentre, {0, 532, 328, 50});
    statusLabel->visible = false;
    createAccount = placed(c.add<LoginLink>("Create account"), kBottomLeft, {34, -28, 156, 32});
    forgotPassword = placed(c.add<LoginLink>("Forgot password"), kBottomRight, {-34, -28, 156, 32});
    // The preset list overlaps the hint and URL rows below the server button, and starts hidden.
    serverListPanel = placed(c.add<ui::Panel>(), kTopCentre, {0, 230, 320, 114});
    for (int i = 0; i < 3; ++i)
        presetButtons[static_cast<std::size_t>(i)] = placed(serverListPanel->add<ui::Button>(kPresetNames[i]),
                                                            kTopCentre, {0, 38.0f * static_cast<float>(i), 320, 38});
    pause = placed(root.add<LoginAction>("Pause atmosphere"), kBottomLeft, {24, -12, 170, 30});
    music = placed(root.add<NoRepeat<LoginAction>>("Music: On"), kBottomLeft, {206, -12, 120, 30});
    quit = placed(root.add<NoRepeat<LoginAction>>("Quit"), kBottomLeft, {338, -12, 120, 30});
    version = placed(root.add<ui::Label>("v" + core::clientVersion(), 0), kBottomRight, {-12, -10, 0, 0});
    version->setColor(0xa0b4cfd7);

    serverButtonWidget->setOnClick([this] {
        // The server list cannot open while a login is in flight.
        if (loginRunning()) return;
        serverListPanel->visible = !serverListPanel->visible;
        if (serverListPanel->visible)
            uiRoot->setFocus(presetButtons[static_cast<std::size_t>(std::clamp(settings.preset, 0, 2))]);
    });
    serverUrl->setOnSubmit([this](const std::string&) {
        if (applyServerChoice()) uiRoot->setFocus(userNameField);
    });
    userNameField->setOnSubmit([this](const std::string&) {
        // Moves on to the password only if the username field still has focus when its submit
        // fires.
        if (uiRoot->focus() == userNameField) uiRoot->setFocus(password);
    });
    password->setOnSubmit([this](const std::string&) { submit(); });
    logIn->setOnClick([this] { submit(); });
    createAccount->setOnClick([this] { openWebPage("/register"); });
    forgotPassword->setOnClick([this] { openWebPage("/"); });
    for (int i = 0; i < 3; ++i) presetButtons[static_cast<std::size_t>(i)]->setOnClick([this, i] { choosePreset(i); });
    pause->setOnClick([this] {
        paused = !paused;
        pause->setLabel(paused ? "Resume atmosphere" : "Pause atmosphere");
    });
    music->setOnClick([this] {
        if (app == nullptr) return;
        // The mute state is saved right away, then the label is refreshed to match.
        app->sound->music.setMuted(!app->sound->music.isMuted());
        app->sound->saveSettings(services.audioSettingsPath);
        updateMusicLabel();
    });
    quit->setOnClick([this] {
        if (app != nullptr) app->quitRequested = true;
    });

    serverListPanel->visible = false;
    showServerChoice();
}

LoginScene::~LoginScene() = default;

bool LoginScene::loginRunning() { return loginService != nullptr && loginService->busy(); }

void LoginScene::setStatus(std::string text) { statusLabel->setText(std::move(text)); }

void LoginScene::choosePreset(int preset) {
    if (loginRunning()) return;
    const int old = settings.preset;
    settings.preset = preset;
    serverListPanel->visible = false;
    // A password typed for one server is discarded when another is chosen, so it is never sent
    // elsewhere.
    if (preset != old) wipeSecret(password->text);
    setStatus("");
    showServerChoice();
    // Custom sends focus to the URL field so it can be typed; any other preset sends it back to
    // the server button.
    uiRoot->setFocus(preset == core::kPresetCustom ? static_cast<ui::Widget*>(serverUrl) : serverButtonWidget);
}

void LoginScene::showServerChoice() {
    const std::size_t preset = static_cast<std::size_t>(std::clamp(settings.preset, 0, 2));
    // The preset index is clamped to the name table's 0..2 range here too.
    serverButtonWidget->setLabel(std::string(kPresetNames[preset]) + "  v");
    serverUrl->visible = settings.preset == core::kPresetCustom;
    if (settings.preset == core::kPresetCustom) {
        serverHintWidget->setText("Full server URL (http:// or https://)");
    } else {
        auto config = core::configFromServerSettings(settings);
        // For a preset, the hint shows the web base URL it resolves to, or nothing if it does not
        // resolve.
        serverHintWidget->setText(config ? config->webBaseUrl : std::string());
    }
}

bool LoginScene::applyServerChoice() {
    if (loginRunning()) return false;
    // The URL field's text is stored even when a preset is chosen; configFromServerSettings
    // decides how to use it.
    settings.url = serverUrl->text;
    auto config = core::configFromServerSettings(settings);
    if (!config) {
        setStatus("Use a full http:// or https:// server URL.");
        uiRoot->setFocus(serverUrl);
        return false;
    }
    // A new login service is made only when the web base URL or environment changes, so an
    // unchanged choice keeps the current one.
    if (config->webBaseUrl != services.config.webBaseUrl || config->environment != services.config.environment) {
        services.config = *config;
        loginService = services.makeLoginService(services.config);
    }
    // An empty path skips saving; a failed save is only logged and does not block the login.
    if (!services.serverSelectionPath.empty()) {
        auto saved = core::saveServerSettings(services.serverSelectionPath, settings);
        if (!saved) core::log(core::kWarn, saved.error());
    }
    return true;
}

void LoginScene::openWebPage(const std::string& path) {
    // An invalid custom URL stops the link and leaves the error in the status line.
    if (!applyServerChoice()) return;
    if (services.openUrl) services.openUrl(services.config.webBaseUrl + path);
}

void LoginScene::submit() {
    if (loginRunning()) return;
    if (!applyServerChoice()) return;
    serverListPanel->visible = false;
    // The password is copied out and the field wiped before the check, so the field is empty after
    // every submit, whether or not a login starts.
    std::string secret = password->text;
    wipeSecret(password->text);
    const std::string user = userNameField->text;
    if (!user.empty() && !secret.empty()) {
        setStatus("Logging in...");
        // The name is kept for the character select scene, since the field can still change while
        // the login runs.
        loginUser = user;
        loginService->begin(user, secret);
    } else {
        setStatus("Enter your username and password.");
        // Focus goes to whichever field is empty, the username first.
        uiRoot->setFocus(user.empty() ? userNameField : password);
    }
    // The local copy is zeroed before it is released.
    std::fill(secret.begin(), secret.end(), '\0');
}

void LoginScene::onEnter(App& owner) {
    app = &owner;
    presentation = applyLoginLook(owner, *uiRoot);
    layoutCard();
    // A prefilled username, such as one passed back from the loading screen, puts focus straight
    // on the password.
    uiRoot->setFocus(userNameField->text.empty() ? userNameField : password);
    playLoginTheme(owner);
    updateMusicLabel();
    if (services.autoLogin) {
        // Auto-login credentials are used once: moved into the fields, the stored password zeroed,
        // the entry cleared, then submitted as a normal login.
        userNameField->setText(std::move(services.autoLogin->user));
        password->setText(std::move(services.autoLogin->password));
        std::fill(services.autoLogin->password.begin(), services.autoLogin->password.end(), '\0');
        services.autoLogin.reset();
        services.autoLoginActive = true;
        submit();
    }
}

void LoginScene::updateMusicLabel() {
    if (app == nullptr) return;
    music->setLabel(app->sound->music.isMuted() ? "Music: Off" : "Music: On");
}

bool LoginScene::handleEvent(App&, const SDL_Event& event) {
    // During a login every event is consumed, and only events aimed at quit reach the UI: Tab
    // forces focus onto quit, keys pass only while quit has focus, a press only inside quit's
    // rect, and a release only if quit holds the press.
    if (loginRunning()) {
        switch (event.type) {
            case SDL_KEYDOWN:
                if (event.key.keysym.sym == SDLK_TAB)
                    uiRoot->setFocus(quit);
                else if (uiRoot->focus() == quit)
                    uiRoot->handleEvent(event);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (inside(quit->rect, static_cast<float>(event.button.x), static_cast<float>(event.button.y)))
                    uiRoot->handleEvent(event);
                break;
            case SDL_MOUSEBUTTONUP:
                if (uiRoot->pressed() == quit) uiRoot->handleEvent(event);
                break;
            default:
                break;
        }
        return true;
    }
    if (serverListPanel->visible) {
        // Escape closes the list and is consumed so it goes no further.
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) {
            serverListPanel->visible = false;
            uiRoot->setFocus(serverButtonWidget);
            return true;
        }
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            const float x = static_cast<float>(event.button.x), y = static_cast<float>(event.button.y);
            // A click outside both the list and its button closes the list but still passes
            // through, so it can act on what it lands on.
            if (!inside(serverListPanel->rect, x, y) && !inside(serverButtonWidget->rect, x, y))
                serverListPanel->visible = false;
        }
    }
    const std::string urlBefore = serverUrl->text;
    const bool consumed = uiRoot->handleEvent(event);
    // Any edit to the URL field, by key or paste, wipes the password.
    if (serverUrl->text != urlBefore) wipeSecret(password->text);
    return consumed;
}

void LoginScene::update(App& owner, double stepMs) {
    // The atmosphere clock stops while paused; polling for the login result goes on.
    if (!paused) LoginPresentation::advance(owner, seconds, stepMs);
    if (!loginService) return;
    if (auto result = loginService->poll()) onLoginResult(owner, *result);
}

void LoginScene::onLoginResult(App& owner, net::LoginResult& result) {
    // The password field is wiped on every result.
    wipeSecret(password->text);
    if (result.code != net::LoginError::Ok || !result.cookie) {
        // A failed login ends auto-login mode, and the server's message is shown in preference to
        // the generic text for the error code.
        services.autoLoginActive = false;
        setStatus(!result.message.empty() ? result.message : net::loginErrorText(result.code));
        uiRoot->setFocus(password);
        return;
    }
    setStatus("Loading characters...");
    services.startManifestFetch();
    // The cookie is moved out of the result into the account session that goes to character
    // select.
    net::AccountSession session{std::move(*result.cookie)};
    if (services.makeCharacterSelect)
        owner.replace(services.makeCharacterSelect(services, loginUser, std::move(session)));
    else
        core::log(core::kWarn, "login: no character screen to open");
}

void LoginScene::layoutCard() {
    cardWidget->anchor = kTopLeft;
    // The card is a fixed 400 x 650, placed against the root's current size; cardRect ignores the
    // root's own x and y.
    cardWidget->offset = cardRect(uiRoot->rootWidget.rect, 400, 650);
    uiRoot->layout();
}

void LoginScene::render(App&, render::Renderer& renderer) {
    const render::PixelSize size = renderer.logicalSize();
    uiRoot->setSize(static_cast<float>(size.w), static_cast<float>(size.h));
    // The root is resized and the card laid out again each frame, so a window resize is followed
    // at once.
    layoutCard();
    if (presentation)
        presentation->draw(cardWidget->rect, cardWidget->visible, statusLabel->text, seconds);
    else
        renderer.clear(0xff181012);
    uiRoot->render(renderer);
}

}  // namespace talmire::app
