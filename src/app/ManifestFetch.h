#pragma once

#include <atomic>
#include <future>
#include <memory>
#include <string>

#include "assets/SessionManifest.h"
#include "net/HttpClient.h"

namespace talmire::app {

// Fetches "/client-manifest.json" of the web service in the background into a session
// manifest, which is always marked done in the end (with or without a manifest). Dropping the
// fetch cancels it and waits for it.
class ManifestFetch {
public:
    ManifestFetch(std::shared_ptr<net::HttpClient> http, const std::string& webBaseUrl,
                  std::shared_ptr<assets::SessionManifest> manifest);
    ~ManifestFetch();
    ManifestFetch(const ManifestFetch&) = delete;
    ManifestFetch& operator=(const ManifestFetch&) = delete;

private:
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    std::future<void> job;
};

// The fetch itself, on the calling thread.
void fetchClientManifest(net::HttpClient& http, const net::HttpRequest& request, assets::SessionManifest& manifest,
                         const std::atomic<bool>& cancel);

}  // namespace talmire::app
