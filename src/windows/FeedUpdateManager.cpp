#include "windows/FeedUpdateManager.h"

#include "core/Files.h"
#include "core/ServerSelection.h"
#include "net/BeastHttpClient.h"
#include "windows/PackageArchive.h"
#include "windows/PackageDownload.h"
#include "windows/UpdateFeed.h"
#include "windows/UpdateInstaller.h"

namespace talmire::windows {

namespace {

constexpr std::uint64_t kFeedBodyBytes = 1u << 20;

}  // namespace

FeedUpdateConfig standardFeedUpdateConfig(std::string feedUrl) {
    return FeedUpdateConfig{std::move(feedUrl), core::clientVersion(), runningExecutable(),
                            core::dataDirectory() / "updates", net::systemCaFile()};
}

std::expected<std::unique_ptr<UpdateManager>, std::string> createFeedUpdateManager(const std::string& feedUrl) {
    return FeedUpdateManager::create(standardFeedUpdateConfig(feedUrl));
}

std::expected<std::unique_ptr<UpdateManager>, std::string> FeedUpdateManager::create(FeedUpdateConfig config) {
    auto layout = findInstall(config.executable);
    if (!layout) return std::unexpected(layout.error());
    if (auto allowed = checkUpdateAddress(feedDocumentUrl(config.feedUrl)); !allowed)
        return std::unexpected(allowed.error());
    if (auto version = parseVersion(config.installedVersion); !version)
        return std::unexpected("the installed version cannot be compared: " + version.error());
    return std::unique_ptr<UpdateManager>(new FeedUpdateManager(std::move(config), std::move(*layout)));
}

FeedUpdateManager::FeedUpdateManager(FeedUpdateConfig config, InstallLayout layout)
    : config(std::move(config)), layout(std::move(layout)) {
    feedHttp = net::makeHttpClient(this->config.caFile);
    packageHttp = net::makeHttpClient(this->config.caFile);
}

std::expected<CheckResult, std::string> FeedUpdateManager::checkForUpdates() {
    net::HttpRequest request;
    request.url = feedDocumentUrl(config.feedUrl);
    request.headers = {{"Accept", "application/json"}, {"Cache-Control", "no-cache"}};
    request.maxBodyBytes = kFeedBodyBytes;
    const net::HttpResponse response = feedHttp->request(request);
    if (response.status == 0) return std::unexpected("update feed: " + response.error);
    if (response.status != 200)
        return std::unexpected("update feed: HTTP " + std::to_string(response.status) + " for " + request.url);
    auto release = parseUpdateFeed(response.body, config.feedUrl);
    if (!release) return std::unexpected(release.error());
    if (!*release) return CheckResult{CheckOutcome::FeedEmpty, {}};
    const auto offered = parseVersion((*release)->version);
    const auto installed = parseVersion(config.installedVersion);
    if (!offered || !installed || compareVersions(*offered, *installed) <= 0) return CheckResult{CheckOutcome::NoUpdate, {}};
    return CheckResult{CheckOutcome::UpdateAvailable, UpdateInfo{config.installedVersion, std::move(**release)}};
}

std::expected<void, std::string> FeedUpdateManager::downloadUpdate(const UpdateInfo& info,
                                                                   const DownloadProgress& progress) {
    auto downloaded = downloadPackage(*packageHttp, info.release, config.downloadDir, progress);
    if (!downloaded) return std::unexpected(downloaded.error());
    return {};
}

std::expected<void, std::string> FeedUpdateManager::applyAfterExit(const UpdateRelease& release,
                                                                   const std::vector<std::string>& restartArguments) {
    if (!isPackageFileName(release.fileName)) return std::unexpected("the update package has no usable name");
    const std::filesystem::path package = config.downloadDir / release.fileName;
    if (auto verified = verifyPackage(package, release); !verified) return std::unexpected(verified.error());

    std::error_code error;
    std::filesystem::remove_all(layout.stagingDir, error);
    if (error) return std::unexpected("cannot clear " + layout.stagingDir.string() + ": " + error.message());
    const auto discardStaging = [&] { std::filesystem::remove_all(layout.stagingDir, error); };
    if (auto unpacked = unpackPackage(package, layout.stagingDir); !unpacked) {
        discardStaging();
        return std::unexpected(unpacked.error());
    }
    const std::string programName = layout.executable.filename().string();
    if (!std::filesystem::is_regular_file(layout.stagingDir / programName, error) ||
        !std::filesystem::is_regular_file(layout.stagingDir / kInstallMarkerName, error)) {
        discardStaging();
        return std::unexpected("the update package holds no installable " + programName);
    }
    auto installer = startInstaller(layout.executable, InstallJob{layout.installDir, programName, restartArguments});
    if (!installer) {
        discardStaging();
        return std::unexpected(installer.error());
    }
    installer->keepUntilExit();
    return {};
}

}  // namespace talmire::windows
