/*
 * Drives the login scene through the front-end fixture as a player would: typed text, keys and
 * clicks go in through the app. The fixture's login object records each begun login, reports
 * whether one is running, counts the services made and hands back whatever result the test stores.
 * The tests cover focus and tab order, refused and failed logins, the handover after success,
 * auto-login, server presets and their saved file, the server list, the music and atmosphere
 * toggles, and one real login. handedUser and handedCookie record the handover, and opened records
 * the web pages the scene asks to open.
 */
#include "app/frontend/LoginScene.h"

#include <gtest/gtest.h>


#include "FrontEndFixture.h"
#include "app/AsyncLoginService.h"
#include "app/ScreenshotHook.h"
#include "core/ServerSelection.h"
#include "support/DevServer.h"
#include "support/Patience.h"

namespace talmire::app {
namespace {

class LoginSceneTest : public FrontEndTest {
protected:
    // An App showing a login scene, entered and drawn once.
    LoginScene* open(App& app, std::string user = {}, std::string notice = {}) {
        auto scene = std::make_unique<LoginScene>(services, std::move(user), std::move(notice));
        LoginScene* raw = scene.get();
        app.push(std::move(scene));
        step(app);
        return raw;
    }

    // Focuses the user field, types the name and presses Enter to move to the password, then types
    // the password and presses Enter to begin the login.
    void signInAs(App& app, LoginScene& scene, const std::string& user, const std::string& password) {
        scene.ui().setFocus(&scene.userField());
        type(app, user);
        key(app, SDLK_RETURN);
        type(app, password);
        key(app, SDLK_RETURN);
    }
};

TEST_F(LoginSceneTest, TypingMovesFromUserNameToPasswordAndEnterLogsIn) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    LoginScene* scene = open(*app);
    EXPECT_EQ(scene->ui().focus(), &scene->userField()) << "an empty user name takes the focus";

    type(*app, "ayla");
    key(*app, SDLK_RETURN);
    EXPECT_EQ(scene->userField().text, "ayla");
    EXPECT_EQ(scene->ui().focus(), &scene->passwordField());

    type(*app, "correct horse");
    // The password field shows one asterisk per character: 13 for "correct horse".
    EXPECT_EQ(scene->passwordField().displayText(), std::string(13, '*'));
    // Keypad Enter submits from the password field just as Return does.
    key(*app, SDLK_KP_ENTER);
    ASSERT_EQ(login.begun.size(), 1u);
    EXPECT_EQ(login.begun[0].user, "ayla");
    EXPECT_EQ(login.begun[0].password, "correct horse");
    EXPECT_TRUE(scene->passwordField().text.empty()) << "the password leaves the field when the login starts";
    EXPECT_EQ(scene->status().text, "Logging in...");
}

TEST_F(LoginSceneTest, TabWalksTheWidgetsInTheirOrder) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    LoginScene* scene = open(*app, "ayla");
    EXPECT_EQ(scene->ui().focus(), &scene->passwordField()) << "a known user name sends the focus to the password";
    // The local preset hides the URL field; the closed server list hides its buttons.
    const std::vector<ui::Widget*> order{&scene->loginButton(),        &scene->createAccountLink(),
                                         &scene->forgotPasswordLink(), &scene->pauseButton(),
                                         &scene->musicButton(),        &scene->quitButton(),
                                         &scene->serverButton(),       &scene->userField(),
                                         &scene->passwordField()};
    // Each Tab moves focus one step along the list; starting from the password field, the ninth
    // press lands back on it.
    for (ui::Widget* expected : order) {
        key(*app, SDLK_TAB);
        EXPECT_EQ(scene->ui().focus(), expected);
    }
}

