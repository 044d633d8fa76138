#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace talmire::windows {

// One release offered by the update feed.
struct UpdateRelease {
    std::string version;     // dotted integers, "0.9.0"
    std::string fileName;    // the package's name in the download folder
    std::string url;         // where the package is fetched from
    std::uint64_t size = 0;  // bytes
    std::string sha256;      // 64 lower-case hexadecimal digits
};

// What a check that found a newer release hands back: the release and the version it replaces.
struct UpdateInfo {
    std::string installedVersion;
    UpdateRelease release;
};

enum class CheckOutcome : int { UpdateAvailable = 1, NoUpdate = 2, FeedEmpty = 3 };

struct CheckResult {
    CheckOutcome outcome = CheckOutcome::NoUpdate;
    UpdateInfo info;  // filled only for UpdateAvailable
};

// Download progress in percent; called on the downloading thread. Answers whether the
// download is still wanted: false abandons it, and what was written of it is removed.
using DownloadProgress = std::function<bool(unsigned percent)>;

// Asked while long work runs; false abandons it.
using StillWanted = std::function<bool()>;

// The update layer as FrameworkUpdater drives it. Each call blocks until its work is done;
// a failure comes back as the text of what went wrong.
class UpdateManager {
public:
    virtual ~UpdateManager() = default;

    virtual std::expected<CheckResult, std::string> checkForUpdates() = 0;
    virtual std::expected<void, std::string> downloadUpdate(const UpdateInfo& info,
                                                            const DownloadProgress& progress) = 0;
    // Verifies and unpacks the downloaded release and hands it to the installer step, which
    // waits for this process to exit, swaps the install folder and starts the new version with
    // `restartArguments`. Success means this process must now exit. Until the hand-over,
    // `stillWanted` may abandon it; nothing is then left behind.
    virtual std::expected<void, std::string> applyAfterExit(const UpdateRelease& release,
                                                            const std::vector<std::string>& restartArguments,
                                                            const StillWanted& stillWanted) = 0;
};

// Makes the manager for a feed address, or says why there is none (an error containing
// "not properly installed" when this run is not an installed copy).
using UpdateManagerFactory =
    std::function<std::expected<std::unique_ptr<UpdateManager>, std::string>(const std::string& feedUrl)>;

}  // namespace talmire::windows
