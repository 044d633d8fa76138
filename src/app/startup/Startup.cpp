/*
 * Turns the command line, the environment and the saved server choice into the services and window
 * settings the client starts with. parseCommandLine yields the flags, and autoLoginFromEnvironment
 * and selectServers read the environment. standardClientSetup combines them, adding paths under
 * the data folder and factories for the updater and the scenes.
 */
#include "app/startup/Startup.h"

#include <memory>
#include <utility>

#include "app/ScreenshotHook.h"
#include "app/frontend/CharacterSelectScene.h"
#include "app/world/WorldScene.h"
#include "core/Log.h"
#include "windows/FrameworkUpdater.h"

namespace talmire::app {

namespace {

constexpr std::string_view kAutoLogin = "--auto-login";
constexpr std::string_view kScreenshot = "--screenshot=";

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    // Starts at one to skip the program name. Later arguments overwrite earlier ones, so
    // "--screenshot=a.png --screenshot=" ends with no screenshot.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == kAutoLogin) {
            line.autoLogin = true;
        } else if (argument.starts_with(kScreenshot)) {
            const std::string rest = argument.substr(kScreenshot.size());
            if (rest.empty())
                line.screenshot.reset();
            else
                line.screenshot = std::filesystem::path(rest);
        }
    }
    return line;
}

CommandLine parseCommandLine(int argc, char** argv) {
    std::vector<std::string> arguments;
    // A null argv entry becomes an empty string, which matches neither flag.
    for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
    return parseCommandLine(arguments);
}

// Nothing is read unless the flag asked for it, and both variables must be present before
// credentials are returned.
std::optional<AutoLogin> autoLoginFromEnvironment(bool requested, const core::EnvironmentLookup& lookup) {
    if (!requested) return std::nullopt;
    auto user = lookup("TM_TEST_USER");
    auto password = lookup("TM_TEST_PASS");
    if (!user || !password) {
        core::log(core::kWarn, "--auto-login needs TM_TEST_USER and TM_TEST_PASS");
        return std::nullopt;
    }
    return AutoLogin{std::move(*user), std::move(*password)};
}

core::Config selectServers(const std::filesystem::path& settingsFile, const core::EnvironmentLookup& lookup) {
    const core::ServerSettings choice = core::resolveServerSettings(lookup, core::loadServerSettings(settingsFile));
    auto config = core::configFromServerSettings(choice);
    // When configFromServerSettings yields nothing, the chosen url serves as both addresses under
    // the name "custom".
    core::Config selected = config ? std::move(*config) : core::Config{"custom", choice.url, choice.url};
    core::log(core::kInfo, "Talmire: " + selected.environment + " server selection");
    return selected;
}

ClientSetup standardClientSetup(const CommandLine& commandLine, const core::Clock& clock,
                                const core::EnvironmentLookup& lookup, const std::filesystem::path& dataDir,
                                const std::filesystem::path& programDir) {
    const std::filesystem::path serverSelectionPath = dataDir / core::kServerSelectionFile;
    core::Config config = selectServers(serverSelectionPath, lookup);

    ClientSetup setup{Services::standard(std::move(config), clock, programDir), AppConfig{}};
    Services& services = setup.services;
    services.serverSelectionPath = serverSelectionPath;
    services.audioSettingsPath = dataDir / "audio-settings.json";
    services.soundPlaylistsPath = dataDir / "sound-playlists.json";
    services.hudSettingsPath = dataDir / "hud-settings.json";
    // The update feed is looked up once here and captured, so every updater made later uses that
    // same address.
    services.makeUpdater = [feed = windows::updateFeedUrl(lookup)] {
        return std::make_unique<windows::FrameworkUpdater>(feed);
    };
    services.autoLogin = autoLoginFromEnvironment(commandLine.autoLogin, lookup);
    // The scene factories are stored for later use; they capture nothing and receive the services
    // as an argument.
    services.makeCharacterSelect = [](Services& s, const std::string& userName, net::AccountSession account) {
        return std::make_unique<CharacterSelectScene>(s, userName, std::move(account), SelectOptions{});
    };
    services.makeWorldScene = [](Services& s, std::unique_ptr<GameSession> session, std::unique_ptr<ZoneArt> art) {
        return std::make_unique<WorldScene>(s, std::move(session), std::move(art));
    };
    // The hook keeps a pointer to clock, which is one reason clock must outlive the setup.
    if (commandLine.screenshot) services.screenshotHook = ScreenshotHook{&clock, *commandLine.screenshot, -1, false};

    AppConfig& appConfig = setup.appConfig;
    appConfig.title = "Talmire";
    appConfig.width = 1280;
    appConfig.height = 720;
    appConfig.vsync = true;
    appConfig.clock = &clock;
    // The App gets the same audio settings path as the services.
    appConfig.audioSettingsPath = services.audioSettingsPath;
    return setup;
}

}  // namespace talmire::app