TEST_F(LoginSceneTest, EmptyFieldsAreRefusedWithFocusOnWhatIsMissing) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    LoginScene* scene = open(*app);
    type(*app, "secret");  // into the user name
    scene->ui().setFocus(&scene->passwordField());
    // A click with the user name filled and the password empty is refused, and focus goes to the
    // password field.
    click(*app, scene->loginButton());
    EXPECT_TRUE(login.begun.empty());
    EXPECT_EQ(scene->status().text, "Enter your username and password.");
    EXPECT_EQ(scene->ui().focus(), &scene->passwordField());

    // The reverse case, with the user name empty and a password set: focus goes to the user field
    // and the password is wiped.
    scene->userField().setText("");
    scene->passwordField().setText("pw");
    click(*app, scene->loginButton());
    EXPECT_TRUE(login.begun.empty());
    EXPECT_TRUE(scene->passwordField().text.empty()) << "a refused password is cleared too";
    EXPECT_EQ(scene->ui().focus(), &scene->userField());
}

TEST_F(LoginSceneTest, WhileLoggingInOnlyQuitTakesInput) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    LoginScene* scene = open(*app);
    // signInAs leaves a login running. While it runs, typing, the server button, the pause button
    // and a second login click must all have no effect.
    signInAs(*app, *scene, "ayla", "pw");
    ASSERT_TRUE(login.running);

    type(*app, "x");
    EXPECT_EQ(scene->userField().text, "ayla");
    click(*app, scene->serverButton());
    EXPECT_FALSE(scene->serverList().visible) << "the server list stays shut";
    click(*app, scene->pauseButton());
    EXPECT_FALSE(scene->atmospherePaused());
    click(*app, scene->loginButton());
    EXPECT_EQ(login.begun.size(), 1u);

    key(*app, SDLK_TAB);
    EXPECT_EQ(scene->ui().focus(), &scene->quitButton());
    // The third argument marks the key as a repeat.
    key(*app, SDLK_RETURN, true);
    EXPECT_FALSE(app->quitRequested) << "a held key does not press Quit";
    key(*app, SDLK_RETURN);
    EXPECT_TRUE(app->quitRequested);
}

TEST_F(LoginSceneTest, QuitCanBeClickedDuringALogin) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    LoginScene* scene = open(*app);
    signInAs(*app, *scene, "ayla", "pw");
    click(*app, scene->quitButton());
    EXPECT_TRUE(app->quitRequested);
}

TEST_F(LoginSceneTest, AFailedLoginShowsItsTextAndClearsThePassword) {
    struct Case {
        int code;
        std::string message;
        bool cookie;
        std::string shown;
    };
    // Each case sets a result code and message. The status shows the message when one is given,
    // and otherwise loginErrorText for the code. The Ok case has no cookie and must behave like
    // any failure, with an empty status.
    const std::vector<Case> cases{
        {net::LoginError::InvalidCredentials, "", false, net::loginErrorText(1)},
        {net::LoginError::SessionRejected, "", false, net::loginErrorText(2)},
        {net::LoginError::Banned, "", false, net::loginErrorText(3)},
        {net::LoginError::TooManyAttempts, "", false, net::loginErrorText(4)},
        {net::LoginError::EmailNotVerified, "", false, net::loginErrorText(5)},
        {net::LoginError::ServerUnavailable, "", false, net::loginErrorText(6)},
        {net::LoginError::LoginPageChanged, "", false, net::loginErrorText(7)},
        {net::LoginError::Banned, "Banned until spring.", false, "Banned until spring."},
        {net::LoginError::Ok, "", false, ""},  // success without a cookie is a failure
    };
    auto app = makeApp();
    ASSERT_TRUE(app);
    LoginScene* scene = open(*app);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // autoLoginActive is set before every attempt so each case shows that a failure clears it.
        services.autoLoginActive = true;
        scene->userField().setText("ayla");
        scene->passwordField().setText("pw");
        click(*app, scene->loginButton());
        ASSERT_TRUE(login.running);
        // Text typed while the login runs must also be gone once the result arrives.
        scene->passwordField().setText("typed meanwhile");
        net::LoginResult result;
        result.code = c.code;
        result.message = c.message;
        login.result = result;
        step(*app);
        EXPECT_FALSE(login.running);
        EXPECT_EQ(scene->status().text, c.shown);
        EXPECT_TRUE(scene->passwordField().text.empty());
        EXPECT_EQ(scene->ui().focus(), &scene->passwordField());
        EXPECT_FALSE(services.autoLoginActive);
        EXPECT_EQ(app->scenes.back().get(), scene) << "the scene stays";
    }
    // Every code from 1 to 7 maps to some non-empty text.
    for (int code = 1; code <= 7; ++code) EXPECT_FALSE(net::loginErrorText(code).empty()) << code;
}

