/*
 * Runs the feed update steps for an installed copy. create checks the install layout and the feed
 * address before constructing. checkForUpdates fetches and parses the feed and decides whether a
 * release is offered. downloadUpdate stores the package. applyAfterExit verifies, unpacks and
 * checks a staged copy before starting the installer. The config and layout set at construction
 * are read by every step, with separate HTTP clients for the feed and the packages.
 */
#include "windows/FeedUpdateManager.h"

#include <algorithm>
#include <chrono>

#include "core/Files.h"
#include "core/Log.h"
#include "net/BeastHttpClient.h"
#include "windows/InstallCheck.h"
#include "windows/PackageArchive.h"
#include "windows/PackageDownload.h"
#include "windows/UpdateFeed.h"
#include "windows/UpdateInstaller.h"

namespace talmire::windows {

namespace {

// The feed body is capped at 1 MiB.
constexpr std::uint64_t kFeedBodyBytes = 1u << 20;

bool isNewer(const std::string& version, const std::string& than) {
    const auto a = parseVersion(version), b = parseVersion(than);
    // A version that fails to parse on either side counts as not newer, so it is neither offered
    // nor applied.
    return a && b && compareVersions(*a, *b) > 0;
}

}  // namespace

FeedUpdateConfig standardFeedUpdateConfig(std::string feedUrl) {
    return FeedUpdateConfig{std::move(feedUrl), runningExecutable(), core::dataDirectory() / "updates",
                            net::systemCaFile()};
}

std::expected<std::unique_ptr<UpdateManager>, std::string> createFeedUpdateManager(const std::string& feedUrl) {
    return FeedUpdateManager::create(standardFeedUpdateConfig(feedUrl));
}

std::expected<std::unique_ptr<UpdateManager>, std::string> FeedUpdateManager::create(FeedUpdateConfig config) {
    auto layout = findInstall(config.executable);
    if (!layout) return std::unexpected(layout.error());
    // The feed address is checked once, here; the later requests use config.feedUrl unchecked.
    if (auto allowed = checkUpdateAddress(feedDocumentUrl(config.feedUrl)); !allowed)
        return std::unexpected(allowed.error());
    // Built with new because the constructor is private.
    return std::unique_ptr<UpdateManager>(new FeedUpdateManager(std::move(config), std::move(*layout)));
}

FeedUpdateManager::FeedUpdateManager(FeedUpdateConfig config, InstallLayout layout)
    : config(std::move(config)), layout(std::move(layout)) {
    // this->config is used because the parameter named config has already been moved from.
    feedHttp = net::makeHttpClient(this->config.caFile);
    packageHttp = net::makeHttpClient(this->config.caFile);
}

std::expected<CheckResult, std::string> FeedUpdateManager::checkForUpdates() {
    net::HttpRequest request;
    request.url = feedDocumentUrl(config.feedUrl);
    request.headers = {{"Accept", "application/json"}, {"Cache-Control", "no-cache"}};
    request.maxBodyBytes = kFeedBodyBytes;
    const net::HttpResponse response = feedHttp->request(request);
    // Status 0 carries a transport failure, with its text in response.error.
    if (response.status == 0) return std::unexpected("update feed: " + response.error);
    if (response.status != 200)
        return std::unexpected("update feed: HTTP " + std::to_string(response.status) + " for " + request.url);
    auto release = parseUpdateFeed(response.body, config.feedUrl);
    if (!release) return std::unexpected(release.error());
    // A feed that parses but names no release.
    if (!*release) return CheckResult{CheckOutcome::FeedEmpty, {}};
    if (!isNewer((*release)->version, layout.version)) return CheckResult{CheckOutcome::NoUpdate, {}};
    // A version recorded as failing to start here is withheld while the record blocks it.
    if (const auto failed = readFailedUpdateRecord(layout.installDir);
        failed && failed->blocks((*release)->version, std::chrono::system_clock::now())) {
        core::log(core::kWarn, "update: " + failed->version + " did not start here before; staying on " + layout.version);
        return CheckResult{CheckOutcome::NoUpdate, {}};
    }
    return CheckResult{CheckOutcome::UpdateAvailable, UpdateInfo{layout.version, std::move(**release)}};
}

std::expected<void, std::string> FeedUpdateManager::downloadUpdate(const UpdateInfo& info,
                                                                   const DownloadProgress& progress) {
    // Only the error is used; applyAfterExit finds the package again as downloadDir /
    // release.fileName.
    auto downloaded = downloadPackage(*packageHttp, info.release, config.downloadDir, progress);
    if (!downloaded) return std::unexpected(downloaded.error());
    return {};
}

std::expected<void, std::string> FeedUpdateManager::applyAfterExit(const UpdateRelease& release,
                                                                   const std::vector<std::string>& restartArguments,
                                                                   const StillWanted& stillWanted) {
    if (!isPackageFileName(release.fileName)) return std::unexpected("the update package has no usable name");
    if (!isNewer(release.version, layout.version))
        return std::unexpected("version " + layout.version + " is installed; the update to " + release.version +
                               " is not newer");
    auto package = openVerifiedPackage(config.downloadDir / release.fileName, release);
    if (!package) return std::unexpected(package.error());

    std::error_code error;
    // A staging folder left from an earlier attempt is cleared before unpacking.
    std::filesystem::remove_all(layout.stagingDir, error);
    if (error) return std::unexpected("cannot clear " + layout.stagingDir.string() + ": " + error.message());
    // Later failures remove the partial staging and keep their own reason; errors from that
    // removal are ignored.
    const auto discard = [&](std::string why) {
        std::error_code ignored;
        std::filesystem::remove_all(layout.stagingDir, ignored);
        return std::unexpected(std::move(why));
    };
    const std::filesystem::space_info space = std::filesystem::space(layout.installDir.parent_path(), error);
    if (error) return std::unexpected("cannot tell the free space beside " + layout.installDir.string());
    // Example: a 2 GiB maxUnpackedBytes with 500 MiB free beside the install gives a 500 MiB cap.
    const std::uint64_t cap = std::min<std::uint64_t>(config.maxUnpackedBytes, space.available);
    if (auto unpacked = unpackPackage(package->get(), layout.stagingDir, stillWanted, cap); !unpacked)
        return discard(unpacked.error());
    const std::string programName = layout.executable.filename().string();
    if (!std::filesystem::is_regular_file(layout.stagingDir / programName, error))
        return discard("the update package holds no installable " + programName);
    auto packaged = readInstallMarker(layout.stagingDir);
    if (!packaged) return discard("the update package is not an installed copy: " + packaged.error());
    // The packaged marker must match the version the feed offered.
    if (!sameVersion(*packaged, release.version))
        return discard("the update package is version " + *packaged + ", the feed offers " + release.version);
    // The new copy is asked whether it can start before anything is switched.
    if (auto canStart = checkCopyCanStart(layout.stagingDir / programName, release.version); !canStart)
        return discard(canStart.error());
    // Checked last before anything outlives the client; an empty stillWanted means go ahead.
    if (stillWanted && !stillWanted()) return discard("the update was abandoned");
    auto installer = startInstaller(layout.executable, InstallJob{layout.installDir, programName, restartArguments});
    if (!installer) return discard(installer.error());
    // The started installer is kept so that it can run its step after the client exits.
    installer->keepUntilExit();
    return {};
}

}  // namespace talmire::windows
