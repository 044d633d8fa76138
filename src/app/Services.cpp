/*
 * Fills the default service factories and manages the manifest fetch of each sign-in. standard
 * sets every factory field except the scene factories and the screenshot hook. The asset store
 * settings of a world session combine the factory's result with the current session manifest,
 * which startManifestFetch replaces.
 */
#include "app/Services.h"

#include "app/AsyncAccountService.h"
#include "app/AsyncLoginService.h"
#include "app/NotInstalledUpdater.h"
#include "app/OpenUrl.h"
#include "net/BeastHttpClient.h"
#include "net/WebSocketTransport.h"

namespace talmire::app {

Services Services::standard(core::Config config, const core::Clock& clock, const std::filesystem::path& programDir) {
    Services services;
    services.config = std::move(config);
    services.clock = &clock;
    // The factories take the config as an argument when called rather than capturing it, so later
    // changes to Services::config reach the services made afterwards.
    services.makeLoginService = [](const core::Config& config) -> std::unique_ptr<LoginService> {
        return std::make_unique<AsyncLoginService>(config);
    };
    services.makeAccountService = [](const core::Config& config,
                                     const net::AccountSession& session) -> std::unique_ptr<AccountService> {
        return std::make_unique<AsyncAccountService>(config, session);
    };
    services.makeTransport = [] { return net::makeIxTransport(net::systemCaFile()); };
    // programDir is captured by value, so the lambda does not depend on the caller's path. The
    // session's asset version becomes the store's token.
    services.makeAssetStoreConfig = [programDir](const net::Session& session, const core::Config& config) {
        auto settings = assets::AssetStoreConfig::standard(programDir);
        settings.baseUrl = config.webBaseUrl;
        settings.token = session.assetVersion;
        return settings;
    };
    services.makeManifestFetch = [](const core::Config& config, std::shared_ptr<assets::SessionManifest> manifest) {
        std::shared_ptr<net::HttpClient> http = net::makeHttpClient(net::systemCaFile());
        return std::make_shared<ManifestFetch>(std::move(http), config.webBaseUrl, std::move(manifest));
    };
    services.openUrl = [](const std::string& url) { app::openUrl(url); };
    services.makeUpdater = [] { return std::make_unique<NotInstalledUpdater>(); };
    return services;
}

// makeAssetStoreConfig must be set; calling an empty std::function throws std::bad_function_call.
assets::AssetStoreConfig Services::assetStoreConfig(const net::Session& session) const {
    auto settings = makeAssetStoreConfig(session, config);
    // Assigned after the factory runs, so whatever a custom factory put here is replaced by the
    // current session manifest.
    settings.sessionManifest = sessionManifest;
    return settings;
}

void Services::startManifestFetch() {
    // When this was the last holder of the old fetch, its destructor cancels that fetch and waits
    // for it before the new manifest is made.
    manifestFetch.reset();
    sessionManifest = std::make_shared<assets::SessionManifest>();
    if (!makeManifestFetch) {
        // Without a fetch factory the manifest is settled at once, so it still ends marked done.
        sessionManifest->markDone();
        return;
    }
    manifestFetch = makeManifestFetch(config, sessionManifest);
}

}  // namespace talmire::app