// A result carrying a cookie, with its code left as constructed, counts as success. The next step
// starts the manifest fetch and replaces the login scene with the fixture's RecordingScene,
// leaving exactly one scene.
TEST_F(LoginSceneTest, ASuccessfulLoginStartsTheManifestAndHandsOver) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    LoginScene* scene = open(*app);
    signInAs(*app, *scene, "ayla", "pw");
    net::LoginResult result;
    result.cookie = "connect.sid=abc";
    login.result = result;
    EXPECT_FALSE(services.sessionManifest);
    step(*app);
    EXPECT_TRUE(services.sessionManifest) << "the client manifest fetch has started";
    EXPECT_EQ(handedUser, "ayla");
    EXPECT_EQ(handedCookie, "connect.sid=abc");
    ASSERT_EQ(app->scenes.size(), 1u);
    EXPECT_NE(dynamic_cast<RecordingScene*>(app->scenes.back().get()), nullptr);
}

// The auto-login credentials are consumed when the scene enters: the login begins at once, the
// services drop the stored pair, and only the user name appears in a field.
TEST_F(LoginSceneTest, AutoLoginFillsTheFieldsAndStartsOnEntering) {
    services.autoLogin = AutoLogin{"ayla", "correct horse"};
    auto app = makeApp();
    ASSERT_TRUE(app);
    LoginScene* scene = open(*app);
    ASSERT_EQ(login.begun.size(), 1u);
    EXPECT_EQ(login.begun[0].user, "ayla");
    EXPECT_EQ(login.begun[0].password, "correct horse");
    EXPECT_FALSE(services.autoLogin) << "the services no longer hold the password";
    EXPECT_TRUE(services.autoLoginActive);
    EXPECT_EQ(scene->userField().text, "ayla");
    EXPECT_TRUE(scene->passwordField().text.empty());

    net::LoginResult failed;
    failed.code = net::LoginError::InvalidCredentials;
    login.result = failed;
    step(*app);
    EXPECT_FALSE(services.autoLoginActive);
}

