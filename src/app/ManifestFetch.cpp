/*
 * Runs one GET of the web service's client manifest on a background task and settles a shared
 * session manifest with the outcome. A parsed manifest is set on it. A cancel, a non-200 status, a
 * malformed body or a thrown exception instead logs a warning and marks it done. The constructor
 * builds the request and launches the task. The destructor raises the shared cancel flag and then
 * blocks until the task returns.
 */
#include "app/ManifestFetch.h"

#include <exception>

#include "assets/ClientManifest.h"
#include "assets/HttpFailure.h"
#include "core/Log.h"

namespace talmire::app {

namespace {

// Appended after the failure detail, it closes the parenthesis that each warning opens.
constexpr std::string_view kConsequence = "); bundled files need their token";

}  // namespace

void fetchClientManifest(net::HttpClient& http, const net::HttpRequest& request, assets::SessionManifest& manifest,
                         const std::atomic<bool>& cancel) {
    const net::HttpResponse response = http.request(request);
    // Checked after the request returns, so a fetch cancelled while in flight discards whatever
    // response arrived and only marks the manifest done.
    if (cancel.load()) {
        manifest.markDone();
        return;
    }
    if (response.status == 200) {
        auto parsed = assets::parseClientManifest(response.body);
        if (parsed) {
            manifest.setManifest(std::move(*parsed));
            return;
        }
        core::log(core::kWarn, "assets: the client manifest is malformed (" + parsed.error() + std::string(kConsequence));
        manifest.markDone();
        return;
    }
    core::log(core::kWarn, "assets: cannot fetch the client manifest (" + assets::describeHttpFailure(response) +
                               std::string(kConsequence));
    manifest.markDone();
}

ManifestFetch::ManifestFetch(std::shared_ptr<net::HttpClient> http, const std::string& webBaseUrl,
                             std::shared_ptr<assets::SessionManifest> manifest) {
    net::HttpRequest request;
    request.method = "GET";
    request.url = webBaseUrl + "/client-manifest.json";
    // The request holds the same flag the destructor raises.
    request.cancel = cancel;
    request.maxBodyBytes = net::kManifestBodyLimit;
    // The lambda keeps its own shared pointers, so the client, the manifest and the flag stay
    // alive for the task whatever the caller drops.
    job = std::async(std::launch::async, [http = std::move(http), request = std::move(request),
                                          manifest = std::move(manifest), cancel = cancel]() {
        try {
            fetchClientManifest(*http, request, *manifest, *cancel);
        } catch (const std::exception& e) {
            core::log(core::kWarn, "assets: cannot fetch the client manifest (" + std::string(e.what()) +
                                       std::string(kConsequence));
            manifest->markDone();
        }
    });
}

ManifestFetch::~ManifestFetch() {
    cancel->store(true);
    if (job.valid()) job.wait();
}

}  // namespace talmire::app
