#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "net/HttpClient.h"
#include "windows/InstallLayout.h"
#include "windows/PackageArchive.h"
#include "windows/UpdateManager.h"

namespace talmire::windows {

struct FeedUpdateConfig {
    std::string feedUrl;                // the feed folder, see UpdateFeed.h
    std::filesystem::path executable;   // the running program; its folder is the install
    std::filesystem::path downloadDir;  // where packages are stored
    std::string caFile;                 // the CAs https is verified against
    // The most an unpacked update may take; never more than the install's disk has free.
    std::uint64_t maxUnpackedBytes = kMaxUnpackedBytes;
};

// The running client: this executable, "updates" in the data folder and the system's CAs.
FeedUpdateConfig standardFeedUpdateConfig(std::string feedUrl);

// The update layer of an installed copy on Linux: the feed document names the newest
// package; one newer than the version the install marker records is downloaded beside the
// data, verified, unpacked beside the install folder and swapped in by the installer step once
// the client has exited. A version that was installed here and did not start is not offered
// again: for good when the copy could not start, until a day has passed when the machine could
// not start it (see FailedUpdate).
class FeedUpdateManager final : public UpdateManager {
public:
    // Fails with "... not properly installed ..." for a copy without its install marker, and
    // for a feed address that is neither https nor loopback http.
    static std::expected<std::unique_ptr<UpdateManager>, std::string> create(FeedUpdateConfig config);

    std::expected<CheckResult, std::string> checkForUpdates() override;
    std::expected<void, std::string> downloadUpdate(const UpdateInfo& info, const DownloadProgress& progress) override;
    // Refuses a package that is not newer than the installed copy, or whose own install
    // marker records another version than the feed offered: either would install the same
    // version again after the restart and replace the backup of the real previous one. Refuses
    // one that unpacks to more than the cap or whose program, asked, says it cannot start.
    std::expected<void, std::string> applyAfterExit(const UpdateRelease& release,
                                                    const std::vector<std::string>& restartArguments,
                                                    const StillWanted& stillWanted) override;

private:
    FeedUpdateManager(FeedUpdateConfig config, InstallLayout layout);

    FeedUpdateConfig config;
    InstallLayout layout;
    std::unique_ptr<net::HttpClient> feedHttp;
    std::unique_ptr<net::HttpClient> packageHttp;
};

std::expected<std::unique_ptr<UpdateManager>, std::string> createFeedUpdateManager(const std::string& feedUrl);

}  // namespace talmire::windows
