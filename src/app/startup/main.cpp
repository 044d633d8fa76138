// The client's entry point: settings and servers, the services, the App and its first scene.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <memory>

#include "app/App.h"
#include "app/startup/Startup.h"
#include "app/frontend/UpdateScene.h"
#include "core/Clock.h"
#include "core/Files.h"
#include "core/Log.h"
#include "ui/UiAssets.h"
#include "windows/FirstStart.h"
#include "windows/UpdateInstaller.h"

using namespace talmire;

int main(int argc, char** argv) {
    // The installer step of an update runs this program too, and ends here; so does the check
    // of whether a new copy can start, which reads what the App needs of its folder.
    const auto canStart = [](const std::filesystem::path& programDir) {
        return ui::UiAssets::check(programDir / "assets_ui");
    };
    if (const auto installerStatus = windows::updateStartupHook(argc, argv, canStart)) return *installerStatus;
    SDL_SetMainReady();
    const app::CommandLine commandLine = app::parseCommandLine(argc, argv);
    const core::RealClock clock;
    app::ClientSetup setup = app::standardClientSetup(commandLine, clock, core::processEnvironment,
                                                      core::dataDirectory(), app::programDirectory());

    int status = 0;
    {
        auto created = app::App::create(setup.appConfig);
        if (!created) {
            core::log(core::kError, created.error());
            // When this copy's files pass its start check, what failed here is the display, the
            // window or the renderer: the machine's doing, not this version's.
            windows::reportMachineCannotStart(canStart);
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Talmire", created.error().c_str(), nullptr);
            status = 1;
        } else {
            // Up: a new version that got this far is kept by the installer step that started it.
            windows::reportStarted();
            std::unique_ptr<app::App> app = std::move(*created);
            app->push(std::make_unique<app::UpdateScene>(setup.services, std::string()));
            app->run();
        }
    }
    return status;
}