// The scene starts on the local preset with the URL field hidden, and the hint shows the dev
// environment's web URL.
TEST_F(LoginSceneTest, PresetsAreChosenFromTheListAndSavedWithTheServerChoice) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    LoginScene* scene = open(*app, "ayla");
    EXPECT_EQ(scene->serverSettings().preset, core::kPresetLocal);
    EXPECT_EQ(scene->serverButton().label, "Local development  v");
    EXPECT_EQ(scene->serverHint().text, core::configForEnvironment("dev").webBaseUrl);
    EXPECT_FALSE(scene->serverUrlField().visible);

    scene->passwordField().setText("pw");
    click(*app, scene->serverButton());
    ASSERT_TRUE(scene->serverList().visible);
    // Opening the list focuses the current preset's button; picking that same preset closes the
    // list and returns focus to the server button.
    EXPECT_EQ(scene->ui().focus(), &scene->presetButton(core::kPresetLocal));
    click(*app, scene->presetButton(core::kPresetLocal));
    EXPECT_FALSE(scene->serverList().visible);
    EXPECT_EQ(scene->passwordField().text, "pw") << "the same preset keeps the password";
    EXPECT_EQ(scene->ui().focus(), &scene->serverButton());

    scene->status().setText("old news");
    click(*app, scene->serverButton());
    // Switching to the custom preset clears the password and the status, and shows the URL field
    // with focus on it.
    click(*app, scene->presetButton(core::kPresetCustom));
    EXPECT_TRUE(scene->passwordField().text.empty()) << "another preset clears the password";
    EXPECT_TRUE(scene->status().text.empty());
    EXPECT_TRUE(scene->serverUrlField().visible);
    EXPECT_EQ(scene->ui().focus(), &scene->serverUrlField());
    EXPECT_EQ(scene->serverHint().text, "Full server URL (http:// or https://)");
    EXPECT_EQ(scene->serverButton().label, "Custom  v");

    // An unusable address blocks the login and both web pages.
    type(*app, "ftp://nowhere");
    scene->passwordField().setText("pw");
    click(*app, scene->loginButton());
    click(*app, scene->createAccountLink());
    click(*app, scene->forgotPasswordLink());
    // None of the three clicks reached the login service or opened a page; the scheme check
    // stopped each one.
    EXPECT_TRUE(login.begun.empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(scene->status().text, "Use a full http:// or https:// server URL.");
    EXPECT_EQ(scene->ui().focus(), &scene->serverUrlField());

    scene->passwordField().setText("pw");
    scene->serverUrlField().setText("");
    type(*app, "https://realm.example:8443/");
    EXPECT_TRUE(scene->passwordField().text.empty()) << "editing the address clears the password";
    // login.made counts the login services built, so the Enter below can be checked for making
    // exactly one.
    const int servicesBefore = login.made;
    // Enter in the URL field applies the address. Focus moves to the user field, the config
    // switches to custom with the trailing slash dropped, and the choice is saved to the settings
    // file.
    key(*app, SDLK_RETURN);
    EXPECT_EQ(scene->ui().focus(), &scene->userField());
    EXPECT_EQ(services.config.environment, "custom");
    EXPECT_EQ(services.config.webBaseUrl, "https://realm.example:8443");
    EXPECT_EQ(login.made, servicesBefore + 1) << "a new server gets a new login service";
    auto saved = core::loadServerSettings(services.serverSelectionPath);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->preset, core::kPresetCustom);
    EXPECT_EQ(saved->url, "https://realm.example:8443");

    // The file is written again even when nothing changed.
    std::filesystem::remove(services.serverSelectionPath);
    // The two links write the settings file again even though the address is unchanged, and they
    // make no further login service.
    click(*app, scene->createAccountLink());
    click(*app, scene->forgotPasswordLink());
    EXPECT_EQ(login.made, servicesBefore + 1);
    EXPECT_TRUE(core::loadServerSettings(services.serverSelectionPath));
    // The register link opens the base URL plus /register; the forgot-password link opens the base
    // URL with a trailing slash.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://realm.example:8443/register", "https://realm.example:8443/"}));

    // A new scene reads the choice back from the services' Config.
    LoginScene again(services, "", "");
    // A scene built straight from the services, without being pushed, already shows the saved
    // custom address.
    EXPECT_EQ(again.serverSettings().preset, core::kPresetCustom);
    EXPECT_EQ(again.serverUrlField().text, "https://realm.example:8443");
}

// Both ways of closing the list move focus. Escape returns it to the server button; an outside
// click passes through, so the clicked field takes focus.
TEST_F(LoginSceneTest, TheServerListClosesOnEscapeAndOnAClickOutside) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    LoginScene* scene = open(*app, "ayla");
    click(*app, scene->serverButton());
    ASSERT_TRUE(scene->serverList().visible);
    key(*app, SDLK_ESCAPE);
    EXPECT_FALSE(scene->serverList().visible);
    EXPECT_EQ(scene->ui().focus(), &scene->serverButton());

    click(*app, scene->serverButton());
    ASSERT_TRUE(scene->serverList().visible);
    click(*app, scene->userField());
    EXPECT_FALSE(scene->serverList().visible);
    EXPECT_EQ(scene->ui().focus(), &scene->userField()) << "the click goes on to what it hit";
}

