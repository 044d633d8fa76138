// The client's entry point: settings and servers, the services, the App and its first scene.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <memory>

#include "app/App.h"
#include "app/frontend/CharacterSelectScene.h"
#include "app/ScreenshotHook.h"
#include "app/Services.h"
#include "app/Startup.h"
#include "app/frontend/UpdateScene.h"
#include "core/Clock.h"
#include "core/Files.h"
#include "core/Log.h"
#include "windows/FrameworkUpdater.h"
#include "windows/UpdateInstaller.h"

using namespace talmire;

// Returns 1 when the App cannot be created and 0 otherwise, unless the installer step returns its
// own status first.
int main(int argc, char** argv) {
    // The installer step of an update runs this program too, and ends here.
    if (const auto installerStatus = windows::updateStartupHook(argc, argv)) return *installerStatus;
    // SDL_MAIN_HANDLED keeps SDL from supplying main, so SDL_SetMainReady must be called before
    // SDL starts.
    SDL_SetMainReady();
    const app::CommandLine commandLine = app::parseCommandLine(argc, argv);
    const core::RealClock clock;

    // Every settings file lives in the data directory; the server choice is read from there, with
    // the process environment.
    const std::filesystem::path dataDir = core::dataDirectory();
    const std::filesystem::path serverSelectionPath = dataDir / core::kServerSelectionFile;
    core::Config config = app::selectServers(serverSelectionPath, core::processEnvironment);

    app::Services services = app::Services::standard(std::move(config), clock, app::programDirectory());
    services.serverSelectionPath = serverSelectionPath;
    services.audioSettingsPath = dataDir / "audio-settings.json";
    services.soundPlaylistsPath = dataDir / "sound-playlists.json";
    services.hudSettingsPath = dataDir / "hud-settings.json";
    // These are factories, so the updater and the character select scene are only built when a
    // scene calls them.
    services.makeUpdater = [] { return std::make_unique<windows::FrameworkUpdater>(windows::updateFeedUrl()); };
    services.autoLogin = app::autoLoginFromEnvironment(commandLine.autoLogin, core::processEnvironment);
    services.makeCharacterSelect = [](app::Services& s, const std::string& userName, net::AccountSession account) {
        return std::make_unique<app::CharacterSelectScene>(s, userName, std::move(account), app::SelectOptions{});
    };
    // The screenshot hook is only set up when the command line asks for a screenshot.
    if (commandLine.screenshot) services.screenshotHook = app::ScreenshotHook{&clock, *commandLine.screenshot, -1, false};

    app::AppConfig appConfig;
    appConfig.title = "Talmire";
    appConfig.width = 1280;
    appConfig.height = 720;
    appConfig.vsync = true;
    appConfig.clock = &clock;
    appConfig.audioSettingsPath = services.audioSettingsPath;

    int status = 0;
    {
        auto created = app::App::create(appConfig);
        if (!created) {
            // A startup failure is both logged and shown in a message box, and the exit status
            // becomes 1.
            core::log(core::kError, created.error());
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Talmire", created.error().c_str(), nullptr);
            status = 1;
        } else {
            std::unique_ptr<app::App> app = std::move(*created);
            // The update scene is the first scene; run returns once the App stops.
            app->push(std::make_unique<app::UpdateScene>(services, std::string()));
            app->run();
        }
    }
    return status;
}
