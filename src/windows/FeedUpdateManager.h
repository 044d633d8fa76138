#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "net/HttpClient.h"
#include "windows/InstallLayout.h"
#include "windows/UpdateManager.h"

namespace talmire::windows {

struct FeedUpdateConfig {
    std::string feedUrl;                // the feed folder, see UpdateFeed.h
    std::string installedVersion;       // the running program's version
    std::filesystem::path executable;   // the running program; its folder is the install
    std::filesystem::path downloadDir;  // where packages are stored
    std::string caFile;                 // the CAs https is verified against
};

// The running client: core::clientVersion, this executable, "updates" in the data folder and
// the system's CAs.
FeedUpdateConfig standardFeedUpdateConfig(std::string feedUrl);

// The update layer of an installed copy on Linux: the feed document names the newest
// package; a newer one is downloaded beside the data, verified, unpacked beside the install
// folder and swapped in by the installer step once the client has exited.
class FeedUpdateManager final : public UpdateManager {
public:
    // Fails with "... not properly installed ..." for a copy without its install marker, and
    // for a feed address that is neither https nor loopback http.
    static std::expected<std::unique_ptr<UpdateManager>, std::string> create(FeedUpdateConfig config);

    std::expected<CheckResult, std::string> checkForUpdates() override;
    std::expected<void, std::string> downloadUpdate(const UpdateInfo& info, const DownloadProgress& progress) override;
    std::expected<void, std::string> applyAfterExit(const UpdateRelease& release,
                                                    const std::vector<std::string>& restartArguments) override;

private:
    FeedUpdateManager(FeedUpdateConfig config, InstallLayout layout);

    FeedUpdateConfig config;
    InstallLayout layout;
    std::unique_ptr<net::HttpClient> feedHttp;
    std::unique_ptr<net::HttpClient> packageHttp;
};

std::expected<std::unique_ptr<UpdateManager>, std::string> createFeedUpdateManager(const std::string& feedUrl);

}  // namespace talmire::windows