TEST_F(LoginSceneTest, MusicAndAtmosphereToggles) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    LoginScene* scene = open(*app);
    EXPECT_EQ(scene->musicButton().label, "Music: On");
    // Toggling music mutes the app's music player, relabels the button and writes the audio
    // settings file.
    click(*app, scene->musicButton());
    EXPECT_TRUE(app->sound->music.isMuted());
    EXPECT_EQ(scene->musicButton().label, "Music: Off");
    EXPECT_TRUE(std::filesystem::exists(services.audioSettingsPath));
    click(*app, scene->musicButton());
    EXPECT_FALSE(app->sound->music.isMuted());
    EXPECT_EQ(scene->musicButton().label, "Music: On");

    // Animation time grows with each step while running and stays put while paused.
    const double before = scene->animationSeconds();
    step(*app, 100);
    EXPECT_GT(scene->animationSeconds(), before);
    click(*app, scene->pauseButton());
    EXPECT_EQ(scene->pauseButton().label, "Resume atmosphere");
    const double paused = scene->animationSeconds();
    step(*app, 100);
    EXPECT_EQ(scene->animationSeconds(), paused);
    click(*app, scene->pauseButton());
    EXPECT_EQ(scene->pauseButton().label, "Pause atmosphere");
}

TEST_F(LoginSceneTest, TheVersionAndTheNoticeShow) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    LoginScene* scene = open(*app, "", "Come back soon.");
    EXPECT_EQ(scene->versionLabel().text, "v" + core::clientVersion());
    EXPECT_EQ(scene->status().text, "Come back soon.");
    EXPECT_FALSE(scene->status().visible) << "the presentation paints it";
}

// The real login against the development server, through the standard login service.
TEST_F(LoginSceneTest, LogsInAgainstTheDevelopmentServerAndHandsOver) {
    // Starts a development server, points the services' config at it and replaces the fixture's
    // login service with an AsyncLoginService, so the request really goes out.
    auto server = testsupport::DevServer::start();
    ASSERT_TRUE(server) << server.error();
    services.config = {"custom", (*server)->baseUrl(), (*server)->baseUrl()};
    services.makeLoginService = [](const core::Config& config) -> std::unique_ptr<LoginService> {
        return std::make_unique<AsyncLoginService>(config);
    };
    auto app = makeApp();
    ASSERT_TRUE(app);
    LoginScene* scene = open(*app);
    signInAs(*app, *scene, "ayla", "wrong");
    const auto frame = [&] { step(*app); };
    // The login result arrives later, so frames are stepped until the status moves off "Logging
    // in...".
    testsupport::waitUntil([&] { return scene->status().text != "Logging in..."; }, frame);
    EXPECT_EQ(scene->status().text, net::loginErrorText(net::LoginError::InvalidCredentials));

    // The user field is emptied so that signInAs, which types the name again, leaves just "ayla"
    // in it.
    scene->userField().setText("");
    signInAs(*app, *scene, "ayla", "correct horse");
    // Waits until the handover has recorded a cookie, then checks the session cookie's name and
    // that the recorded scene replaced the login scene.
    testsupport::waitUntil([&] { return !handedCookie.empty(); }, frame);
    EXPECT_EQ(handedUser, "ayla");
    EXPECT_NE(handedCookie.find("connect.sid="), std::string::npos);
    ASSERT_EQ(app->scenes.size(), 1u);
    EXPECT_NE(dynamic_cast<RecordingScene*>(app->scenes.back().get()), nullptr);
}

}  // namespace
}  // namespace talmire::app
