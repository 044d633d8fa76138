#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/AccountService.h"
#include "app/LoginService.h"
#include "app/ManifestFetch.h"
#include "app/Scene.h"
#include "windows/Updater.h"
#include "assets/AssetStoreConfig.h"
#include "assets/SessionManifest.h"
#include "core/Clock.h"
#include "core/ServerSelection.h"
#include "net/Session.h"
#include "net/SocketTransport.h"

namespace talmire::render {
class Renderer;
}

namespace talmire::app {

class App;
class GameSession;
class ZoneArt;

// Credentials for an automated sign-in; secrets, never logged.
struct AutoLogin {
    std::string user;
    std::string password;
};

// The configuration and factories every scene is given by reference. Built once by the
// main function before the App, and destroyed after it.
struct Services {
    core::Config config;
    const core::Clock* clock = nullptr;
    const core::Clock* wallClock = nullptr;  // when set, the world scene reads wall time from it

    std::function<std::unique_ptr<LoginService>(const core::Config&)> makeLoginService;
    std::function<std::unique_ptr<AccountService>(const core::Config&, const net::AccountSession&)> makeAccountService;
    std::function<std::unique_ptr<net::SocketTransport>()> makeTransport;
    std::function<assets::AssetStoreConfig(const net::Session&, const core::Config&)> makeAssetStoreConfig;
    std::function<std::shared_ptr<ManifestFetch>(const core::Config&, std::shared_ptr<assets::SessionManifest>)>
        makeManifestFetch;

    // The client manifest of the current sign-in and its fetch; null until the first sign-in.
    std::shared_ptr<assets::SessionManifest> sessionManifest;
    std::shared_ptr<ManifestFetch> manifestFetch;

    std::function<void(const std::string& url)> openUrl;
    std::function<std::unique_ptr<Updater>()> makeUpdater;

    // Per-user settings files; empty means not saved.
    std::filesystem::path serverSelectionPath;
    std::filesystem::path audioSettingsPath;
    std::filesystem::path soundPlaylistsPath;
    std::filesystem::path hudSettingsPath;

    // Taken (and emptied) by the login scene, so the credentials are used once.
    std::optional<AutoLogin> autoLogin;
    // Set by the login scene when it starts the automated sign-in and cleared when that fails;
    // the character screen that sees it set goes on into the world by itself.
    bool autoLoginActive = false;

    // The screen a successful login hands over to, given the user name and the account session.
    std::function<std::unique_ptr<Scene>(Services&, const std::string& userName, net::AccountSession)>
        makeCharacterSelect;
    // The world scene the loading scene hands the session and its zone art to once both are ready.
    std::function<std::unique_ptr<Scene>(Services&, std::unique_ptr<GameSession>, std::unique_ptr<ZoneArt>)>
        makeWorldScene;

    // Called by the world scene after each render; `ready` says the zone art is ready.
    std::function<void(App&, render::Renderer&, bool ready)> screenshotHook;

    // The default factories: background web services over the system CAs, the WebSocket
    // transport, the standard asset store beside programDir, and an updater that is not installed.
    // The scene factories are left empty for start-up to fill, as it knows the scenes.
    static Services standard(core::Config config, const core::Clock& clock, const std::filesystem::path& programDir);

    // The asset store settings for a world session, with the current session manifest.
    assets::AssetStoreConfig assetStoreConfig(const net::Session& session) const;

    // After a successful login: drops the previous fetch (cancelling it when nothing else
    // holds it), makes a new session manifest and starts fetching into it.
    void startManifestFetch();
};

}  // namespace talmire::app
